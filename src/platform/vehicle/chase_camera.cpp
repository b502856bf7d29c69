#include "platform/vehicle/chase_camera.hpp"

#include <cmath>

#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace ih {

SceneObject* ChaseCamera::followed() const {
  if (SceneObject* t = target.get(); t && t->activeInHierarchy()) return t;
  VehicleController* v = VehicleController::activePlayerVehicle();
  return v ? &v->object() : target.get();
}

Vec3 ChaseCamera::wanted(SceneObject& followed, Vec3& lookAt) const {
  Transform& t = followed.transform();
  lookAt = t.position() + Vec3::up() * lookHeight;
  Vec3 back = t.forward();
  back.y = 0;
  back = normalize(back);
  if (dot(back, back) < 0.5f) back = Vec3::forward();
  Vec3 place = t.position() - back * followDistance + Vec3::up() * height;

  PhysicsWorld* world = PhysicsWorld::of(object().runtime());
  if (!world) return place;
  // Anything belonging to the target (its body, a towed trailer below it) is
  // not a wall.
  const Transform& root = t;
  auto isWall = [&root](const Collider& c) {
    if (c.transform().isChildOf(root)) return false;
    RigidBody* b = c.attachedBody();
    return !(b && b->transform().isChildOf(root));
  };
  Vec3 ray = place - lookAt;
  float len = length(ray);
  RaycastHit hit;
  if (len > 1e-3f && world->raycast(lookAt, ray, len + wallMargin, hit, isWall))
    place = lookAt + ray * (std::max(0.0f, hit.distance - wallMargin) / len);
  return place;
}

void ChaseCamera::snap() {
  SceneObject* f = followed();
  if (!f) return;
  Vec3 look;
  transform().setPosition(wanted(*f, look));
  transform().lookAt(look);
}

void ChaseCamera::onLateFrame() {
  SceneObject* f = followed();
  if (!f) return;
  Vec3 look;
  Vec3 place = wanted(*f, look);
  float dt = frameClock().frameDuration;
  Vec3 now = transform().position();
  Vec3 next = lerp(now, place, clamp01(followSpeed * dt));
  // Smoothing never carries the camera through a wall: if the straight way
  // from the target to the smoothed place is blocked, take the safe place.
  if (PhysicsWorld* world = PhysicsWorld::of(object().runtime())) {
    const Transform& root = f->transform();
    auto isWall = [&root](const Collider& c) {
      if (c.transform().isChildOf(root)) return false;
      RigidBody* b = c.attachedBody();
      return !(b && b->transform().isChildOf(root));
    };
    Vec3 ray = next - look;
    float len = length(ray);
    RaycastHit hit;
    if (len > 1e-3f && world->raycast(look, ray, len, hit, isWall)) next = place;
  }
  transform().setPosition(next);
  transform().lookAt(look);
}

}  // namespace ih
