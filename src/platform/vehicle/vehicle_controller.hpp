// VehicleController: a driven vehicle on raycast wheels.
//
// Contract:
// - Needs a RigidBody on its object (mass and centre of mass as the scene
//   sets them; a low centre of mass keeps trucks upright). The positions of
//   the `wheels` objects at start are the wheel positions; they are moved,
//   spun and steered each frame to show the wheels.
// - Each physics step the controller takes its input from the driver that
//   claimed it (the autopilot), else, when `canControl`, from the player
//   (keyboard, always, plus the current on-screen control scheme), and turns
//   it into engine force, brakes and steering.
// - `fuel` stays within [0, tankCapacity], clamped every physics step; while
//   the motor runs and `usesFuel` is set it falls by `fuelPerSecond` plus
//   `fuelPerSecondAtFullThrottle` times the throttle. An empty tank drives nothing.
// - Light loose bodies (less than `shrugOffMass` of the vehicle's mass: barrels,
//   cones, small barriers) cannot lift it: the wheels roll through them, and
//   a hit at `hardHitSpeed` or more knocks them aside as debris that passes
//   through the vehicle from then on. The hit is still a collision for the
//   behaviours on the vehicle.
// - Moving the object's Transform (a placement at a marker) stops the vehicle:
//   velocities zero, suspension and wheels at rest.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"
#include "platform/vehicle/drive_input.hpp"

class btRaycastVehicle;

namespace ih {

class RigidBody;
class PhysicsWorld;
class VehicleController;

// Something that drives a vehicle in place of the player (the autopilot).
class VehicleDriver {
 public:
  virtual ~VehicleDriver() = default;
  // Fills `out` and returns true while it is driving.
  virtual bool drive(VehicleController& vehicle, DriveInput& out) = 0;
};

class VehicleController : public Behaviour {
 public:
  IH_COMPONENT(VehicleController)
  VehicleController();
  ~VehicleController() override;

  // Wheels, front first, in left/right pairs: FL, FR, RL, RR (, RL2, RR2).
  std::vector<Ref<SceneObject>> wheels;
  int steeredWheels = 2;
  bool allWheelDrive = true;
  float wheelRadius = 0.55f;
  float suspensionRestLength = 0.35f;
  float suspensionStiffness = 30;  // per kilogram of the vehicle
  float suspensionDamping = 0.3f;  // fraction of critical damping
  float frictionSlip = 0.78f;  // tyre grip on a made road, in g
  float rollInfluence = 0.15f;
  float antiRoll = 12;  // per kilogram, against the difference of a pair's compression

  float maxEngineForce = 26000;   // newtons at full throttle in the lowest gear
  float enginePower = 88000;      // watts: above a walking pace the power, not the force, limits the pull
  float dragArea = 5;             // m2, drag coefficient times frontal area
  float maxBrakeForce = 40000;    // newtons over all wheels
  float handbrakeForce = 30000;   // newtons over the rear wheels
  float maxSpeedKmh = 85;
  int gearCount = 5;
  float shiftTime = 0.35f;        // seconds the drive is cut for a gear change
  float idleRpm = 700;
  float maxRpm = 2400;
  float maxReverseKmh = 18;
  float maxSteerAngle = 35;       // degrees, at walking pace
  float steerSpeed = 120;         // degrees per second the front wheels turn
  float throttleResponse = 2.5f;  // per second: how fast the engine comes up to the pedal
  // The sprung part of the model (cab, bed): leans out of bends and dips
  // under braking by these many degrees per g, on top of what the springs do.
  Ref<SceneObject> sprungBody;
  float leanPerG = 5;
  float divePerG = 3.5f;

  bool canControl = true;
  bool engineRunning = true;
  bool usesFuel = true;
  float fuel = 100;
  float tankCapacity = 100;
  float fuelPerSecond = 0.05f;
  float fuelPerSecondAtFullThrottle = 0.6f;
  float shrugOffMass = 0.05f;  // share of the vehicle's mass below which a loose body is a hurdle
  float hardHitSpeed = 2;      // m/s of closing speed that makes a hurdle debris

