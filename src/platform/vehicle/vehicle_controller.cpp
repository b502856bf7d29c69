#include "platform/vehicle/vehicle_controller.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/bullet_glue.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/surfaces.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih {

// Wheel rays go through the physics world's own ray test, so they skip
// triggers, the vehicle's own colliders and hurdles (a barrel under a wheel
// would otherwise launch a six-tonne truck), and water: a tyre finds no
// footing in it, so a vehicle driven into it sinks onto what lies beneath.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(PhysicsWorld& w, RigidBody& own, const VehicleController& v) : world_(w), own_(own), vehicle_(v) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Vec3 a = fromBt(from), b = fromBt(to);
    float len = distance(a, b);
    RaycastHit hit;
    auto notMine = [this](const Collider& c) {
      const RigidBody* b = c.attachedBody();
      return b != &own_ && !(b && vehicle_.isHurdleBody(*b)) && c.surface != "water";
    };
    SurfaceFeel& feel = next_ < surfaces.size() ? surfaces[next_] : surfaces.emplace_back();
    ++next_;
    feel = {};
    if (!world_.raycast(a, b - a, len, hit, notMine)) return nullptr;
    feel = surfaceFeel(hit.collider->surface);
    result.m_hitPointInWorld = toBt(hit.point);
    result.m_hitNormalInWorld = toBt(hit.normal);
    result.m_distFraction = hit.distance / len;
    return hit.collider;
  }

  // The vehicle casts its wheels' rays in wheel order once a step: what each
  // wheel stood on in the last step.
  std::vector<SurfaceFeel> surfaces;
  void startStep() { next_ = 0; }

 private:
  PhysicsWorld& world_;
  RigidBody& own_;
  const VehicleController& vehicle_;
  size_t next_ = 0;
};

namespace {
// The run's most recently shown controllable vehicle.
struct LastShown {
  Ref<VehicleController> vehicle;
};
Ref<VehicleController>& lastShown(const Runtime& rt) { return rt.perRun<LastShown>().vehicle; }
}  // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() { dropVehicle(); }

VehicleController* VehicleController::activePlayerVehicle() {
  if (!Runtime::hasCurrent()) return nullptr;
  const Runtime& rt = Runtime::current();
  VehicleController* v = lastShown(rt).get();
  if (v && v->canControl && v->isActiveAndEnabled()) return v;
  // Asked by several behaviours every frame, also while no vehicle is out.
  for (const Ref<VehicleController>& r : rt.findAllKept<VehicleController>())
    if (VehicleController* c = r.get(); c && c->canControl && c->isActiveAndEnabled()) return c;
  return nullptr;
}

VehicleController* VehicleController::firstActive(const Runtime& rt) { return rt.findFirst<VehicleController>(); }

RigidBody* VehicleController::body() const { return object().get<RigidBody>(); }

float VehicleController::forwardSpeed() const {
  RigidBody* b = body();
  return b ? dot(b->velocity(), transform().forward()) : 0.0f;
}

bool VehicleController::wheelOnGround(int i) const {
  return vehicle_ && i >= 0 && i < vehicle_->getNumWheels() && vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
}

float VehicleController::wheelSpin(int i) const {
  if (!vehicle_ || i < 0 || i >= vehicle_->getNumWheels()) return 0;
  return std::fmod(vehicle_->getWheelInfo(i).m_rotation * kRad2Deg, 360.0f);
}

float VehicleController::wheelSurfaceGrip(int i) const {
  if (!raycaster_ || i < 0 || i >= static_cast<int>(raycaster_->surfaces.size())) return 1;
  return raycaster_->surfaces[i].grip;
}

void VehicleController::onCreate() {
  if (SceneObject* s = sprungBody.get()) {
    sprungRest_ = s->transform().localRotation();
    haveSprungRest_ = true;
  }
  if (RigidBody* b = body()) {
    b->stopOnPlacement = true;
    b->onPlaced = [this] { resetAtRest(); };
    b->onBodyGoing = [this] { dropVehicle(); };
  }
  // Wheel rest placement, in the vehicle's own space.
  rest_.clear();
  for (auto& w : wheels) {
    WheelRest r;
    if (SceneObject* o = w.get()) {
      r.localPosition = transform().inverseTransformPoint(o->transform().position());
      r.localRotation = (transform().rotation().inverse() * o->transform().rotation()).normalized();
    }
    rest_.push_back(r);
  }
}

