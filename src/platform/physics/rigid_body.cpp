/*
 * Passes velocity, force and torque requests on to the Bullet body that the world builds for this
 * component at its next sync. Until then `bt_` is null, so a linear velocity is stored for later,
 * the other setters sync the world first, and reads give the stored velocity or zero. Requests
 * that change motion also wake the body, since Bullet leaves sleeping bodies out of its motion
 * update.
 */
#include "platform/physics/rigid_body.hpp"

#include "platform/physics/bullet_glue.hpp"
#include "platform/physics/physics_world.hpp"

namespace ih {

RigidBody::RigidBody() = default;
RigidBody::~RigidBody() {
  if (world_) world_->bodyDetached(*this);
}

void RigidBody::onActivityChanged() {
  // `world_` may still be null here, so the runtime's world is looked up instead.
  PhysicsWorld* w = world_ ? world_ : PhysicsWorld::of(object().runtime());
  if (w) w->bodyActivityChanged(*this);
}

void RigidBody::onDetach() {
  if (world_) world_->bodyDetached(*this);
}

// Bodies are built at the world's next sync; calls made before that (the
// first physics step of a new body, say) build it now so they are not lost.
static void ensureBuilt(const RigidBody& b, PhysicsWorld* w) {
  if (!b.bullet() && w) w->sync();
}

void RigidBody::freezeAll(bool on) {
  freezePositionX = freezePositionY = freezePositionZ = on;
  freezeRotationX = freezeRotationY = freezeRotationZ = on;
}

Vec3 RigidBody::velocity() const {
  if (!bt_) return hasPendingVelocity_ ? pendingVelocity_ : Vec3{};
  return fromBt(bt_->getLinearVelocity());
}

void RigidBody::setVelocity(Vec3 v) {
  if (!bt_) {
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
    return;
  }
  bt_->setLinearVelocity(toBt(v));
  bt_->activate(true);
}

Vec3 RigidBody::angularVelocity() const { return bt_ ? fromBt(bt_->getAngularVelocity()) * kRad2Deg : Vec3{}; }

void RigidBody::setAngularVelocity(Vec3 dps) {
  ensureBuilt(*this, world_);
  if (!bt_) return;
  // Callers use degrees, Bullet radians: 180 goes in as about 3.14.
  bt_->setAngularVelocity(toBt(dps * kDeg2Rad));
  bt_->activate(true);
}

Vec3 RigidBody::pointVelocity(Vec3 p) const {
  if (!bt_) return {};
  // Despite its name, the Bullet call takes an offset from the centre of mass along world axes.
  // Spin adds to the linear velocity: at 1 rad/s, a point 2 m off the axis gains 2 m/s.
  return fromBt(bt_->getVelocityInLocalPoint(toBt(p) - bt_->getCenterOfMassPosition()));
}

void RigidBody::addForce(Vec3 f, ForceKind kind) {
  ensureBuilt(*this, world_);
  // Tests the field rather than Bullet's flag, so forces are dropped as soon as game code sets
  // `kinematic`, before the next sync applies it.
  if (!bt_ || kinematic) return;
  if (kind == ForceKind::Impulse)
    bt_->applyCentralImpulse(toBt(f));
  else
    bt_->applyCentralForce(toBt(f));
  bt_->activate(true);
}

// The direction is turned into world axes once, at the call; it does not follow later rotation.
void RigidBody::addBodyForce(Vec3 f, ForceKind kind) { addForce(transform().rotation() * f, kind); }

void RigidBody::addForceAtPosition(Vec3 f, Vec3 p, ForceKind kind) {
  ensureBuilt(*this, world_);
  if (!bt_ || kinematic) return;
  btVector3 rel = toBt(p) - bt_->getCenterOfMassPosition();
  if (kind == ForceKind::Impulse)
    bt_->applyImpulse(toBt(f), rel);
  else
    bt_->applyForce(toBt(f), rel);
  bt_->activate(true);
}

void RigidBody::addTorque(Vec3 t, ForceKind kind) {
  ensureBuilt(*this, world_);
  if (!bt_ || kinematic) return;
  if (kind == ForceKind::Impulse)
    bt_->applyTorqueImpulse(toBt(t));
  else
    bt_->applyTorque(toBt(t));
  bt_->activate(true);
}

void RigidBody::addBodyTorque(Vec3 t, ForceKind kind) { addTorque(transform().rotation() * t, kind); }

void RigidBody::teleport(Vec3 position, Quat rotation) {
  transform().setPosition(position);
  transform().setRotation(rotation);
  // Syncing now makes the world take in the new pose at once; with no world yet, only the
  // Transform moves.
  if (world_) world_->sync();
}

void RigidBody::wakeUp() {
  if (bt_) bt_->activate(true);
}

}  // namespace ih
