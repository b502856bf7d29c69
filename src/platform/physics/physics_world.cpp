/*
 * Keeps a Bullet world in step with the scene's bodies, colliders and joints. Components that
 * become active are put on lists and marked dirty; sync() then builds or updates their Bullet
 * objects, in the order colliders, bodies, poses, joints, because each stage relies on the one
 * before. physicsStep() runs sync, steps Bullet, writes the poses back to the transforms and turns
 * the contact points into begin, stay and end calls. Between steps the transforms may hold blended
 * poses for drawing, which are undone before the next sync. Rays walk Bullet's broadphase but use
 * exact tests for boxes, heightfields and static meshes.
 */
#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/core/guarded.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/bullet_glue.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/physics/configurable_joint.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih {

namespace {

// Shapes are built from the size of the scale alone, so a mirrored object with scale -2 gets the
// same shape as one with 2. colliderPose keeps the sign, because there it decides on which side
// `center` lies.
Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// World pose of a collider's shape: its object's pose moved by `center`.
btTransform colliderPose(Collider& c) {
  Transform& t = c.transform();
  Vec3 p = t.position() + t.rotation() * scale(t.lossyScale(), c.center);
  return toBt(p, t.rotation());
}

// Bullet puts a body's origin at its centre of mass, so the pose is shifted by `centerOfMass`,
// turned with the object but not scaled. writeBack takes the same shift off again.
btTransform bodyPose(RigidBody& b) {
  Transform& t = b.transform();
  return toBt(t.position() + t.rotation() * b.centerOfMass, t.rotation());
}

// Packs the six freeze flags into one number so that syncBody can spot a change with a single
// comparison. Position X and Z plus rotation Y give 1 + 4 + 16 = 21. The masks in syncBody and
// rebuildBody must use the same bits.
unsigned freezeBits(const RigidBody& b) {
  return (b.freezePositionX ? 1u : 0u) | (b.freezePositionY ? 2u : 0u) | (b.freezePositionZ ? 4u : 0u) |
         (b.freezeRotationX ? 8u : 0u) | (b.freezeRotationY ? 16u : 0u) | (b.freezeRotationZ ? 32u : 0u);
}

// Number of ancestors, 0 for a root object. writeBack sorts by it so that parents are written
// before their children.
int depthOf(const SceneObject& o) {
  int d = 0;
  for (const SceneObject* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

// Mass shared among the children by the volume of their boxes, each child's
// own inertia plus its offset (parallel axes); rotations of children are
// ignored, which is close enough for the boxy things vehicles are made of.
btVector3 compoundInertia(const btCompoundShape& shape, float mass) {
  int n = shape.getNumChildShapes();
  std::vector<float> volume(n);
  float total = 0;
  for (int i = 0; i < n; ++i) {
    btVector3 lo, hi;
    shape.getChildShape(i)->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 e = hi - lo;
    // The floor keeps a flat shape from having no volume, so the total is above zero whenever
    // there is a child to divide among.
    volume[i] = std::max(1e-6f, e.x() * e.y() * e.z());
    total += volume[i];
  }
  btVector3 sum(0, 0, 0);
  for (int i = 0; i < n; ++i) {
    // With a mass of 8 and two boxes of volume 1 and 3, the children get 2 and 6.
    float m = mass * volume[i] / total;
    btVector3 own;
    shape.getChildShape(i)->calculateLocalInertia(m, own);
    btVector3 d = shape.getChildTransform(i).getOrigin();
    // Parallel axes: a child of mass 3 that sits 2 up the Y axis adds 3 * 4 = 12 about X and Z and
    // nothing about Y.
    sum += own + m * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                               d.x() * d.x() + d.y() * d.y());
  }
  return sum;
}

// Bullet multiplies a velocity by (1 - damping) to the power dt, so this choice makes it decay by
// e^(-drag * dt) whatever the step length. A drag of 1 gives about 0.632; a negative drag counts
// as 0.
float dampingFromDrag(float perSecond) { return 1.0f - std::exp(-std::max(0.0f, perSecond)); }

// Takes the pointer out of the list and keeps the order of the rest; does nothing when it is not
// there. The object itself is not deleted.
template <class T>
void eraseOne(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace

// ---- The world -----------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl(PhysicsWorld& w) : self(w) {
  // Matches the world's starting gravity before any body is added; setGravity changes it later.
  world.setGravity(btVector3(0, -9.81f, 0));
  world.getPairCache()->setOverlapFilterCallback(&filter);
  // Identical runs give identical results only if the solver order is fixed.
  world.getSolverInfo().m_solverMode &= ~SOLVER_RANDMIZE_ORDER;
  world.getSolverInfo().m_numIterations = 10;
}

PhysicsWorldImpl::~PhysicsWorldImpl() = default;

// Provides the service first, then lists what is already in the scene. Nothing is built for Bullet
// yet: the activity calls put components on the lists and mark bodies and colliders dirty, and the
// next sync() does the building.
PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), impl_(std::make_unique<PhysicsWorldImpl>(*this)) {
  rt.provide(this);
  rt.addSystem(this);
  // Objects shown before the world existed join it now.
  for (RigidBody* b : rt.findAll<RigidBody>()) bodyActivityChanged(*b);
  for (Collider* c : rt.findAll<Collider>()) colliderActivityChanged(*c);
  for (ConfigurableJoint* j : rt.findAll<ConfigurableJoint>()) jointChanged(*j, true);
}

// Takes things apart from the dependent end: joints refer to bodies, and compounds refer to
// collider shapes. Each component's world_ is cleared so that its own later detach or destruction
// does not call into a world that is gone.
PhysicsWorld::~PhysicsWorld() {
  rt_.removeSystem(this);
  PhysicsWorldImpl& w = *impl_;
  for (ConfigurableJoint* j : w.joints) {
    w.unlinkJoint(*j);
    j->world_ = nullptr;
    j->registered_ = false;
  }
  for (Collider* c : std::vector<Collider*>(w.colliders)) {
    // False means no exit calls are delivered during teardown; the remaining pairs are simply
    // cleared below.
    w.unplaceCollider(*c, false);
    c->world_ = nullptr;
  }
  for (RigidBody* b : std::vector<RigidBody*>(w.bodies)) {
    w.dropBody(*b);
    b->world_ = nullptr;
  }
  w.pairs.clear();
  rt_.withdraw(this);
}

// Gives null when the runtime has no physics world, so callers have to check.
PhysicsWorld* PhysicsWorld::of(const Runtime& rt) { return rt.service<PhysicsWorld>(); }

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(Vec3 g) {
  impl_->world.setGravity(toBt(g));
  // Bullet hands a new world gravity to its active bodies, so sleeping ones are given it here.
  // Bodies with useGravity off keep their zero.
  for (RigidBody* b : impl_->bodies)
    if (b->bt_ && b->useGravity) b->bt_->setGravity(toBt(g));
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() { return impl_->world; }
void PhysicsWorld::addAction(btActionInterface* a) { impl_->world.addAction(a); }
void PhysicsWorld::removeAction(btActionInterface* a) { impl_->world.removeAction(a); }
int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::contactPairCount() const { return static_cast<int>(impl_->pairs.size()); }

// Puts the stepped poses back before the frame's game code reads or moves the transforms, so it
// does not work from a blended pose.
void PhysicsWorld::beginFrame() { impl_->restoreSteppedPoses(); }

void PhysicsWorld::afterPhysics() { impl_->drawBetweenSteps(rt_.time().physicsLag); }

// Advances the simulation by one step of dt. The order matters: blended poses must be undone
// before sync() looks for moved transforms, and contacts are gathered after writeBack so that
// handlers see the new poses.
void PhysicsWorld::physicsStep(float dt) {
  PhysicsWorldImpl& w = *impl_;
  w.restoreSteppedPoses();
  sync();
  for (RigidBody* b : w.bodies)
    if (b->bt_) {
      // The solver changes velocities on impact, so the ones from before the step are kept for the
      // contact speed in gatherContacts.
      b->stepStartVelocity_ = fromBt(b->bt_->getLinearVelocity());
      b->stepStartAngular_ = fromBt(b->bt_->getAngularVelocity());
      b->prevPos_ = b->lastPos_;
      b->prevRot_ = b->lastRot_;
    }
  // Zero substeps makes Bullet take exactly one step of dt, with no time saved up or interpolated
  // on its side.
  w.world.stepSimulation(dt, 0, dt);
  ++steps_;
  w.writeBack();
  w.gatherContacts();
}

// Placing or removing a collider marks its body dirty, so colliders come before bodies. Joints
// come last because they need live Bullet bodies at their current poses, and a body rebuilt here
// has dropped its joints.
void PhysicsWorld::sync() {
  PhysicsWorldImpl& w = *impl_;
  for (size_t i = 0; i < w.colliders.size(); ++i) w.syncCollider(*w.colliders[i]);
  for (size_t i = 0; i < w.bodies.size(); ++i) w.syncBody(*w.bodies[i]);
  w.followTransforms();
  for (ConfigurableJoint* j : w.joints) w.syncJoint(*j);
}

// ---- Registration ------------------------------------------------------------------

std::vector<Collider*> PhysicsWorldImpl::collidersUnder(RigidBody& b) {
  // Searches the body's object and everything below it, then keeps the colliders this world
  // serves. The result may include colliders that belong to another body nested further down, so
  // callers check owner_ as well.
  std::vector<Collider*> found, mine;
  b.object().getAllInChildren<Collider>(found, true);
  for (Collider* c : found)
    if (c->world_ == &self) mine.push_back(c);
  return mine;
}

// Being listed is being served by this world (world_ is set exactly then),
// so joining and leaving look at the body's own colliders, not every one.
void PhysicsWorld::bodyActivityChanged(RigidBody& b) {
  PhysicsWorldImpl& w = *impl_;
  bool listed = b.world_ == this;
  if (b.object().activeInHierarchy()) {
    if (!listed) {
      w.bodies.push_back(&b);
      b.world_ = this;
      b.shapeDirty_ = true;
      // Colliders below it that were static so far may belong to it now.
      for (Collider* c : w.collidersUnder(b)) c->shapeDirty_ = true;
    }
  } else if (listed) {
    bodyDetached(b);
  }
}

// Takes the body out of the world and lets go of its colliders. They stay listed and dirty, so the
// next sync places them again, as static ones or under another body higher up.
void PhysicsWorld::bodyDetached(RigidBody& b) {
  PhysicsWorldImpl& w = *impl_;
  // Dropped first, so that bt_ is null and unplaceCollider does not rebuild the body once for each
  // collider it loses.
  w.dropBody(b);
  // Its compound's members (even one moved away since) and its triggers below it.
  std::vector<Collider*> owned = w.collidersUnder(b);
  // Copied out of children_, since unplaceCollider erases from that list. A collider found by both
  // searches appears twice, but its owner_ is null by the second visit and it is skipped.
  owned.insert(owned.end(), b.children_.begin(), b.children_.end());
  for (Collider* c : owned)
    if (c->owner_ == &b) {
      w.unplaceCollider(*c, true);
      c->owner_ = nullptr;
      c->shapeDirty_ = true;
    }
  eraseOne(w.bodies, &b);
  // Ignored pairs hold raw pointers, so they go with the body. If it becomes active again,
  // ignoreContacts has to be called anew.
  w.ignored.erase(std::remove_if(w.ignored.begin(), w.ignored.end(),
                                 [&b](const auto& p) { return p.first == &b || p.second == &b; }),
                  w.ignored.end());
  b.world_ = nullptr;
}

void PhysicsWorld::colliderActivityChanged(Collider& c) {
  PhysicsWorldImpl& w = *impl_;
  bool listed = c.world_ == this;
  if (c.object().activeInHierarchy()) {
    if (!listed) {
      // A serial is given once, counting zero as not yet given, and is kept when the collider
      // leaves and returns. Contact pairs are keyed and ordered by it, which keeps the event order
      // independent of memory addresses.
      if (c.serial_ == 0) c.serial_ = w.nextSerial++;
      w.colliders.push_back(&c);
      c.world_ = this;
      c.shapeDirty_ = true;
    }
  } else if (listed) {
    colliderDetached(c);
  }
}

// Ends the collider's contacts with exit calls while its owner_ is still set, since deliverSide
// uses it to reach the body's object.
void PhysicsWorld::colliderDetached(Collider& c) {
  PhysicsWorldImpl& w = *impl_;
  w.unplaceCollider(c, true);
  eraseOne(w.colliders, &c);
  c.world_ = nullptr;
  c.owner_ = nullptr;
}

// Lists or unlists the joint; registered_ makes repeated calls harmless. Linking waits for
// syncJoint, while unlinking happens at once because the joint may be on its way out.
void PhysicsWorld::jointChanged(ConfigurableJoint& j, bool alive) {
  PhysicsWorldImpl& w = *impl_;
  if (alive) {
    if (!j.registered_) {
      w.joints.push_back(&j);
      j.registered_ = true;
      j.world_ = this;
    }
  } else if (j.registered_) {
    w.unlinkJoint(j);
    eraseOne(w.joints, &j);
    j.registered_ = false;
    j.world_ = nullptr;
  }
}

// Finds the collider behind a Bullet object through the link stored as its user pointer. Static
// colliders and triggers have an object of their own, so their link names them directly; for a
// body, the child index picks from children_.
Collider* PhysicsWorld::colliderOf(const void* bulletObject, int childIndex) const {
  auto* obj = static_cast<const btCollisionObject*>(bulletObject);
  auto* link = static_cast<PhysicsLink*>(obj->getUserPointer());
  if (!link) return nullptr;
  if (link->collider) return link->collider;
  if (!link->body) return nullptr;
  const auto& kids = link->body->children_;
  // children_ is filled in the same order as the compound shape, so Bullet's child index fits
  // both. An index out of range, such as -1 when the hit names no child, falls back to the first
  // collider.
  if (childIndex >= 0 && childIndex < static_cast<int>(kids.size())) return kids[childIndex];
  return kids.empty() ? nullptr : kids.front();
}

// ---- Colliders ---------------------------------------------------------------------

void PhysicsWorldImpl::syncCollider(Collider& c) {
  // The nearest body at or above the collider owns it. If that body is not served by this world,
  // the collider is treated as static.
  RigidBody* owner = c.object().getInParent<RigidBody>();
  if (owner && owner->world_ != &self) owner = nullptr;
  Vec3 s = absScale(c.transform().lossyScale());
  bool changed = !c.placed_ || owner != c.owner_ || c.isTrigger != c.placedTrigger_ || c.shapeDirty_ ||
                 !(s == c.builtScale_);
  if (!c.enabled) {
    if (c.placed_) unplaceCollider(c, true);
    return;
  }
  if (changed) {
    // Must run before owner_ is changed, because unplaceCollider has to take the shape out of the
    // old owner's compound. The false keeps touching pairs alive, so changing a collider's size
    // does not report an end and a new begin.
    if (c.placed_) unplaceCollider(c, false);
    c.owner_ = owner;
    placeCollider(c);
  }
}

// Builds the shape, then either leaves it for the owner's compound or gives it a collision object
// of its own. Solid colliders with an owner take the first way; triggers and static colliders take
// the second.
void PhysicsWorldImpl::placeCollider(Collider& c) {
  Vec3 s = absScale(c.transform().lossyScale());
  c.shape_ = c.makeShape(s, c.owner_ != nullptr && !c.isTrigger);
  c.builtScale_ = s;
  c.shapeDirty_ = false;
  c.placed_ = true;
  c.placedTrigger_ = c.isTrigger;
  if (!c.shape_) {
    // With no shape the collider counts as not placed, so each later sync tries again.
    c.placed_ = false;
    return;
  }
  if (c.owner_ && !c.isTrigger) {
    c.owner_->shapeDirty_ = true;  // joins the body's compound
    return;
  }
  if (!c.link_) c.link_ = std::make_unique<PhysicsLink>();
  c.link_->collider = &c;
  c.link_->body = c.owner_;
  c.object_ = std::make_unique<btCollisionObject>();
  c.object_->setCollisionShape(c.shape_.get());
  c.object_->setUserPointer(c.link_.get());
  c.object_->setWorldTransform(colliderPose(c));
  c.object_->setFriction(0.8f);
  int group, mask;
  if (c.isTrigger) {
    // Triggers report overlaps but push nothing. One carried by a body is flagged kinematic
    // because followTransforms moves it before each step.
    int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE |
                (c.owner_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    c.object_->setCollisionFlags(flags);
    c.object_->setActivationState(DISABLE_DEACTIVATION);
    group = c.owner_ ? kTriggerMoving : kTriggerStatic;
    mask = c.owner_ ? kMaskTriggerMoving : kMaskTriggerStatic;
  } else {
    c.object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Asleep, so bodies sleeping on it are not tested against it every step.
    c.object_->setActivationState(ISLAND_SLEEPING);
    group = kStatic;
    mask = kMaskStatic;
  }
  world.addCollisionObject(c.object_.get(), group, mask);
  // The pose it was placed at, against which followTransforms checks whether the game has moved a
  // static collider.
  c.lastPos_ = c.transform().position();
  c.lastRot_ = c.transform().rotation();
}

// Takes the collider out of Bullet. With endPairs its contacts end now and their exit calls go
// out; without it the serial goes into `remade`, and gatherContacts keeps its pairs for one more
// step while Bullet finds the contacts again.
void PhysicsWorldImpl::unplaceCollider(Collider& c, bool endPairs) {
  if (endPairs) endPairsOf(c);
  if (!c.placed_) return;
  if (!endPairs) remade.insert(c.serial_);
  // Cleared before the owner is rebuilt below, since rebuildBody picks up colliders that are still
  // marked as placed.
  c.placed_ = false;
  if (c.object_) {
    world.removeCollisionObject(c.object_.get());
    c.object_.reset();
  } else if (c.owner_) {
    RigidBody& owner = *c.owner_;
    owner.shapeDirty_ = true;
    eraseOne(owner.children_, &c);
    // The compound still points at the shape; rebuild before it goes.
    if (owner.bt_) rebuildBody(owner);
  }
  c.shape_.reset();
}

// ---- Bodies ------------------------------------------------------------------------

void PhysicsWorldImpl::syncBody(RigidBody& b) {
  RigidBody::Applied& a = b.applied_;
  if (b.kinematic != a.kinematic || b.mass != a.mass || !(b.centerOfMass == a.com)) b.shapeDirty_ = true;
  if (b.shapeDirty_ || !b.bt_) {
    rebuildBody(b);
    return;
  }
  btRigidBody& r = *b.bt_;
  if (b.drag != a.drag || b.angularDrag != a.angularDrag) {
    r.setDamping(dampingFromDrag(b.drag), dampingFromDrag(b.angularDrag));
    a.drag = b.drag;
    a.angularDrag = b.angularDrag;
  }
  if (b.friction != a.friction || b.bounciness != a.bounciness) {
    r.setFriction(b.friction);
    r.setRestitution(b.bounciness);
    a.friction = b.friction;
    a.bounciness = b.bounciness;
  }
  unsigned f = freezeBits(b);
  if (f != a.freezes) {
    // A factor of 0 blocks that axis and 1 leaves it free, so 21 gives a linear factor of (0, 1,
    // 0) and an angular factor of (1, 0, 1).
    r.setLinearFactor(btVector3(f & 1 ? 0 : 1, f & 2 ? 0 : 1, f & 4 ? 0 : 1));
    r.setAngularFactor(btVector3(f & 8 ? 0 : 1, f & 16 ? 0 : 1, f & 32 ? 0 : 1));
    a.freezes = f;
    // A sleeping body would not respond to a newly freed axis until something else woke it.
    r.activate(true);
  }
  if (b.useGravity != a.useGravity) {
    r.setGravity(b.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    // The flag stops Bullet from overwriting the body's zero gravity when the world's gravity
    // changes.
    r.setFlags(b.useGravity ? (r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (r.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    a.useGravity = b.useGravity;
    r.activate(true);
  }
}

// Removes the Bullet body in an order that leaves no dangling pointers: onBodyGoing runs while it
// still exists, then the joints and the ignore lists that refer to it are cleared, and then it
// leaves the world and is freed. The compound goes last because the body points at it.
void PhysicsWorldImpl::dropBody(RigidBody& b) {
  if (!b.bt_) return;
  if (b.onBodyGoing) b.onBodyGoing();
  unlinkJointsOf(b);
  for (auto& [x, y] : ignored) {
    // The other body of the pair, or null when the pair does not involve b.
    RigidBody* other = x == &b ? y : y == &b ? x : nullptr;
    if (other && other->bt_) other->bt_->setIgnoreCollisionCheck(b.bt_.get(), false);
  }
  world.removeRigidBody(b.bt_.get());
  b.bt_.reset();
  b.compound_.reset();
}

// Replaces the Bullet body with a new one made from the current fields and colliders. Velocities
// and the forces gathered since the last step are read first and put back at the end, so changing
// the mass in mid-flight does not stop the body.
void PhysicsWorldImpl::rebuildBody(RigidBody& b) {
  btVector3 lin(0, 0, 0), ang(0, 0, 0), force(0, 0, 0), torque(0, 0, 0);
  bool hadBody = b.bt_ != nullptr;
  if (hadBody) {
    // The old body's contacts vanish with it, so its colliders are marked to keep their pairs
    // through the next gatherContacts.
    for (Collider* c : b.children_) remade.insert(c->serial_);
    // A kinematic body let go starts from rest: the speed Bullet gave it
    // from its last placement (a parked trailer snapped to a hitch) is not
    // a speed it was ever moving at.
    if (!(b.applied_.kinematic && !b.kinematic)) {
      lin = b.bt_->getLinearVelocity();
      ang = b.bt_->getAngularVelocity();
    }
    force = b.bt_->getTotalForce();
    torque = b.bt_->getTotalTorque();
  }
  dropBody(b);

  b.compound_ = std::make_unique<btCompoundShape>(false);
  b.children_.clear();
  Transform& bt = b.transform();
  Quat invRot = bt.rotation().inverse();
  Vec3 bodyOrigin = bt.position() + bt.rotation() * b.centerOfMass;
  for (Collider* c : collidersUnder(b)) {
    // Leaves out triggers, which have their own objects, and colliders that belong to a body
    // nested below this one.
    if (c->owner_ != &b || !c->placed_ || c->placedTrigger_ || !c->shape_) continue;
    btTransform world = colliderPose(*c);
    // Child positions are measured from the centre of mass, since that is the origin of the Bullet
    // body.
    Vec3 rel = invRot * (fromBt(world.getOrigin()) - bodyOrigin);
    Quat relRot = (invRot * fromBt(world.getRotation())).normalized();
    b.compound_->addChildShape(toBt(rel, relRot), c->shape_.get());
    b.children_.push_back(c);
  }

  // Bullet takes a mass of zero as immovable, which suits a kinematic body. A moving one gets at
  // least 0.001, so a mass of zero or less does not freeze it.
  float mass = b.kinematic ? 0.0f : std::max(0.001f, b.mass);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    // A body without colliders still needs some inertia to turn; mass / 6 is that of a solid cube
    // with sides of 1.
    if (b.children_.empty())
      inertia = btVector3(mass / 6, mass / 6, mass / 6);
    else
      inertia = compoundInertia(*b.compound_, mass);
  }
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound_.get(), inertia);
  info.m_startWorldTransform = bodyPose(b);
  info.m_friction = b.friction;
  info.m_restitution = b.bounciness;
  info.m_linearDamping = dampingFromDrag(b.drag);
  info.m_angularDamping = dampingFromDrag(b.angularDrag);
  b.bt_ = std::make_unique<btRigidBody>(info);
  btRigidBody& r = *b.bt_;
  if (!b.link_) b.link_ = std::make_unique<PhysicsLink>();
  b.link_->body = &b;
  b.link_->collider = nullptr;
  r.setUserPointer(b.link_.get());

  int group = kDynamic, mask = kMaskDynamic;
  if (b.kinematic) {
    r.setCollisionFlags(r.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // A kinematic body is moved from outside, so it must not fall asleep and miss contacts with
    // what it is moved into.
    r.setActivationState(DISABLE_DEACTIVATION);
    group = kKinematic;
    mask = kMaskKinematic;
  }
  if (b.children_.empty()) mask = 0;  // nothing to touch with
  // Set before the body is added, because addRigidBody hands the world's gravity to bodies without
  // this flag.
  if (!b.useGravity) r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  world.addRigidBody(&r, group, mask);
  if (!b.useGravity) r.setGravity(btVector3(0, 0, 0));
  unsigned f = freezeBits(b);
  r.setLinearFactor(btVector3(f & 1 ? 0 : 1, f & 2 ? 0 : 1, f & 4 ? 0 : 1));
  r.setAngularFactor(btVector3(f & 8 ? 0 : 1, f & 16 ? 0 : 1, f & 32 ? 0 : 1));
  if (!b.kinematic) {
    // A velocity asked for before the body existed replaces the one carried over.
    if (b.hasPendingVelocity_) lin = toBt(b.pendingVelocity_);
    r.setLinearVelocity(lin);
    r.setAngularVelocity(ang);
    r.applyCentralForce(force);  // forces added this step survive the rebuild
    r.applyTorque(torque);
  }
  b.hasPendingVelocity_ = false;

  // The new Bullet body starts with an empty ignore list, so its recorded pairs are applied again.
  applyIgnores(b);
  ++b.generation_;
  b.shapeDirty_ = false;
  // These are filled in by position, so their order must match the fields of Applied. A value left
  // out of date here would make syncBody apply or rebuild again.
  b.applied_ = {b.mass, b.drag, b.angularDrag, b.friction, b.bounciness, b.kinematic, b.useGravity, f,
                b.centerOfMass};
  b.lastPos_ = bt.position();
  b.lastRot_ = bt.rotation();
  // With both poses equal there is no motion to blend, so the body is not drawn sliding in from an
  // old place.
  b.prevPos_ = b.lastPos_;
  b.prevRot_ = b.lastRot_;
  b.drawn_ = false;
  b.depth_ = depthOf(b.object());
  std::vector<RigidBody*> below;
  b.object().getAllInChildren<RigidBody>(below, true);
  SceneObject* up = b.object().parent();
  // The search includes b itself, so more than one result means another body below. Nested bodies
  // are not blended, as moving a parent's transform would carry the child's along.
  b.nested_ = below.size() > 1 || (up && up->getInParent<RigidBody>());
}

// Undoes drawBetweenSteps: a transform still at the blended pose goes back to the stepped one.
// Otherwise followTransforms would take the blended pose for a placement and pull the body back.
void PhysicsWorldImpl::restoreSteppedPoses() {
  for (RigidBody* b : bodies) {
    if (!b->drawn_) continue;
    b->drawn_ = false;
    Transform& t = b->transform();
    // Moved by the game since it was drawn: that is a placement, kept.
    if (!(t.position() == b->drawnPos_) || !(t.rotation() == b->drawnRot_)) continue;
    t.setPosition(b->lastPos_);
    t.setRotation(b->lastRot_);
    // Read back rather than assumed, since going through a parent's transform can round the value
    // and followTransforms compares exactly.
    b->lastPos_ = t.position();
    b->lastRot_ = t.rotation();
  }
}

// Moves transforms to a pose between the last two steps for smooth drawing; the Bullet bodies are
// not touched. With steps at x = 10 and x = 12 and a lag of 0.25 the object is drawn at 10.5.
// Kinematic, nested and unmoved bodies are left alone.
void PhysicsWorldImpl::drawBetweenSteps(float lag) {
  for (RigidBody* b : bodies) {
    if (!b->bt_ || b->kinematic || !b->interpolate || b->nested_ || b->drawn_) continue;
    if (b->prevPos_ == b->lastPos_ && b->prevRot_ == b->lastRot_) continue;
    Transform& t = b->transform();
    if (!(t.position() == b->lastPos_) || !(t.rotation() == b->lastRot_)) continue;  // placed this frame
    // The stepped pose runs ahead of the frame by `lag` of a step; the drawn one
    // is the same share of the way between the last two steps.
    t.setPosition(lerp(b->prevPos_, b->lastPos_, lag));
    t.setRotation(Quat::slerp(b->prevRot_, b->lastRot_, lag));
    b->drawnPos_ = t.position();
    b->drawnRot_ = t.rotation();
    b->drawn_ = true;
  }
}

// Carries transforms changed by the game over to Bullet. For a dynamic body, any difference from
// the pose last written back counts as a placement.
void PhysicsWorldImpl::followTransforms() {
  for (RigidBody* b : bodies) {
    if (!b->bt_) continue;
    Transform& t = b->transform();
    Vec3 p = t.position();
    Quat q = t.rotation();
    btRigidBody& r = *b->bt_;
    if (b->kinematic) {
      // Set at each sync, moved or not; Bullet works out a kinematic body's speed from the change
      // between steps, so holding still has to be seen too.
      r.setWorldTransform(bodyPose(*b));
    } else if (!(p == b->lastPos_) || !(q == b->lastRot_)) {
      btTransform pose = bodyPose(*b);
      r.setWorldTransform(pose);
      r.setInterpolationWorldTransform(pose);
      if (b->stopOnPlacement) {
        r.setLinearVelocity(btVector3(0, 0, 0));
        r.setAngularVelocity(btVector3(0, 0, 0));
        r.clearForces();
      }
      // A sleeping body put down in the air would otherwise hang there.
      r.activate(true);
      b->lastPos_ = p;
      b->lastRot_ = q;
      b->prevPos_ = p;  // a placement is a cut, not a motion to draw
      b->prevRot_ = q;
      if (b->onPlaced) b->onPlaced();
    }
  }
  // Triggers carried by bodies, and static colliders the game moved.
  for (Collider* c : colliders) {
    // Colliders without an object of their own are part of a compound and move with their body.
    if (!c->object_) continue;
    if (c->owner_) {
      c->object_->setWorldTransform(colliderPose(*c));
    } else {
      Vec3 p = c->transform().position();
      Quat q = c->transform().rotation();
      if (!(p == c->lastPos_) || !(q == c->lastRot_)) {
        c->object_->setWorldTransform(colliderPose(*c));
        // Bullet's broadphase finds an object by its bounding box, so the box has to move along
        // with the pose.
        world.updateSingleAabb(c->object_.get());
        c->lastPos_ = p;
        c->lastRot_ = q;
      }
    }
  }
}

// Copies the poses of awake dynamic bodies to their transforms. Parents go first: writing a parent
// moves its children, and a child's own world pose, written afterwards, puts it right.
void PhysicsWorldImpl::writeBack() {
  std::vector<RigidBody*> order;
  order.reserve(bodies.size());
  for (RigidBody* b : bodies)
    if (b->bt_ && !b->kinematic && b->bt_->isActive()) order.push_back(b);
  // Objects can be given a new parent between rebuilds, so the depth is worked out afresh.
  for (RigidBody* b : order) b->depth_ = depthOf(b->object());
  // A stable sort keeps bodies of equal depth in list order, so identical runs write in the same
  // order.
  std::stable_sort(order.begin(), order.end(), [](RigidBody* x, RigidBody* y) { return x->depth_ < y->depth_; });
  for (RigidBody* b : order) {
    const btTransform& w = b->bt_->getWorldTransform();
    Quat q = fromBt(w.getRotation()).normalized();
    // Takes off the shift bodyPose added: with a centre of mass at (0, -0.5, 0), no rotation and a
    // Bullet origin at y = 1.5, the object stands at y = 2.
    Vec3 p = fromBt(w.getOrigin()) - q * b->centerOfMass;
    Transform& t = b->transform();
    t.setPosition(p);
    t.setRotation(q);
  }
  // Read back after every write: a parent's move changes its children's poses.
  for (RigidBody* b : bodies) {
    b->lastPos_ = b->transform().position();
    b->lastRot_ = b->transform().rotation();
  }
}

// Applies the recorded pairs that involve b, in both directions. A partner without a Bullet body
// is skipped, and the pair is applied when that one is built.
void PhysicsWorldImpl::applyIgnores(RigidBody& b) {
  if (!b.bt_) return;
  for (auto& [x, y] : ignored) {
    RigidBody* other = x == &b ? y : y == &b ? x : nullptr;
    if (!other || !other->bt_) continue;
    b.bt_->setIgnoreCollisionCheck(other->bt_.get(), true);
    other->bt_->setIgnoreCollisionCheck(b.bt_.get(), true);
  }
}

// Stops two bodies from colliding until one of them leaves the world. Naming the same body twice
// or a known pair does nothing, and the order of the two does not matter.
void PhysicsWorld::ignoreContacts(RigidBody& a, RigidBody& b) {
  if (&a == &b || ignoresContacts(a, b)) return;
  PhysicsWorldImpl& w = *impl_;
  w.ignored.push_back({&a, &b});
  w.applyIgnores(a);
  // The pair's cached contact points would still push at the next step; drop them.
  if (a.bt_ && b.bt_ && a.bt_->getBroadphaseHandle() && b.bt_->getBroadphaseHandle())
    if (btBroadphasePair* pair =
            w.world.getPairCache()->findPair(a.bt_->getBroadphaseHandle(), b.bt_->getBroadphaseHandle()))
      w.world.getPairCache()->cleanOverlappingPair(*pair, &w.dispatcher);
}

bool PhysicsWorld::ignoresContacts(const RigidBody& a, const RigidBody& b) const {
  for (auto& [x, y] : impl_->ignored)
    if ((x == &a && y == &b) || (x == &b && y == &a)) return true;
  return false;
}

// ---- Joints ------------------------------------------------------------------------

void PhysicsWorldImpl::unlinkJoint(ConfigurableJoint& j) {
  if (j.bt_) {
    world.removeConstraint(j.bt_.get());
    j.bt_.reset();
  }
  j.applied_ = {};
}

void PhysicsWorldImpl::unlinkJointsOf(RigidBody& b) {
  for (ConfigurableJoint* j : joints)
    if (j->applied_.own == &b || j->applied_.other == &b) unlinkJoint(*j);
}

// Links the joint afresh when its snapshot differs from the one applied. Any change, a rebuilt
// body included, makes a new constraint from where the bodies stand at that moment.
void PhysicsWorldImpl::syncJoint(ConfigurableJoint& j) {
  ConfigurableJoint::Settings s = j.current();
  if (s == j.applied_) return;
  unlinkJoint(j);
  // applied_ stays cleared here, so linking is tried again at later syncs until the body exists.
  if (!s.own || !s.own->bt_) return;
  RigidBody& own = *s.own;
  // Nothing to hold when neither side can move (a parked, kinematic trailer).
  if (own.kinematic && (!s.other || s.other->kinematic)) {
    // Remembered although nothing was linked, so the work is not repeated each step. Once a body
    // stops being kinematic it is rebuilt, its generation changes and the joint links.
    j.applied_ = s;
    return;
  }
  btTransform frameA = toBt(j.anchor - own.centerOfMass, Quat::identity());
  std::unique_ptr<btGeneric6DofSpring2Constraint> c;
  if (s.other && s.other->bt_) {
    btTransform worldA = own.bt_->getWorldTransform() * frameA;
    // Expresses the anchor's present world pose in the other body's space. Both frames then
    // coincide, so the joint starts with no error to pull out.
    btTransform frameB = s.other->bt_->getWorldTransform().inverse() * worldA;
    c = std::make_unique<btGeneric6DofSpring2Constraint>(*own.bt_, *s.other->bt_, frameA, frameB, RO_XYZ);
  } else {
    c = std::make_unique<btGeneric6DofSpring2Constraint>(*own.bt_, frameA, RO_XYZ);
  }
  btVector3 lo, hi;
  for (int i = 0; i < 3; ++i) {
    switch (s.m[i]) {
      // Bullet reads a lower limit above the upper one as a free axis and two equal limits as a
      // locked one.
      case JointMotion::Free: lo[i] = 1; hi[i] = -1; break;
      case JointMotion::Locked: lo[i] = 0; hi[i] = 0; break;
      case JointMotion::Limited: lo[i] = -s.lin; hi[i] = s.lin; break;
    }
  }
  c->setLinearLowerLimit(lo);
  c->setLinearUpperLimit(hi);
  float angLo[3] = {s.ax0, -s.ay, -s.az}, angHi[3] = {s.ax1, s.ay, s.az};
  for (int i = 0; i < 3; ++i) {
    switch (s.m[3 + i]) {
      case JointMotion::Free: lo[i] = 1; hi[i] = -1; break;
      case JointMotion::Locked: lo[i] = 0; hi[i] = 0; break;
      // Bullet wants radians, so a limit of 30 degrees becomes about 0.524.
      case JointMotion::Limited: lo[i] = angLo[i] * kDeg2Rad; hi[i] = angHi[i] * kDeg2Rad; break;
    }
  }
  c->setAngularLowerLimit(lo);
  c->setAngularUpperLimit(hi);
  for (int axis = 0; axis < 6; ++axis) {
    // Corrects nine tenths of a limit's error per step, with no softness, so locked axes hold
    // firmly.
    c->setParam(BT_CONSTRAINT_STOP_ERP, 0.9f, axis);
    c->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
  }
  // The second argument switches collisions between the linked bodies off, hence the negation.
  world.addConstraint(c.get(), !s.collide);
  own.bt_->activate(true);
  if (s.other && s.other->bt_) s.other->bt_->activate(true);
  // The joint owns the constraint while Bullet's world keeps a plain pointer, so unlinkJoint
  // removes it from the world before freeing it.
  j.bt_ = std::move(c);
  j.applied_ = s;
}

// ---- Contacts ----------------------------------------------------------------------

void PhysicsWorldImpl::gatherContacts() {
  std::map<Key, ContactPair> now;
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int np = m->getNumContacts();
    if (np == 0) continue;
    int best = 0;
    // Represents the manifold by its deepest point, the one with the smallest distance; a negative
    // distance means overlap.
    for (int k = 1; k < np; ++k)
      if (m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) best = k;
    const btManifoldPoint& pt = m->getContactPoint(best);
    Collider* c0 = self.colliderOf(m->getBody0(), pt.m_index0);
    Collider* c1 = self.colliderOf(m->getBody1(), pt.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    // A trigger carried by a body does not report that body's own colliders.
    if (c0->owner_ && c0->owner_ == c1->owner_) continue;
    bool trigger = c0->placedTrigger_ || c1->placedTrigger_;
    // Triggers need real contact, while solid colliders still count as touching across a gap of
    // 0.01, so a resting body does not flicker between begin and end.
    if (pt.getDistance() > (trigger ? 0.0f : 0.01f)) continue;
    bool zeroIsA = c0->serial_ < c1->serial_;
    // The lower serial goes first, so serials 7 and 3 give the key (3, 7) whichever way round
    // Bullet lists them. The normal is turned to match side a.
    Key key = zeroIsA ? Key{c0->serial_, c1->serial_} : Key{c1->serial_, c0->serial_};
    // Two colliders can have more than one manifold; the first one found stands for the pair.
    if (now.count(key)) continue;
    ContactPair p;
    p.a = zeroIsA ? c0 : c1;
    p.b = zeroIsA ? c1 : c0;
    p.trigger = trigger;
    p.point = fromBt(pt.getPositionWorldOnB());
    Vec3 nB = fromBt(pt.m_normalWorldOnB);  // from body 1 towards body 0
    p.normalTowardsA = zeroIsA ? nB : -nB;
    Vec3 va = p.a->owner_ ? p.a->owner_->stepStartVelocity_ : Vec3{};
    Vec3 vb = p.b->owner_ ? p.b->owner_->stepStartVelocity_ : Vec3{};
    // Length of the difference between the linear velocities: a body at 10 catching one at 4 in
    // the same direction gives 6. Spin is not counted, and a collider without an owner counts as
    // still.
    p.speed = length(va - vb);
    now.emplace(key, p);
  }

  // A collider that was just rebuilt may have no contact points yet, so its old pairs are carried
  // over. As `remade` is then cleared, a pair that is still missing at the next step ends
  // normally.
  for (auto& [key, p] : pairs)
    if (!now.count(key) && (remade.count(key.first) || remade.count(key.second))) now.emplace(key, p);
  remade.clear();

  std::vector<std::pair<ContactEvent, ContactPair>> events;
  auto prevIt = pairs.begin();
  auto nowIt = now.begin();
  // Walks both sorted maps side by side. With old keys (1,2), (1,5) and new keys (1,5), (2,3), the
  // first exits, the second stays and the third enters. Solid pairs get no call for staying.
  while (prevIt != pairs.end() || nowIt != now.end()) {
    if (nowIt == now.end() || (prevIt != pairs.end() && prevIt->first < nowIt->first)) {
      events.push_back({ContactEvent::Exit, prevIt->second});
      ++prevIt;
    } else if (prevIt == pairs.end() || nowIt->first < prevIt->first) {
      events.push_back({ContactEvent::Enter, nowIt->second});
      ++nowIt;
    } else {
      if (nowIt->second.trigger) events.push_back({ContactEvent::Stay, nowIt->second});
      ++prevIt;
      ++nowIt;
    }
  }
  // Replaced before anything is delivered, so a handler that removes a collider ends pairs in the
  // new set. The events hold their own copies.
  pairs = std::move(now);
  delivering = true;
  for (auto& [e, p] : events) deliver(e, p);
  // Exits caused by handlers wait here until the running events are done. Delivering them can
  // queue more, so this repeats until none are left.
  while (!queued.empty()) {
    auto more = std::move(queued);
    queued.clear();
    for (auto& [e, p] : more) deliver(e, p);
  }
  delivering = false;
}

// Ends the contacts of one collider. A pair is erased before its exit is told or queued, so
// gatherContacts does not report the same end again.
void PhysicsWorldImpl::endPairsOf(Collider& c) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->second.a == &c || it->second.b == &c) {
      ContactPair p = it->second;
      it = pairs.erase(it);
      if (delivering)
        queued.push_back({ContactEvent::Exit, p});
      else
        deliver(ContactEvent::Exit, p);
    } else {
      ++it;
    }
  }
}

void PhysicsWorldImpl::deliver(ContactEvent e, const ContactPair& p) {
  deliverSide(e, p, *p.a, *p.b, true);
  deliverSide(e, p, *p.b, *p.a, false);
}

void PhysicsWorldImpl::deliverSide(ContactEvent e, const ContactPair& p, Collider& self, Collider& other,
                                   bool selfIsA) {
  SceneObject* targets[2] = {&self.object(), nullptr};
  // Behaviours on the body's object hear about its child colliders too. When the collider sits on
  // that very object the second target stays null, so no one is told twice.
  if (self.owner_ && &self.owner_->object() != &self.object()) targets[1] = &self.owner_->object();
  Collision info;
  if (!p.trigger) {
    info.collider = &other;
    info.object = &other.object();
    info.tag = other.object().tag();
    info.body = other.owner_;
    info.point = p.point;
    info.normal = selfIsA ? p.normalTowardsA : -p.normalTowardsA;
    info.relativeSpeed = p.speed;
  }
  for (SceneObject* o : targets) {
    if (!o || o->pendingDestroy()) continue;
    // Collected first because a handler may add or remove components while the calls go out. Each
    // one is checked again just before its call, as an earlier handler may have disabled or
    // destroyed it.
    std::vector<Ref<Behaviour>> receivers;
    for (auto& comp : o->components())
      if (auto* b = dynamic_cast<Behaviour*>(comp.get())) receivers.emplace_back(b);
    for (auto& r : receivers) {
      Behaviour* b = r.get();
      if (!b || !b->isActiveAndEnabled() || b->destroyed()) continue;
      if (p.trigger) {
        if (e == ContactEvent::Enter) guarded(*b, "onTriggerEnter", [&] { b->onTriggerEnter(other); });
        else if (e == ContactEvent::Stay) guarded(*b, "onTriggerStay", [&] { b->onTriggerStay(other); });
        else guarded(*b, "onTriggerExit", [&] { b->onTriggerExit(other); });
      } else {
        if (e == ContactEvent::Enter) guarded(*b, "onCollisionBegin", [&] { b->onCollisionBegin(info); });
        else if (e == ContactEvent::Exit) guarded(*b, "onCollisionEnd", [&] { b->onCollisionEnd(info); });
      }
    }
  }
}

// ---- Rays --------------------------------------------------------------------------

namespace {
// Keeps the nearest accepted hit and the collider it belongs to. The world and filter are held by
// reference, so both must outlive the ray test.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& a, const btVector3& b, const PhysicsWorld& w, const RaycastFilter& f, bool triggers)
      : ClosestRayResultCallback(a, b), world(w), filter(f), hitTriggers(triggers) {
    m_collisionFilterGroup = kRay;
    // The default caster is loose on large boxes (ground slabs); this one is exact.
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  const PhysicsWorld& world;
  const RaycastFilter& filter;
  bool hitTriggers;
  Collider* hitCollider = nullptr;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    // placeCollider sets this flag on triggers, so it tells them apart from solid colliders here.
    if (!hitTriggers && (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
    return obj->getUserPointer() != nullptr;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet puts the child's index in this field. The exact tests pass no
    // shape info, which gives -1.
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = world.colliderOf(r.m_collisionObject, index);
    // Returning the unchanged fraction drops the hit without shortening the ray, so things behind
    // a filtered collider can still be found.
    if (!c || (filter && !filter(*c))) return m_closestHitFraction;
    hitCollider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};

// Exact ray against a box in its own space (slabs): Bullet's convex casts
// drift by centimetres, then miss outright, hundreds of metres from the
// centre of a large ground slab.
bool rayBox(const btVector3& a, const btVector3& b, const btVector3& half, btScalar& fraction, btVector3& normal) {
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar side = 0;
  for (int i = 0; i < 3; ++i) {
    btScalar d = b[i] - a[i];
    if (std::fabs(d) < 1e-9f) {
      // Running parallel to these faces, the ray either stays between them or misses the box
      // altogether.
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - a[i]) / d, t1 = (half[i] - a[i]) / d;
    btScalar s = -1;
    if (t0 > t1) {
      std::swap(t0, t1);
      // After the swap the ray enters through the positive face, so the normal points along +axis,
      // back towards the start.
      s = 1;
    }
    if (t0 > enter) {
      enter = t0;
      axis = i;
      side = s;
    }
    leave = std::min(leave, t1);
    // It has left one pair of faces before entering another, or the box lies behind the start.
    if (enter > leave) return false;
  }
  if (axis < 0) return false;  // starts inside: not a hit, as Bullet's rays
  fraction = enter;
  normal = btVector3(0, 0, 0);
  normal[axis] = side;
  return true;
}

// Nearest crossing of a segment with the triangles it is handed, in double
// precision: Bullet's triangle caster drifts by centimetres on large ground
// meshes, which wheels resting on the ground feel as a jitter.
struct ExactTriangles : btTriangleCallback {
  ExactTriangles(const btVector3& a, const btVector3& b) : from(a), to(b) {}
  btVector3 from, to;
  // Fractions run from 0 to 1, so 2 stands for no hit yet.
  double best = 2;
  btVector3 normal{0, 1, 0};

  // Solves for the fraction t along the segment and the position u, v within the triangle. A
  // segment from y = 1 to y = -1 through a triangle lying at y = 0 gives t = 0.5.
  void processTriangle(btVector3* tri, int, int) override {
    double o[3], d[3], e1[3], e2[3], p[3], q[3], s[3];
    for (int i = 0; i < 3; ++i) {
      o[i] = from[i];
      d[i] = double(to[i]) - from[i];
      e1[i] = double(tri[1][i]) - tri[0][i];
      e2[i] = double(tri[2][i]) - tri[0][i];
      s[i] = o[i] - tri[0][i];
    }
    auto cross = [](const double* x, const double* y, double* out) {
      out[0] = x[1] * y[2] - x[2] * y[1];
      out[1] = x[2] * y[0] - x[0] * y[2];
      out[2] = x[0] * y[1] - x[1] * y[0];
    };
    auto dotd = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    cross(d, e2, p);
    double det = dotd(e1, p);
    if (std::fabs(det) < 1e-14) return;  // parallel to the triangle
    double inv = 1 / det;
    double u = dotd(s, p) * inv;
    // The small tolerance lets both neighbours accept a ray on their shared edge, so it does not
    // slip through between them.
    if (u < -1e-9 || u > 1 + 1e-9) return;
    cross(s, e1, q);
    double v = dotd(d, q) * inv;
    if (v < -1e-9 || u + v > 1 + 1e-9) return;
    double t = dotd(e2, q) * inv;
    if (t < 0 || t > 1 || t >= best) return;
    best = t;
    double n[3];
    cross(e1, e2, n);
    if (dotd(n, d) > 0) n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];  // faces where the ray came from
    double len = std::sqrt(dotd(n, n));
    normal = btVector3(btScalar(n[0] / len), btScalar(n[1] / len), btScalar(n[2] / len));
  }
};

// Walks the broadphase like Bullet's own ray test, but meets plain boxes,
// heightfields and static triangle meshes exactly; every other shape goes
// through Bullet's narrow phase.
struct ExactRay : btBroadphaseRayCallback {
  ExactRay(const btVector3& a, const btVector3& b, RayCallback& r) : from(a), to(b), result(r) {
    btVector3 dir = (b - a).normalized();
    for (int i = 0; i < 3; ++i) {
      // The broadphase uses these inverses to test bounding boxes; a very large number stands in
      // for dividing by zero. The two ends must differ, which raycast makes sure of.
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    // The length of the segment, beyond which the broadphase need not look.
    m_lambda_max = dir.dot(b - a);
  }
  btVector3 from, to;
  RayCallback& result;

  bool process(const btBroadphaseProxy* proxy) override {
    // A hit at the very start cannot be bettered.
    if (result.m_closestHitFraction == 0) return false;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!result.needsCollision(obj->getBroadphaseHandle())) return true;
    const btCollisionShape* shape = obj->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btTransform& pose = obj->getWorldTransform();
      btTransform inv = pose.inverse();
      btScalar fraction;
      btVector3 n;
      auto* box = static_cast<const btBoxShape*>(shape);
      // Moving both ends into the box's space keeps lengths, so the fraction holds for the world
      // ray as well. It is compared first because the callback expects hits nearer than its
      // current one.
      if (rayBox(inv * from, inv * to, box->getHalfExtentsWithMargin(), fraction, n) &&
          fraction < result.m_closestHitFraction) {
        btCollisionWorld::LocalRayResult r(obj, nullptr, pose.getBasis() * n, fraction);
        result.addSingleResult(r, true);
      }
      return true;
    }
    int type = shape->getShapeType();
    if (type == TERRAIN_SHAPE_PROXYTYPE || type == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
      const btTransform& pose = obj->getWorldTransform();
      btTransform inv = pose.inverse();
      btVector3 a = inv * from, b = inv * to;
      ExactTriangles tris(a, b);
      if (type == TERRAIN_SHAPE_PROXYTYPE)
        static_cast<const btHeightfieldTerrainShape*>(shape)->performRaycast(&tris, a, b);
      else
        const_cast<btBvhTriangleMeshShape*>(static_cast<const btBvhTriangleMeshShape*>(shape))
            ->performRaycast(&tris, a, b);
      if (tris.best <= 1 && tris.best < result.m_closestHitFraction) {
        btCollisionWorld::LocalRayResult r(obj, nullptr, pose.getBasis() * tris.normal, btScalar(tris.best));
        result.addSingleResult(r, true);
      }
      return true;
    }
    btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
    // Other shapes, compounds included, go to Bullet, which calls back into the same result and so
    // competes for the nearest hit.
    btCollisionWorld::rayTestSingle(fromT, toT, obj, shape, obj->getWorldTransform(), result);
    return true;
  }
};
}  // namespace

// Finds the nearest collider along the ray; `hit` is left untouched when the result is false.
// Poses are those of the last sync or step, so a transform moved since then is still met at its
// old place.
bool PhysicsWorld::raycast(Vec3 from, Vec3 direction, float maxDistance, RaycastHit& hit,
                           const RaycastFilter& filter, bool hitTriggers) const {
  Vec3 dir = normalize(direction);
  // A direction of zero length cannot be normalized to length 1, so it is turned away here
  // together with a distance of zero or less.
  if (maxDistance <= 0 || dot(dir, dir) < 0.5f) return false;
  btVector3 a = toBt(from), b = toBt(from + dir * maxDistance);
  RayCallback cb(a, b, *this, filter, hitTriggers);
  ExactRay walk(a, b, cb);
  impl_->world.getBroadphase()->rayTest(a, b, walk);
  if (!cb.hasHit() || !cb.hitCollider) return false;
  hit.point = fromBt(cb.m_hitPointWorld);
  hit.normal = normalize(fromBt(cb.m_hitNormalWorld));
  // The direction has length 1, so a fraction of 0.25 on a ray of 40 means a distance of 10.
  hit.distance = cb.m_closestHitFraction * maxDistance;
  hit.collider = cb.hitCollider;
  hit.body = cb.hitCollider->attachedBody();
  return true;
}

}  // namespace ih
