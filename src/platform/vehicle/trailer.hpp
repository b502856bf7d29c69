// Towed bodies and their wheels.
//
// Contract:
// - Trailer sits on a towed body's root object (with its RigidBody and,
//   usually, a ConfigurableJoint). While it is enabled the trailer's wheels
//   roll freely; while it is disabled they hold the trailer with their brakes.
// - RollingWheel sits on each wheel object (by convention the children of the
//   trailer's "Wheel Colliders" object). Each physics step it casts down for
//   the ground and pushes the body it belongs to up on a spring, with side
//   grip; switched off, it carries nothing. `model`, when set, is the visible
//   wheel it spins.
#pragma once

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"

namespace ih {

class RigidBody;

class Trailer : public Behaviour {
 public:
  IH_COMPONENT(Trailer)
  std::string wheelsObjectName = "Wheel Colliders";

  template <class D>
  static void describe(D& d) {
    d.field("wheelsObjectName", &Trailer::wheelsObjectName);
  }
  // The wheels below this trailer's wheels object.
  std::vector<class RollingWheel*> wheels() const;
  // Switches the wheels' behaviours on or off together.
  void setWheelsEnabled(bool on);
};

class RollingWheel : public Behaviour {
 public:
  IH_COMPONENT(RollingWheel)
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  float spring = 60000;  // newtons per metre
  float damper = 6000;   // newtons per metre per second
  float sideGrip = 1.0f; // friction coefficient across the wheel
  float rollingResistance = 0.015f;
  float brakeGrip = 0.9f; // friction coefficient along the wheel when braked
  Ref<SceneObject> model;

  template <class D>
  static void describe(D& d) {
    d.field("radius", &RollingWheel::radius);
    d.field("suspensionDistance", &RollingWheel::suspensionDistance);
    d.field("spring", &RollingWheel::spring);
    d.field("damper", &RollingWheel::damper);
    d.field("sideGrip", &RollingWheel::sideGrip);
    d.field("rollingResistance", &RollingWheel::rollingResistance);
    d.field("brakeGrip", &RollingWheel::brakeGrip);
    d.field("model", &RollingWheel::model);
  }

  bool grounded() const { return grounded_; }
  float load() const { return load_; }
  // Degrees turned about the axle.
  float spin() const { return spin_; }
  bool braked() const;

  void onCreate() override;
  void onPhysicsStep() override;
  void onLateFrame() override;

 private:
  bool grounded_ = false;
  float load_ = 0;
  float spin_ = 0;
  float compression_ = 0;
  bool wasGrounded_ = false;
  Quat modelRest_{};
};

}  // namespace ih