void VehicleController::onShow() {
  if (canControl) lastShown(object().runtime()) = this;
}

void VehicleController::onStart() { ensureVehicle(); }

void VehicleController::onDestroy() {
  if (RigidBody* b = body()) {
    b->onPlaced = nullptr;
    b->onBodyGoing = nullptr;
  }
  dropVehicle();
}

void VehicleController::setDriver(VehicleDriver* driver, Behaviour* owner) {
  driver_ = driver;
  driverOwner_ = owner;
}

DriveInput VehicleController::playerInput() const { return VehicleControls::playerInput(object().runtime()); }

bool VehicleController::ensureVehicle() {
  RigidBody* b = body();
  PhysicsWorld* w = PhysicsWorld::of(object().runtime());
  if (!b || !w || rest_.empty()) return false;
  if (!b->bullet()) w->sync();
  if (!b->bullet()) return false;
  if (vehicle_ && builtGeneration_ == b->generation() && world_ == w) return true;
  dropVehicle();
  world_ = w;
  raycaster_ = std::make_unique<WheelRaycaster>(*w, *b, *this);
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, b->bullet(), raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);
  b->bullet()->setActivationState(DISABLE_DEACTIVATION);
  float k = suspensionStiffness;
  for (size_t i = 0; i < rest_.size(); ++i) {
    Vec3 p = rest_[i].localPosition - b->centerOfMass + Vec3::up() * suspensionRestLength;
    bool front = static_cast<int>(i) < steeredWheels;
    btWheelInfo& wi = vehicle_->addWheel(toBt(p), btVector3(0, -1, 0), btVector3(-1, 0, 0), suspensionRestLength,
                                         wheelRadius, tuning, front);
    wi.m_suspensionStiffness = k;
    wi.m_wheelsDampingCompression = suspensionDamping * 2 * std::sqrt(k);
    wi.m_wheelsDampingRelaxation = suspensionDamping * 1.6f * 2 * std::sqrt(k);
    wi.m_frictionSlip = frictionSlip;
    wi.m_rollInfluence = rollInfluence;
    wi.m_maxSuspensionTravelCm = suspensionRestLength * 100;
    wi.m_maxSuspensionForce = 1e9f;
  }
  vehicle_->resetSuspension();
  w->addAction(vehicle_.get());
  builtGeneration_ = b->generation();
  return true;
}

void VehicleController::dropVehicle() {
  if (vehicle_ && world_ && PhysicsWorld::of(object().runtime()) == world_) world_->removeAction(vehicle_.get());
  vehicle_.reset();
  raycaster_.reset();
  world_ = nullptr;
  builtGeneration_ = -1;
}

void VehicleController::resetAtRest() {
  engine_ = 0;
  steerAngle_ = 0;
  reversing_ = false;
  gear_ = 1;
  shiftLeft_ = 0;
  lastVelocity_ = {};
  felt_ = {};
  if (!vehicle_) return;
  vehicle_->resetSuspension();
  for (int i = 0; i < vehicle_->getNumWheels(); ++i) {
    btWheelInfo& w = vehicle_->getWheelInfo(i);
    w.m_deltaRotation = 0;
    w.m_engineForce = 0;
    w.m_brake = 0;
    w.m_steering = 0;
    w.m_suspensionRelativeVelocity = 0;
  }
}

void VehicleController::placeAt(Vec3 position, Quat rotation) {
  if (RigidBody* b = body())
    b->teleport(position, rotation);
  else
    transform().setPositionAndRotation(position, rotation);
}

void VehicleController::updateFuel(const DriveInput& in, float dt) {
  if (usesFuel && engineRunning) fuel -= (fuelPerSecond + fuelPerSecondAtFullThrottle * in.throttle) * dt;
  fuel = clamp(fuel, 0.0f, std::max(0.0f, tankCapacity));
}

void VehicleController::onPhysicsStep() {
  float dt = frameClock().fixedDuration;
  DriveInput in;
  drivenLastStep_ = driverOwner_ && driver_ && driverOwner_->isActiveAndEnabled() && driver_->drive(*this, in);
  if (!drivenLastStep_ && canControl) in = playerInput();
  in.throttle = clamp01(in.throttle);
  in.brake = clamp01(in.brake);
  in.steer = clamp(in.steer, -1.0f, 1.0f);
  input_ = in;
  updateFuel(in, dt);
  driveStep(in, dt);
}

