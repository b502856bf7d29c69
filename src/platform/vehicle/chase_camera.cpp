#include "platform/vehicle/chase_camera.hpp"

#include <cmath>

#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/components.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace ih {

namespace {
Vec3 flat(Vec3 v) {
  v.y = 0;
  return length(v) < 1e-4f ? Vec3{} : normalize(v);
}
float flatSpeed(Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Anything belonging to the followed vehicle (its body, a towed trailer below
// it) is not a wall.
RaycastFilter wallsFor(const Transform& root) {
  return [&root](const Collider& c) {
    if (c.transform().isChildOf(root)) return false;
    RigidBody* b = c.attachedBody();
    return !(b && b->transform().isChildOf(root));
  };
}
}  // namespace

SceneObject* ChaseCamera::followed() const {
  if (SceneObject* t = target.get(); t && t->activeInHierarchy()) return t;
  VehicleController* v = VehicleController::activePlayerVehicle();
  return v ? &v->object() : target.get();
}

Vec3 ChaseCamera::velocityOf(SceneObject& f) const {
  if (RigidBody* b = f.get<RigidBody>()) return b->velocity();
  return {};
}

// Where the vehicle is going: its nose, turned towards its travel when it
// slides, so the camera swings out and shows the slide.
Vec3 ChaseCamera::travelHeading(SceneObject& f) const {
  Vec3 nose = flat(f.transform().forward());
  if (dot(nose, nose) < 0.5f) nose = heading_;
  Vec3 v = velocityOf(f);
  Vec3 travel = flat(v);
  if (flatSpeed(v) < 3 || dot(travel, nose) < 0) return nose;  // standing, or backing: behind the nose
  Vec3 h = flat(nose + travel);
  return dot(h, h) < 0.5f ? nose : h;
}

float ChaseCamera::currentDistance() const {
  SceneObject* f = followed();
  float kmh = f ? flatSpeed(velocityOf(*f)) * 3.6f : 0.0f;
  return followDistance * (1 + speedPullBack * clamp01(kmh / std::max(1.0f, pullBackKmh)));
}

Vec3 ChaseCamera::wanted(SceneObject& followed, Vec3& lookAt) const {
  Transform& t = followed.transform();
  lookAt = t.position() + Vec3::up() * (lookHeight - dip_);
  Vec3 back = dot(heading_, heading_) > 0.5f ? heading_ : Vec3::forward();
  float distance = currentDistance();
  float rise = height * distance / std::max(0.1f, followDistance) - dip_ * 0.5f;
  Vec3 place = t.position() - back * distance + Vec3::up() * rise;

  PhysicsWorld* world = PhysicsWorld::of(object().runtime());
  if (!world) return place;
  RaycastFilter isWall = wallsFor(t);
  // Never under the ground: on a slope behind the vehicle it rides up. Done
  // before the wall test, so that a roof behind the vehicle (a fuel
  // station's) pulls the camera in under its edge instead of lifting it on top.
  RaycastHit below;
  if (world->raycast(place + Vec3::up() * 30, Vec3{0, -1, 0}, 30 + groundMargin, below, isWall))
    place.y = std::max(place.y, below.point.y + groundMargin);
  Vec3 ray = place - lookAt;
  float len = length(ray);
  RaycastHit hit;
  if (len > 1e-3f && world->raycast(lookAt, ray, len + wallMargin, hit, isWall))
    place = lookAt + ray * (std::max(0.0f, hit.distance - wallMargin) / len);
  return place;
}

void ChaseCamera::onStart() {
  if (Camera* cam = object().get<Camera>()) baseFov_ = cam->fieldOfView;
  snap();
}

// Eased like the distance so a bump in speed does not make the view breathe.
void ChaseCamera::widen(float dt) {
  Camera* cam = object().get<Camera>();
  SceneObject* f = followed();
  if (!cam || baseFov_ < 0 || !f) return;
  float kmh = flatSpeed(velocityOf(*f)) * 3.6f;
  float wanted = speedWiden * clamp01(kmh / std::max(1.0f, pullBackKmh));
  widened_ += (wanted - widened_) * clamp01(2 * dt);
  cam->fieldOfView = baseFov_ + widened_;
}

void ChaseCamera::snap() {
  SceneObject* f = followed();
  if (!f) return;
  heading_ = travelHeading(*f);
  lastVelocity_ = velocityOf(*f);
  dip_ = 0;
  Vec3 look;
  transform().setPosition(wanted(*f, look));
  transform().lookAt(look);
}

void ChaseCamera::onLateFrame() {
  SceneObject* f = followed();
  if (!f) return;
  // 25 m in one frame is beyond any drive, even at a few frames a second.
  constexpr float kPlacedFurtherThan = 25;
  const Vec3 at = f->transform().position();
  const bool placed = lastFollowed_.get() == f && distance(at, lastFollowedAt_) > kPlacedFurtherThan;
  lastFollowed_ = f;
  lastFollowedAt_ = at;
  if (placed) {
    snap();
    return;
  }
  float dt = frameClock().frameDuration;
  // Swing round behind the travel with a lag.
  Vec3 h = flat(lerp(heading_, travelHeading(*f), clamp01(headingLag * dt)));
  if (dot(h, h) > 0.5f) heading_ = h;
  // Dip under hard braking, rise back as it eases.
  Vec3 v = velocityOf(*f);
  if (dt > 0) {
    float along = dot(v - lastVelocity_, flat(f->transform().forward())) / dt;
    float dipWanted = along < 0 ? brakeDip * clamp01(-along / 6.0f) : 0.0f;
    dip_ += (dipWanted - dip_) * clamp01(4 * dt);
  }
  lastVelocity_ = v;

  Vec3 look;
  Vec3 place = wanted(*f, look);
  Vec3 now = transform().position();
  Vec3 next = lerp(now, place, clamp01(followSpeed * dt));
  // Smoothing never carries the camera through a wall: if the straight way
  // from the vehicle to the smoothed place is blocked, take the safe place.
  if (PhysicsWorld* world = PhysicsWorld::of(object().runtime())) {
    RaycastFilter isWall = wallsFor(f->transform());
    Vec3 ray = next - look;
    float len = length(ray);
    RaycastHit hit;
    if (len > 1e-3f && world->raycast(look, ray, len, hit, isWall)) next = place;
  }
  transform().setPosition(next);
  transform().lookAt(look);
  widen(dt);
}

}  // namespace ih
