/*
 * Decides each frame whether the player's vehicle counts as parked and, if so, advances the
 * manager's countdown. The trigger callbacks maintain inside_ and body_, parked() reads them, and
 * finished() gates both the count and the reset.
 */
#include "level/parking_spot.hpp"

#include <algorithm>
#include <cmath>

#include "level/finish_trigger.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih {

void ParkingSpot::onStart() {
  if (SceneObject* o = runtime().find("Game Manager")) manager = o->get<gameManager>();
}

// A missing manager counts as finished, which is what lets onFrame() and onTriggerExit() use the
// pointer without a check of their own.
bool ParkingSpot::finished() const {
  return !manager || manager->IsParkingTimeCompleted || manager->outcome() != gameManager::Outcome::None;
}

bool ParkingSpot::centreInside(const RigidBody& body) const {
  const BoxCollider* box = object().get<BoxCollider>();
  if (!box) return true;  // no box to measure against: being in the zone is enough
  // Measured in the zone's own frame, so a turned bay works too: a box 4 wide accepts local x from
  // -2 to 2.
  Vec3 local = object().transform().inverseTransformPoint(body.object().transform().position()) - box->center;
  // Height is left to the zone's own overlap: a body's origin may sit under its wheels.
  return std::abs(local.x) <= box->size.x / 2 && std::abs(local.z) <= box->size.z / 2;
}

bool ParkingSpot::parked() const {
  const RigidBody* body = body_.get();
  if (inside_.empty() || !body) return false;
  return length(body->velocity()) < stopSpeed && centreInside(*body);
}

void ParkingSpot::onFrame() {
  if (finished()) return;
  if (parked()) manager->ParkingTimeCounter();
}

void ParkingSpot::onTriggerEnter(Collider& other) {
  if (!isPlayer(other)) return;
  if (std::find(inside_.begin(), inside_.end(), &other) == inside_.end()) inside_.emplace_back(&other);
  if (RigidBody* b = other.attachedBody()) body_ = b;
}

void ParkingSpot::onTriggerExit(Collider& other) {
  auto it = std::find(inside_.begin(), inside_.end(), &other);
  if (it == inside_.end()) return;
  inside_.erase(it);
  // Colliders destroyed inside the zone leave null entries, which would keep the list from ever
  // becoming empty.
  std::erase_if(inside_, [](const Ref<Collider>& c) { return !c; });
  if (!inside_.empty()) return;
  body_ = nullptr;
  if (!finished()) manager->ParkingTimeReset();
}

}  // namespace ih