void VehicleController::driveStep(const DriveInput& in, float dt) {
  if (rest_.empty() && !warnedNoWheels_) {
    errorLog(object().path() + ": VehicleController has no wheels; it cannot drive");
    warnedNoWheels_ = true;
  }
  if (!ensureVehicle()) return;
  const int n = vehicle_->getNumWheels();
  float v = forwardSpeed();
  RigidBody& rb = *body();
  Vec3 vel = rb.velocity();
  if (dt > 0) {
    Vec3 a = (vel - lastVelocity_) * (1 / dt);
    Vec3 local{dot(a, transform().right()), dot(a, transform().up()), dot(a, transform().forward())};
    felt_ = lerp(felt_, local, clamp01(dt / 0.25f));
  }
  lastVelocity_ = vel;

  // Gear: the brake pedal reverses once the truck has stopped, the throttle
  // takes it out of reverse once it has stopped rolling back.
  if (!reversing_ && in.brake > 0 && in.throttle == 0 && v < 0.3f) reversing_ = true;
  if (reversing_ && in.throttle > 0 && v > -0.3f) reversing_ = false;
  float drivePedal = reversing_ ? in.brake : in.throttle;
  float brakePedal = reversing_ ? in.throttle : in.brake;
  if (!motorCanDrive()) drivePedal = 0;

  // A heavy engine comes up to the pedal gradually.
  float step = throttleResponse * dt;
  engine_ += clamp(drivePedal - engine_, -4 * step, step);
  float limit = (reversing_ ? maxReverseKmh : maxSpeedKmh) / 3.6f;
  float speed = std::fabs(v);
  float taper = clamp01((limit - speed) / (0.01f * limit + 0.2f));
  updateGearbox(speed, dt);
  // Full pull in the low gears; above a walking pace the engine's power is
  // what runs out, so a loaded truck gathers speed slowly and crawls uphill.
  float pull = std::min(maxEngineForce, enginePower / std::max(speed, 0.5f));
  float cut = shiftLeft_ > 0 ? 0.2f : 1.0f;
  float force = engine_ * pull * cut * taper * (reversing_ ? -1.0f : 1.0f);

  int driven = 0;
  for (int i = 0; i < n; ++i)
    if (allWheelDrive || i >= steeredWheels) ++driven;
  // Bullet's wheel brake is an impulse per step.
  float brakeImpulse = brakePedal * maxBrakeForce * dt / std::max(1, n);
  if (drivePedal == 0 && brakePedal == 0) {
    // Engine braking while rolling; standing still with no pedal, hold it
    // there (on a slope too) as a parked truck would.
    float share = speed < 0.5f ? 0.5f : 0.04f;
    brakeImpulse = share * maxBrakeForce * dt / std::max(1, n);
  }
  if (brakePedal > 0) force = 0;
  int rear = std::max(0, n - steeredWheels);
  // The handbrake locks the rear wheels while moving and all of them once
  // nearly stopped, where rear wheels alone let a loaded truck creep downhill.
  bool handAll = in.handbrake && speed < 2.0f;
  float handImpulse = in.handbrake ? handbrakeForce * dt / std::max(1, handAll ? n : rear) : 0.0f;

  // Steering lock narrows with speed, so a heavy truck does not flip in a bend.
  float lock = maxSteerAngle * clamp(1.0f - speed / 30.0f, 0.35f, 1.0f);
  float target = in.steer * lock;
  steerAngle_ += clamp(target - steerAngle_, -steerSpeed * dt, steerSpeed * dt);

  raycaster_->startStep();
  float rolling = 0;
  int rollingOn = 0;
  for (int i = 0; i < n; ++i) {
    btWheelInfo& wi = vehicle_->getWheelInfo(i);
    SurfaceFeel feel = i < static_cast<int>(raycaster_->surfaces.size()) ? raycaster_->surfaces[i] : SurfaceFeel{};
    wi.m_frictionSlip = frictionSlip * feel.grip;
    if (wi.m_raycastInfo.m_isInContact) {
      rolling += feel.rolling;
      ++rollingOn;
    }
  }
  for (int i = 0; i < n; ++i) {
    bool steered = i < steeredWheels;
    bool drives = allWheelDrive || !steered;
    vehicle_->setSteeringValue(steered ? steerAngle_ * kDeg2Rad : 0.0f, i);
    float wheelBrake = brakeImpulse + (!steered || handAll ? handImpulse : 0.0f);
    float wheelForce = drives && driven > 0 ? force / driven : 0.0f;
    if ((!steered || handAll) && in.handbrake) wheelForce = 0;
    vehicle_->applyEngineForce(wheelForce, i);
    vehicle_->setBrake(wheelForce != 0 ? 0.0f : wheelBrake, i);
  }
  applyAntiRoll();

  // Rolling resistance (soft ground drags) and air drag.
  Vec3 flat = vel - transform().up() * dot(vel, transform().up());
  float flatSpeed = length(flat);
  if (flatSpeed > 0.05f) {
    float weight = rb.mass * length(world_->gravity());
    float resist = 0.6f * dragArea * flatSpeed * flatSpeed;
    if (rollingOn > 0) resist += rolling / rollingOn * weight * (static_cast<float>(rollingOn) / n) * clamp01(flatSpeed / 0.5f);
    rb.addForce(flat * (-resist / flatSpeed));
  }

  // Held still (handbrake, or no pedal at a standstill): wheel brakes alone
  // let a loaded truck creep down a slope, so the brakes' grip is given as one
  // force that cancels the creep and the pull of the slope, up to what the
  // tyres could hold.
  bool holding = (in.handbrake || (drivePedal == 0 && brakePedal == 0)) && speed < 0.5f;
  int onGround = 0;
  for (int i = 0; i < n; ++i)
    if (vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact) ++onGround;
  if (holding && onGround * 2 >= n) {
    RigidBody& b = *body();
    Vec3 up = transform().up();
    Vec3 g = world_->gravity();
    Vec3 slope = g - up * dot(g, up);
    Vec3 vel = b.velocity();
    Vec3 creep = vel - up * dot(vel, up);
    Vec3 f = (creep * (-1.0f / dt) - slope) * b.mass;
    float grip = frictionSlip * b.mass * length(g);
    if (length(f) > grip) f = normalize(f) * grip;
    b.addForce(f);
  }
}

