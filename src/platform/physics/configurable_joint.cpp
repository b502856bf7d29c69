/*
 * Tells the PhysicsWorld when a joint becomes active, inactive, detached or destroyed, and takes
 * the snapshot of its fields that syncJoint compares with the one last applied. The Bullet
 * constraint itself is built and removed by the world.
 */
#include "platform/physics/configurable_joint.hpp"

#include "platform/physics/bullet_glue.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih {

ConfigurableJoint::ConfigurableJoint() = default;
ConfigurableJoint::~ConfigurableJoint() {
  if (world_) world_->jointChanged(*this, false);
}

void ConfigurableJoint::onActivityChanged() {
  PhysicsWorld* w = world_ ? world_ : PhysicsWorld::of(object().runtime());
  if (w) w->jointChanged(*this, object().activeInHierarchy());
}

void ConfigurableJoint::onDetach() {
  if (world_) world_->jointChanged(*this, false);
}

ConfigurableJoint::Settings ConfigurableJoint::current() const {
  Settings s;
  s.own = object().get<RigidBody>();
  if (s.own && !s.own->inWorld()) s.own = nullptr;
  s.other = connectedBody.get();
  // A partner that is out of the world, or is the joint's own body, counts as none, so the joint
  // holds to the world instead.
  if (s.other && (!s.other->inWorld() || s.other == s.own)) s.other = nullptr;
  // rebuildBody raises the generation, so a rebuilt body makes the snapshot differ and the joint
  // links again.
  s.ownGen = s.own ? s.own->generation() : -1;
  s.otherGen = s.other ? s.other->generation() : -1;
  s.m[0] = xMotion;
  s.m[1] = yMotion;
  s.m[2] = zMotion;
  s.m[3] = angularXMotion;
  s.m[4] = angularYMotion;
  s.m[5] = angularZMotion;
  s.lin = linearLimit;
  s.ax0 = lowAngularXLimit;
  s.ax1 = highAngularXLimit;
  s.ay = angularYLimit;
  s.az = angularZLimit;
  s.anchor = anchor;
  s.collide = collideConnected;
  return s;
}

}  // namespace ih
