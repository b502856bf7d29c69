#include "platform/vehicle/trailer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih {

std::vector<RollingWheel*> Trailer::wheels() const {
  std::vector<RollingWheel*> out;
  if (SceneObject* holder = object().child(wheelsObjectName))
    for (auto& c : holder->children())
      if (auto* w = c->get<RollingWheel>()) out.push_back(w);
  return out;
}

void Trailer::setWheelsEnabled(bool on) {
  for (RollingWheel* w : wheels()) w->setEnabled(on);
}

bool RollingWheel::braked() const {
  Trailer* t = object().getInParent<Trailer>(true);
  return t && !t->enabled();
}

void RollingWheel::onCreate() {
  if (SceneObject* m = model.get()) modelRest_ = m->transform().localRotation();
}

void RollingWheel::onPhysicsStep() {
  grounded_ = false;
  load_ = 0;
  RigidBody* body = object().getInParent<RigidBody>();
  PhysicsWorld* world = PhysicsWorld::of(object().runtime());
  if (!body || !world || body->kinematic) return;
  float dt = frameClock().fixedDuration;
  Transform& t = transform();
  Vec3 up = t.up();
  Vec3 top = t.position();
  RaycastHit hit;
  auto notOwn = [body](const Collider& c) { return c.attachedBody() != body; };
  if (!world->raycast(top, -up, suspensionDistance + radius, hit, notOwn)) {
    compression_ = 0;
    wasGrounded_ = false;
    return;
  }
  grounded_ = true;
  float compression = suspensionDistance + radius - hit.distance;
  // Landing is not a compression speed: the spring alone takes the first step.
  // A kerb or a crate under the wheel jumps the compression in one step; as a
  // speed that would fling the trailer, so it is capped at what a damper sees.
  float speed = wasGrounded_ ? clamp((compression - compression_) / dt, -3.0f, 3.0f) : 0.0f;
  compression_ = compression;
  wasGrounded_ = true;
  float push = std::max(0.0f, spring * compression + damper * speed);
  load_ = push;
  Vec3 n = hit.normal;
  body->addForceAtPosition(n * push, hit.point);
  if (hit.body && !hit.body->kinematic) hit.body->addForceAtPosition(n * -push, hit.point);

  // Grip: across the wheel always, along it only when braked.
  Vec3 v = body->pointVelocity(hit.point);
  Vec3 fwd = normalize(t.forward() - n * dot(t.forward(), n));
  Vec3 side = normalize(cross(n, fwd));
  float vs = dot(v, side), vf = dot(v, fwd);
  // The force that would stop the slide in one step, for this wheel's share
  // of the body, capped by friction.
  float share = body->mass * 0.25f / dt;
  float fs = clamp(-vs * share, -sideGrip * push, sideGrip * push);
  float along = braked() ? brakeGrip : rollingResistance;
  float ff = clamp(-vf * share, -along * push, along * push);
  body->addForceAtPosition(side * fs + fwd * ff, hit.point);
  spin_ = std::fmod(spin_ + vf / std::max(0.05f, radius) * dt * kRad2Deg, 360.0f);
}

void RollingWheel::onLateFrame() {
  SceneObject* m = model.get();
  if (!m) return;
  m->transform().setLocalRotation(modelRest_ * Quat::angleAxis(spin_, Vec3::right()));
}

}  // namespace ih
