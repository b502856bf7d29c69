/*
 * Adds the rigid body, the five collider types and the joint to the registry it is given, so scene
 * files can use them.
 */
#include "platform/physics/physics_classes.hpp"

#include "platform/physics/collider.hpp"
#include "platform/physics/configurable_joint.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih {

void registerPhysicsClasses(ClassRegistry& registry) {
  registry.add<RigidBody>();
  registry.add<BoxCollider>();
  registry.add<SphereCollider>();
  registry.add<CapsuleCollider>();
  registry.add<CylinderCollider>();
  registry.add<MeshCollider>();
  registry.add<ConfigurableJoint>();
}

}  // namespace ih