void VehicleController::applyAntiRoll() {
  RigidBody* b = body();
  if (!b || antiRoll <= 0) return;
  const int n = vehicle_->getNumWheels();
  Vec3 up = transform().up();
  for (int i = 0; i + 1 < n; i += 2) {
    const btWheelInfo& l = vehicle_->getWheelInfo(i);
    const btWheelInfo& r = vehicle_->getWheelInfo(i + 1);
    float cl = l.m_raycastInfo.m_isInContact ? suspensionRestLength - l.m_raycastInfo.m_suspensionLength : 0;
    float cr = r.m_raycastInfo.m_isInContact ? suspensionRestLength - r.m_raycastInfo.m_suspensionLength : 0;
    float f = (cl - cr) * antiRoll * b->mass;
    if (f == 0) continue;
    b->addForceAtPosition(up * f, fromBt(l.m_worldTransform.getOrigin()));
    b->addForceAtPosition(up * -f, fromBt(r.m_worldTransform.getOrigin()));
  }
}

bool VehicleController::isHurdleBody(const RigidBody& other) const {
  const RigidBody* own = body();
  return own && &other != own && !other.kinematic && other.mass < shrugOffMass * own->mass;
}

void VehicleController::onCollisionBegin(Collision& hit) {
  if (!hit.body || !isHurdleBody(*hit.body) || hit.relativeSpeed < hardHitSpeed) return;
  knockAside(*hit.body, hit.point);
}

