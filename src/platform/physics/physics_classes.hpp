// Scene-file classes of the physics library:
//   RigidBody          mass, kinematic, useGravity, drag, angularDrag, friction,
//                      bounciness, centerOfMass, freezePositionX/Y/Z,
//                      freezeRotationX/Y/Z, stopOnPlacement
//   BoxCollider        enabled, isTrigger, center, size
//   SphereCollider     enabled, isTrigger, center, radius
//   CapsuleCollider    enabled, isTrigger, center, radius, height, direction (0 X, 1 Y, 2 Z)
//   CylinderCollider   enabled, isTrigger, center, radius, height, direction
//   MeshCollider       enabled, isTrigger, center, vertices, indices,
//                      generator ("road" | "ramp"), path, width, length, angle, subdivisions
//   ConfigurableJoint  connectedBody, anchor, x/y/zMotion and angularX/Y/ZMotion
//                      (Free | Limited | Locked), linearLimit, lowAngularXLimit,
//                      highAngularXLimit, angularYLimit, angularZLimit, collideConnected
#pragma once

#include "platform/data/class_description.hpp"

namespace ih {

void registerPhysicsClasses(ClassRegistry& registry);

}  // namespace ih
