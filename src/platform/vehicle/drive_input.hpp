// What a driver asks of a vehicle in one physics step.
#pragma once

namespace ih {

struct DriveInput {
  float throttle = 0;  // 0..1: forward drive (or braking while rolling back)
  float brake = 0;     // 0..1: brake, and reverse once stopped
  float steer = 0;     // -1 full left .. 1 full right
  bool handbrake = false;

  bool any() const { return throttle > 0 || brake > 0 || steer != 0 || handbrake; }
};

}  // namespace ih
