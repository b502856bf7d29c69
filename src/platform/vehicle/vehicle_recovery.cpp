/*
 * Remembers poses where the vehicle stood upright on good ground and sets it back on one of them
 * when it cannot go on. The physics step checks for a fall, then records a pose, then times how
 * long the trouble has lasted, while the frame callback adds the manual key. Each route ends in
 * recover(), which also clears the timer and drops poses that are too recent.
 */
#include "platform/vehicle/vehicle_recovery.hpp"

#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace ih {

namespace {
constexpr size_t kKeptPoses = 32;

// Upright yaw only: a vehicle is set down level, facing where it faced.
Quat levelled(Quat q) {
  Vec3 f = q * Vec3::forward();
  f.y = 0;
  if (length(f) < 1e-3f) f = Vec3::forward();  // standing on its nose
  f = normalize(f);
  // Yaw is measured from +z towards +x, so a heading along +x gives atan2(1, 0), or 90 degrees.
  return Quat::angleAxis(std::atan2(f.x, f.z) * kRad2Deg, Vec3::up());
}
}  // namespace

VehicleController* VehicleRecovery::vehicle() const { return object().get<VehicleController>(); }

void VehicleRecovery::onStart() {
  startPosition_ = transform().position();
  startRotation_ = levelled(transform().rotation());
}

bool VehicleRecovery::onWheels(const VehicleController& v) const {
  int n = v.wheelCount();
  // Without this a vehicle with no wheels would pass the loop below and count as standing.
  if (n == 0) return false;
  for (int i = 0; i < n; ++i)
    if (!v.wheelOnGround(i) || v.wheelSurfaceGrip(i) < 1) return false;
  return transform().up().y > 0.9f;
}

void VehicleRecovery::onPhysicsStep() {
  VehicleController* v = vehicle();
  if (!v) return;
  float dt = frameClock().fixedDuration;
  double now = frameClock().fixedTime;

  if (transform().position().y < fallBelow) {
    recover();
    return;
  }
  if (onWheels(*v) && now - lastSample_ >= sampleEvery) {
    safe_.push_back({transform().position(), levelled(transform().rotation()), now});
    if (safe_.size() > kKeptPoses) safe_.pop_front();
    lastSample_ = now;
  }

  const DriveInput& in = v->lastInput();
  int touching = 0;
  for (int i = 0; i < v->wheelCount(); ++i)
    if (v->wheelOnGround(i)) ++touching;
  bool onItsSide = transform().up().y < 0.5f;
  // With four wheels at most one may touch the ground: 1 * 2 < 4 holds, 2 * 2 < 4 does not.
  bool stuck = (in.throttle > 0 || in.brake > 0) && std::fabs(v->speedKmh()) < stuckKmh && touching * 2 < v->wheelCount();
  // A single step without trouble resets the timer, so only unbroken time counts.
  trouble_ = onItsSide || stuck ? trouble_ + dt : 0;
  if (trouble_ >= recoverDelay) recover();
}

void VehicleRecovery::onFrame() {
  VehicleController* v = vehicle();
  if (v && v->canControl && !v->driven() && object().runtime().input().pressed(Key::R)) recover();
}

void VehicleRecovery::recover() {
  VehicleController* v = vehicle();
  if (!v) return;
  double now = frameClock().fixedTime;
  Vec3 p = startPosition_;
  Quat q = startRotation_;
  // The newest pose old enough to be away from the spot where it went wrong.
  for (auto it = safe_.rbegin(); it != safe_.rend(); ++it)
    if (now - it->time >= settleAge || std::next(it) == safe_.rend()) {
      // At time 10 with poses from 8, 8.5, 9 and 9.5 and a settleAge of 1.5, this takes 8.5. If
      // all are younger it takes the oldest, and with none the start pose stays.
      p = it->position;
      q = it->rotation;
      break;
    }
  // Whatever came after that pose is not safe any more.
  while (!safe_.empty() && safe_.back().time > now - settleAge && safe_.size() > 1) safe_.pop_back();
  v->placeAt(p + Vec3::up() * 0.3f, q);
  trouble_ = 0;
  lastSample_ = now;
  ++recoveries_;
  debugLog("vehicle set back on its wheels");
}

}  // namespace ih
