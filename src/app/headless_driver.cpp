/*
 * Steps the Runtime by a fixed time and counts the frames.
 */
#include "app/headless_driver.hpp"

#include "platform/ads/local_ads.hpp"

namespace ih::app {

long long runHeadless(Runtime& rt, const RunLimits& limits, const std::function<bool()>& perFrame) {
  rt.setHeadless(true);
  long long n = 0;
  double elapsed = 0;
  while (!rt.quitRequested()) {
    if (limits.frames >= 0 && n >= limits.frames) break;
    // The 1e-9 absorbs rounding in the sum: 10 s at 1/60 ends after 600 frames, never 601.
    if (limits.seconds >= 0 && elapsed + 1e-9 >= limits.seconds) break;
    ads::frameOrHold(rt, limits.fixedDt);
    ++n;
    elapsed += limits.fixedDt;
    if (perFrame && !perFrame()) break;
  }
  return n;
}

}  // namespace ih::app
