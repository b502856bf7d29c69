// Ground surfaces as the tyres feel them: how much of the tyres' grip a
// surface gives, and how hard it is to roll through.
#pragma once

#include <string>

namespace ih {

struct SurfaceFeel {
  float grip = 1;            // share of the tyres' grip on a made road
  float rolling = 0.015f;    // rolling resistance, share of the weight
};

// Unknown names feel like a made road, so a typo never strands a truck.
inline SurfaceFeel surfaceFeel(const std::string& name) {
  if (name == "grass") return {0.72f, 0.035f};
  if (name == "gravel") return {0.85f, 0.025f};
  if (name == "sand") return {0.6f, 0.08f};
  if (name == "mud") return {0.5f, 0.1f};
  return {};
}

}  // namespace ih
