#include "platform/vehicle/boat_controller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih {

BoatController::BoatController() {
  maxEngineForce = 60000;
  maxSpeedKmh = 30;
  maxReverseKmh = 10;
  fuelPerSecondAtFullThrottle = 0.3f;
}

void BoatController::driveStep(const DriveInput& in, float dt) {
  (void)dt;
  RigidBody* b = body();
  PhysicsWorld* w = PhysicsWorld::of(object().runtime());
  if (!b || !w || b->kinematic) return;
  b->wakeUp();
  Transform& t = transform();
  const float g = length(w->gravity());
  const float m = b->mass;

  // Buoyancy: each corner carries a quarter of the weight when it sits
  // `floatDepth` under the water; deeper carries more, up to twice that.
  submerged_ = 0;
  float hx = hullWidth * 0.5f, hz = hullLength * 0.5f;
  const Vec3 corners[4] = {{-hx, 0, hz}, {hx, 0, hz}, {-hx, 0, -hz}, {hx, 0, -hz}};
  for (Vec3 c : corners) {
    Vec3 p = t.transformPoint(c);
    float depth = waterHeight - p.y;
    if (depth <= 0) continue;
    ++submerged_;
    float lift = 0.25f * m * g * std::min(depth / std::max(0.05f, floatDepth), 2.0f);
    float heave = -b->pointVelocity(p).y * heaveDamping * 0.25f * m;
    b->addForceAtPosition(Vec3::up() * (lift + heave), p);
  }
  if (submerged_ == 0) return;  // out of the water: no grip for propeller or rudder

  Vec3 fwd = t.forward();
  fwd.y = 0;
  fwd = normalize(fwd);
  Vec3 side{fwd.z, 0, -fwd.x};
  Vec3 v = b->velocity();
  float vf = dot(v, fwd), vs = dot(v, side);
  float wet = submerged_ / 4.0f;
  b->addForce((side * (-vs * sideDrag) + fwd * (-vf * forwardDrag)) * (m * wet));

  // Propeller: the throttle drives ahead, the brake pedal astern.
  float limitAhead = maxSpeedKmh / 3.6f, limitAstern = maxReverseKmh / 3.6f;
  float push = 0;
  if (motorCanDrive()) {
    if (in.throttle > 0 && vf < limitAhead) push = in.throttle;
    if (in.brake > 0 && vf > -limitAstern) push = -in.brake * 0.5f;
  }
  b->addForce(fwd * (push * maxEngineForce * wet));

  // Rudder: a turning moment that grows with the water flowing past it.
  Vec3 spin = b->angularVelocity() * kDeg2Rad;
  float yawAccel = in.steer * rudderTurn * vf - spin.y * yawDamping;
  // Moment of inertia about up for a box hull of this size.
  float iy = m * (hullLength * hullLength + hullWidth * hullWidth) / 12.0f;
  b->addTorque(Vec3::up() * (yawAccel * iy * wet));
}

}  // namespace ih