  template <class D>
  static void describe(D& d) {
    d.field("wheels", &VehicleController::wheels);
    d.field("steeredWheels", &VehicleController::steeredWheels);
    d.field("allWheelDrive", &VehicleController::allWheelDrive);
    d.field("wheelRadius", &VehicleController::wheelRadius);
    d.field("suspensionRestLength", &VehicleController::suspensionRestLength);
    d.field("suspensionStiffness", &VehicleController::suspensionStiffness);
    d.field("suspensionDamping", &VehicleController::suspensionDamping);
    d.field("frictionSlip", &VehicleController::frictionSlip);
    d.field("rollInfluence", &VehicleController::rollInfluence);
    d.field("antiRoll", &VehicleController::antiRoll);
    d.field("maxEngineForce", &VehicleController::maxEngineForce);
    d.field("enginePower", &VehicleController::enginePower);
    d.field("dragArea", &VehicleController::dragArea);
    d.field("gearCount", &VehicleController::gearCount);
    d.field("shiftTime", &VehicleController::shiftTime);
    d.field("idleRpm", &VehicleController::idleRpm);
    d.field("maxRpm", &VehicleController::maxRpm);
    d.field("maxBrakeForce", &VehicleController::maxBrakeForce);
    d.field("handbrakeForce", &VehicleController::handbrakeForce);
    d.field("maxSpeedKmh", &VehicleController::maxSpeedKmh);
    d.field("maxReverseKmh", &VehicleController::maxReverseKmh);
    d.field("maxSteerAngle", &VehicleController::maxSteerAngle);
    d.field("steerSpeed", &VehicleController::steerSpeed);
    d.field("throttleResponse", &VehicleController::throttleResponse);
    d.field("sprungBody", &VehicleController::sprungBody);
    d.field("leanPerG", &VehicleController::leanPerG);
    d.field("divePerG", &VehicleController::divePerG);
    d.field("canControl", &VehicleController::canControl);
    d.field("engineRunning", &VehicleController::engineRunning);
    d.field("usesFuel", &VehicleController::usesFuel);
    d.field("fuel", &VehicleController::fuel);
    d.field("tankCapacity", &VehicleController::tankCapacity);
    d.field("fuelPerSecond", &VehicleController::fuelPerSecond);
    d.field("fuelPerSecondAtFullThrottle", &VehicleController::fuelPerSecondAtFullThrottle);
    d.field("shrugOffMass", &VehicleController::shrugOffMass);
    d.field("hardHitSpeed", &VehicleController::hardHitSpeed);
  }

  // The vehicle the player drives: the controllable vehicle shown most
  // recently, while it is active; else the first active controllable one.
  static VehicleController* activePlayerVehicle();
  // The first active vehicle controller of the loaded scenes, in hierarchy order.
  static VehicleController* firstActive(const Runtime& rt);

  RigidBody* body() const;
  // Signed speed along the vehicle's forward axis.
  float forwardSpeed() const;
  float speedKmh() const { return forwardSpeed() * 3.6f; }
  const DriveInput& lastInput() const { return input_; }
  bool reversing() const { return reversing_; }
  float steerAngle() const { return steerAngle_; }
  int wheelCount() const { return static_cast<int>(wheels.size()); }
  bool wheelOnGround(int i) const;
  // Degrees the visible wheel has turned about its axle.
  float wheelSpin(int i) const;
  // Grip share of the surface under a wheel (1 on a made road).
  float wheelSurfaceGrip(int i) const;
  // Engine: gear (1-based forward, -1 reverse), revs and load (0..1).
  int gear() const { return reversing_ ? -1 : gear_; }
  float engineRpm() const { return rpm_; }
  float engineLoad() const { return engine_; }
  bool shifting() const { return shiftLeft_ > 0; }
  // Acceleration felt in the vehicle's own axes, m/s2 (x right, z forward), smoothed.
  Vec3 feltAcceleration() const { return felt_; }
  // Degrees the sprung body is leaned (roll, right side down positive) and dipped (nose down positive).
  float bodyLean() const { return lean_; }
  float bodyDive() const { return dive_; }

  // Puts the vehicle at a place and stops it there.
  void placeAt(Vec3 position, Quat rotation);
  // A driver that takes over from the player (nullptr gives control back).
  void setDriver(VehicleDriver* driver, Behaviour* owner);
  // True when the last physics step took its input from the driver, not the player.
  bool driven() const { return drivenLastStep_; }

  void onCreate() override;
  void onShow() override;
  void onStart() override;
  void onPhysicsStep() override;
  void onLateFrame() override;
  void onDestroy() override;
  void onCollisionBegin(Collision& hit) override;

  // True for a loose body light enough to be shrugged off.
  bool isHurdleBody(const RigidBody& other) const;

 protected:
  // Turns input into forces; the boat overrides it.
  virtual void driveStep(const DriveInput& in, float dt);
  DriveInput playerInput() const;
  void updateFuel(const DriveInput& in, float dt);
  bool motorCanDrive() const { return engineRunning && (!usesFuel || fuel > 0); }

 private:
  struct WheelRest {
    Vec3 localPosition{};  // in the vehicle object's space
    Quat localRotation{};
  };
  bool ensureVehicle();
  void dropVehicle();
  void resetAtRest();
  void applyAntiRoll();
  void showWheels();
  void showSprungBody(float dt);
  void updateGearbox(float speed, float dt);
  float gearTopSpeed(int gear) const;
  void knockAside(RigidBody& hurdle, Vec3 point);

  std::unique_ptr<btRaycastVehicle> vehicle_;
  std::unique_ptr<class WheelRaycaster> raycaster_;
  PhysicsWorld* world_ = nullptr;
  int builtGeneration_ = -1;
  std::vector<WheelRest> rest_;
  DriveInput input_;
  float engine_ = 0;  // smoothed throttle 0..1
  int gear_ = 1;
  float rpm_ = 0;
  float shiftLeft_ = 0;
  Vec3 lastVelocity_{};
  Vec3 felt_{};
  float lean_ = 0, dive_ = 0;
  Quat sprungRest_{};
  bool haveSprungRest_ = false;
  float steerAngle_ = 0;
  bool reversing_ = false;
  bool warnedNoWheels_ = false;
  VehicleDriver* driver_ = nullptr;
  bool drivenLastStep_ = false;
  Ref<Behaviour> driverOwner_;
};

}  // namespace ih
