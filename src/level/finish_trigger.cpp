/*
 * Counts StayTime down while the player is inside the trigger, then asks the gameManager found at
 * start to complete the level.
 */
#include "level/finish_trigger.hpp"

#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih {

bool isPlayer(const Collider& c) {
  if (c.object().compareTag("Player")) return true;
  RigidBody* body = c.attachedBody();
  return body && body->object().compareTag("Player");
}

void FinishTrigger::onStart() {
  if (SceneObject* o = runtime().find("Game Manager")) manager = o->get<gameManager>();
}

void FinishTrigger::onTriggerStay(Collider& other) {
  if (!isPlayer(other) || asked_) return;
  StayTime -= frameClock().fixedDuration;
  if (manager && StayTime < 0) {
    asked_ = true;
    manager->LevelCompleted();
  }
}

void FinishTrigger::onTriggerExit(Collider& other) {
  if (!isPlayer(other)) return;
  // Leaving adds two seconds to what remains rather than restoring the full time: 1.5 becomes 3.5.
  StayTime += 2;
}

}  // namespace ih
