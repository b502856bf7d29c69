// PhysicsWorld: the Bullet world behind RigidBody, Collider and
// ConfigurableJoint, plugged into the frame loop as a System.
//
// Contract:
// - Create one per Runtime, before the scene that uses physics is shown; it
//   adds itself to the runtime's systems and removes itself when destroyed.
// - physicsStep(dt), called by the runtime once per fixed step of scaled time:
//   applies field and Transform changes made by game code, runs one Bullet
//   step of exactly dt, writes dynamic bodies back to their Transforms
//   (parents first), then delivers contact notifications, once per pair:
//   trigger enter / stay / exit and collision begin / end.
// - After the frame's steps (afterPhysics), each moving body's Transform shows
//   it between its last two steps by the frame clock's physicsLag; the next
//   frame (or step) puts back the stepped pose first. Game code that moves a
//   Transform meanwhile places the body there, as at any other time.
// - Order of one step's notifications: pair by pair, pairs ordered by their
//   earlier collider, then their later one, where a collider's place is when
//   it first joined the world (was first shown). Each kind of event goes
//   where its pair falls; within a pair the earlier collider's receivers hear
//   first. An exit caused during delivery (a receiver hides, disables or
//   destroys a collider) waits until the step's own notifications are out,
//   then goes in the order caused, so nobody hears an exit before an enter
//   of the same step.
// - Behaviours receive a contact when they are shown and sit on the
//   collider's object or on the object of the body it belongs to.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/runtime.hpp"

class btDiscreteDynamicsWorld;
class btActionInterface;

namespace ih {

class RigidBody;
class Collider;
class ConfigurableJoint;

struct RaycastHit {
  Vec3 point{};
  Vec3 normal{};
  float distance = 0;
  Collider* collider = nullptr;
  RigidBody* body = nullptr;
};

// Return false to let the ray pass through that collider.
using RaycastFilter = std::function<bool(const Collider&)>;

class PhysicsWorld : public System {
 public:
  explicit PhysicsWorld(Runtime& rt);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world serving a runtime, or nullptr.
  static PhysicsWorld* of(const Runtime& rt);

  Runtime& runtime() const { return rt_; }
  Vec3 gravity() const;
  void setGravity(Vec3 g);

  void beginFrame() override;
  void physicsStep(float dt) override;
  void afterPhysics() override;

  // Closest hit of a ray from `from` along `direction` within `maxDistance`;
  // triggers are skipped unless `hitTriggers`.
  bool raycast(Vec3 from, Vec3 direction, float maxDistance, RaycastHit& hit, const RaycastFilter& filter = {},
               bool hitTriggers = false) const;

  // From now on the two bodies pass through each other (a hurdle knocked
  // aside by a truck); their contact ends with the next step. Holds while
  // both bodies exist, through rebuilds of either.
  void ignoreContacts(RigidBody& a, RigidBody& b);
  bool ignoresContacts(const RigidBody& a, const RigidBody& b) const;

  // Steps counted since the world began.
  long long steps() const { return steps_; }
  int bodyCount() const;
  int contactPairCount() const;

  // Plumbing for components and the vehicle package.
  btDiscreteDynamicsWorld& bullet();
  void addAction(btActionInterface* a);
  void removeAction(btActionInterface* a);
  // Brings bodies and colliders up to date now (done at the start of each step).
  void sync();
  void bodyActivityChanged(RigidBody& b);
  void bodyDetached(RigidBody& b);
  void colliderActivityChanged(Collider& c);
  void colliderDetached(Collider& c);
  void jointChanged(ConfigurableJoint& j, bool alive);
  // Collider looked up from a Bullet object and a child index.
  Collider* colliderOf(const void* bulletObject, int childIndex) const;

 private:
  friend struct PhysicsWorldImpl;
  Runtime& rt_;
  std::unique_ptr<struct PhysicsWorldImpl> impl_;
  long long steps_ = 0;
};

}  // namespace ih
