// A headless runtime stepped with a fixed frame time, for behaviour tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"

namespace ih::testing {

class RuntimeTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60.0;
  Runtime rt;

  void frames(int n, double dt = kDt) {
    for (int i = 0; i < n; ++i) rt.frame(dt);
  }
  // Registers a scene built by `build` and loads it at once.
  void loadNow(const std::string& name, std::function<void(Runtime&)> build) {
    rt.registerScene(name, [build](Runtime& r, Scene&) {
      build(r);
      return true;
    });
    ASSERT_TRUE(rt.loadSceneNow(name));
  }
};

}  // namespace ih::testing
