// A behaviour with a frame step that does real transform work, for the
// benchmarks that measure the frame loop.
#pragma once

#include "platform/core/runtime.hpp"

namespace ih::bench {

class Spinner : public ih::Behaviour {
 public:
  IH_COMPONENT(Spinner)
  float angle = 0;
  void onFrame() override {
    angle += 90.0f * ih::frameClock().frameDuration;
    transform().setLocalEulerAngles({0, angle, 0});
  }
};

}  // namespace ih::bench
