// Runs the frame loop without window, GPU or audio device, at a fixed frame
// time and as fast as the machine allows.
#pragma once

#include <functional>

#include "platform/core/runtime.hpp"

namespace ih::app {

struct RunLimits {
  double fixedDt = 1.0 / 60.0;
  long long frames = -1;  // < 0: no limit
  double seconds = -1;    // < 0: no limit (unscaled frame time)
};

// Runs until a limit is reached, the game asks to quit, or `perFrame` returns false.
// Returns the number of frames run.
long long runHeadless(Runtime& rt, const RunLimits& limits, const std::function<bool()>& perFrame = {});

}  // namespace ih::app