void VehicleController::knockAside(RigidBody& hurdle, Vec3 point) {
  RigidBody* own = body();
  PhysicsWorld* w = PhysicsWorld::of(object().runtime());
  if (!own || !w) return;
  // Thrown ahead, away from the truck's centre line and a little up, so it
  // leaves the truck's path instead of going under it.
  Vec3 carried = own->pointVelocity(point);
  float speed = length(carried);
  Vec3 right = transform().right();
  float side = dot(hurdle.transform().position() - transform().position(), right);
  Vec3 away = right * (side < 0 ? -1.0f : 1.0f);
  Vec3 thrown = carried * 1.2f + away * (0.45f * speed + 1) + Vec3::up() * (0.2f * speed + 1);
  Vec3 before = hurdle.velocity();
  hurdle.setVelocity(thrown);
  Vec3 tumbleAxis = cross(Vec3::up(), normalize(carried + away));
  hurdle.setAngularVelocity(tumbleAxis * (25 * speed));
  // What the hurdle gained the truck loses (about a hundredth of its speed).
  own->addForceAtPosition((thrown - before) * -hurdle.mass, point, ForceKind::Impulse);
  w->ignoreContacts(*own, hurdle);
}

float VehicleController::gearTopSpeed(int g) const {
  float limit = maxSpeedKmh / 3.6f;
  int n = std::max(1, gearCount);
  if (n == 1) return limit;
  // Gears in a geometric row, the first reaching a fifth of the top speed.
  float r = std::pow(0.2f, 1.0f / static_cast<float>(n - 1));
  return limit * std::pow(r, static_cast<float>(n - clamp(g, 1, n)));
}

void VehicleController::updateGearbox(float speed, float dt) {
  int n = std::max(1, gearCount);
  shiftLeft_ = std::max(0.0f, shiftLeft_ - dt);
  if (reversing_) {
    gear_ = 1;
  } else if (gear_ < n && speed > 0.92f * gearTopSpeed(gear_) && engine_ > 0.1f) {
    ++gear_;
    shiftLeft_ = shiftTime;
  } else if (gear_ > 1 && speed < 0.55f * gearTopSpeed(gear_ - 1)) {
    --gear_;
  }
  gear_ = clamp(gear_, 1, n);
  float top = reversing_ ? maxReverseKmh / 3.6f : gearTopSpeed(gear_);
  float span = maxRpm - idleRpm;
  float target = idleRpm + span * clamp01(speed / std::max(0.1f, top));
  // Revved against the brakes at a standstill, and the revs fall while the clutch is out.
  if (speed < 1.5f) target = std::max(target, idleRpm + span * 0.75f * engine_);
  if (shiftLeft_ > 0) target = std::min(target, idleRpm + span * 0.55f);
  if (rpm_ <= 0) rpm_ = idleRpm;
  rpm_ += (target - rpm_) * clamp01(8 * dt);
}

void VehicleController::onLateFrame() {
  showWheels();
  showSprungBody(frameClock().frameDuration);
}

void VehicleController::showSprungBody(float dt) {
  SceneObject* s = sprungBody.get();
  if (!s || !haveSprungRest_) return;
  const float g = 9.81f;
  // Out of a bend the body leans to the outside, under braking the nose dips.
  float leanTarget = clamp(-felt_.x / g, -1.0f, 1.0f) * leanPerG;
  float diveTarget = clamp(-felt_.z / g, -1.0f, 1.0f) * divePerG;
  float k = clamp01(dt / 0.12f);
  lean_ += (leanTarget - lean_) * k;
  dive_ += (diveTarget - dive_) * k;
  Quat roll = Quat::angleAxis(-lean_, Vec3::forward());
  Quat pitch = Quat::angleAxis(dive_, Vec3::right());
  s->transform().setLocalRotation((sprungRest_ * pitch * roll).normalized());
}

void VehicleController::showWheels() {
  if (!vehicle_) return;
  RigidBody* b = body();
  const int n = std::min(vehicle_->getNumWheels(), static_cast<int>(wheels.size()));
  Quat rot = transform().rotation();
  for (int i = 0; i < n; ++i) {
    SceneObject* o = wheels[i].get();
    if (!o) continue;
    const btWheelInfo& w = vehicle_->getWheelInfo(i);
    Vec3 local = rest_[i].localPosition + Vec3::up() * (suspensionRestLength - w.m_raycastInfo.m_suspensionLength);
    (void)b;
    o->transform().setPosition(transform().transformPoint(local));
    Quat steer = Quat::angleAxis(w.m_steering * kRad2Deg, Vec3::up());
    Quat spin = Quat::angleAxis(-w.m_rotation * kRad2Deg, Vec3::right());
    o->transform().setRotation((rot * steer * spin * rest_[i].localRotation).normalized());
  }
}

}  // namespace ih
