// What a behaviour is told when one of its colliders begins or ends touching
// another. The fields describe the OTHER side; the normal points from the
// other collider towards this one.
#pragma once

#include <string>

#include "platform/core/math.hpp"

namespace ih {

class Collider;
class RigidBody;
class SceneObject;

struct Collision {
  Collider* collider = nullptr;   // the other collider
  SceneObject* object = nullptr;  // the other collider's object
  std::string tag;                // that object's tag
  RigidBody* body = nullptr;      // the body the other collider belongs to, if any
  Vec3 point{};                   // a contact point, world space
  Vec3 normal{};
  float relativeSpeed = 0;        // closing speed of the two bodies before the step, m/s
};

}  // namespace ih
