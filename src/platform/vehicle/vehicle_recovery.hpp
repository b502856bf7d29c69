// VehicleRecovery: puts a vehicle that cannot go on back on its wheels.
//
// Contract:
// - Sits on the vehicle's object, beside its VehicleController.
// - Every `sampleEvery` seconds that the vehicle stands upright with all its
//   wheels on a made road (or, on a level without roads, on any ground), the
//   pose is remembered as safe.
// - Lying on its side or roof for `recoverDelay` seconds, or stuck (a pedal
//   held, hardly moving, most wheels off the ground) that long, or pressing
//   R while the player drives, sets it down at the safe pose of at least
//   `settleAge` seconds ago, at rest. Falling below `fallBelow` does so at once.
// - The game loses only the seconds it took; a recovery is logged as
//   "vehicle set back on its wheels".
#pragma once

#include <deque>

#include "platform/core/behaviour.hpp"

namespace ih {

class VehicleController;

class VehicleRecovery : public Behaviour {
 public:
  IH_COMPONENT(VehicleRecovery)
  float recoverDelay = 3;   // seconds on its side, or stuck, before it is set back
  float fallBelow = -25;    // metres: below this the vehicle has left the world
  float sampleEvery = 0.5f;
  float settleAge = 1.5f;   // the pose used is at least this old (not the spot it tipped on)
  float stuckKmh = 2;

  template <class D>
  static void describe(D& d) {
    d.field("recoverDelay", &VehicleRecovery::recoverDelay);
    d.field("fallBelow", &VehicleRecovery::fallBelow);
    d.field("sampleEvery", &VehicleRecovery::sampleEvery);
    d.field("settleAge", &VehicleRecovery::settleAge);
    d.field("stuckKmh", &VehicleRecovery::stuckKmh);
  }

  // Sets the vehicle down at the last safe pose now.
  void recover();
  int recoveries() const { return recoveries_; }
  // Seconds the vehicle has been in trouble (on its side or stuck).
  float troubleTime() const { return trouble_; }

  void onStart() override;
  void onPhysicsStep() override;
  void onFrame() override;

 private:
  struct SafePose {
    Vec3 position;
    Quat rotation;
    double time;
  };
  VehicleController* vehicle() const;
  bool onWheels(const VehicleController& v) const;
  std::deque<SafePose> safe_;
  double lastSample_ = -1e9;
  float trouble_ = 0;
  int recoveries_ = 0;
  Vec3 startPosition_{};
  Quat startRotation_{};
};

}  // namespace ih
