// Internal to the physics library: conversions and the world's inner state.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/math.hpp"

namespace ih {

class RigidBody;
class Collider;
class ConfigurableJoint;
class PhysicsWorld;

// Stored as a Bullet object's user pointer: whose object it is.
struct PhysicsLink {
  RigidBody* body = nullptr;     // the body (for a body's object) or the collider's owner
  Collider* collider = nullptr;  // set for a collider's own object
};

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

// Collision groups. Rays use kRay, so every mask holds it.
enum : int {
  kRay = 1,
  kDynamic = 2,
  kStatic = 4,
  kKinematic = 8,
  kTriggerStatic = 16,
  kTriggerMoving = 32,
};
constexpr int kMaskDynamic = -1;
constexpr int kMaskStatic = kRay | kDynamic | kTriggerMoving;
constexpr int kMaskKinematic = kRay | kDynamic | kTriggerStatic | kTriggerMoving;
constexpr int kMaskTriggerStatic = kRay | kDynamic | kKinematic | kTriggerMoving;
constexpr int kMaskTriggerMoving = kRay | kDynamic | kKinematic | kStatic | kTriggerStatic | kTriggerMoving;

// A body's trigger never meets the body itself or its other colliders.
struct SameBodyFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* l0 = static_cast<PhysicsLink*>(o0->getUserPointer());
    auto* l1 = static_cast<PhysicsLink*>(o1->getUserPointer());
    return !(l0 && l1 && l0->body && l0->body == l1->body);
  }
};

struct ContactPair {
  Collider* a = nullptr;  // lower serial
  Collider* b = nullptr;
  bool trigger = false;
  Vec3 point{};
  Vec3 normalTowardsA{};
  float speed = 0;
};

enum class ContactEvent { Enter, Stay, Exit };

struct PhysicsWorldImpl {
  // Bullet's default pools hold 4096 contacts and pair algorithms (4 MiB);
  // a level touches a few dozen at once, and a full pool falls back to the heap.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
  }
  explicit PhysicsWorldImpl(PhysicsWorld& w);
  ~PhysicsWorldImpl();

  PhysicsWorld& self;
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  SameBodyFilter filter;

  std::vector<RigidBody*> bodies;
  std::vector<Collider*> colliders;
  std::vector<ConfigurableJoint*> joints;
  uint64_t nextSerial = 1;
  using Key = std::pair<uint64_t, uint64_t>;
  std::map<Key, ContactPair> pairs;  // touching after the last step
  // Colliders whose Bullet object was remade (a new size, a body rebuilt)
  // since the last gathering: Bullet has no contacts for them until it has
  // stepped once, so their pairs are carried over that step instead of
  // ending and beginning again.
  std::set<uint64_t> remade;
  bool delivering = false;
  std::vector<std::pair<ContactEvent, ContactPair>> queued;
  std::vector<std::pair<RigidBody*, RigidBody*>> ignored;  // pairs that pass through each other

  // sync
  // Registered colliders on `b`'s object and below it (where its own are).
  std::vector<Collider*> collidersUnder(RigidBody& b);
  void syncCollider(Collider& c);
  void placeCollider(Collider& c);
  void unplaceCollider(Collider& c, bool endPairs);
  void syncBody(RigidBody& b);
  void rebuildBody(RigidBody& b);
  void dropBody(RigidBody& b);
  void followTransforms();
  void restoreSteppedPoses();
  void drawBetweenSteps(float lag);
  void syncJoint(ConfigurableJoint& j);
  void unlinkJoint(ConfigurableJoint& j);
  void unlinkJointsOf(RigidBody& b);
  void applyIgnores(RigidBody& b);
  // after the step
  void writeBack();
  void gatherContacts();
  void endPairsOf(Collider& c);
  void deliver(ContactEvent e, const ContactPair& p);
  void deliverSide(ContactEvent e, const ContactPair& p, Collider& self, Collider& other, bool selfIsA);
};

}  // namespace ih
