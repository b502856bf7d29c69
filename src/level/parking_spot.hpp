// ParkingSpot: the zone of a parking bay that runs the level manager's
// parking countdown.
//
// While the player's vehicle is in the zone (its body's origin within the
// zone's box) and nearly stopped, the manager's ParkingTimeCounter() is
// called once a frame; a vehicle rolling through never parks. Leaving the
// zone calls ParkingTimeReset(). Once the countdown has completed, or the
// level has an outcome, the spot does nothing more.
#pragma once

#include <vector>

#include "level/game_manager.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/physics/collider.hpp"

namespace ih {

class RigidBody;

class ParkingSpot : public Behaviour {
 public:
  IH_COMPONENT(ParkingSpot)
  Ref<gameManager> manager;
  float stopSpeed = 1;  // m/s: slower than this the vehicle counts as stopped

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  // The player's vehicle is in the bay and slow enough to park.
  bool parked() const;

  template <class D>
  static void describe(D& d) {
    d.field("stopSpeed", &ParkingSpot::stopSpeed);
  }

 private:
  bool finished() const;
  bool centreInside(const RigidBody& body) const;

  // The player's colliders in the zone: a vehicle of several colliders has
  // left only when the last one has.
  std::vector<Ref<Collider>> inside_;
  Ref<RigidBody> body_;
};

}  // namespace ih
