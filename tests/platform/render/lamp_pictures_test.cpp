// A view no lamp lights is shaded without the lamp loop: the picture must
// be the one the full shading gives when its lamps add nothing, and lamps
// that do light the scene must still show.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/render/components.hpp"
#include "platform/render/renderer.hpp"
#include "support/demo_scene.hpp"
#include "support/offscreen_picture.hpp"

namespace ih {
namespace {

// The demo scene (two trucks with light-bar lamps) drawn off screen through
// the frame loop, after `adjust` has changed its lamps.
std::vector<uint8_t> demoPicture(const std::function<void(PointLight&)>& adjust, std::string* skip) {
  auto build = [](Runtime& r, Scene&) {
    buildDemoScene(r);
    return true;
  };
  auto lamps = [&adjust](Runtime& r, Renderer&) {
    for (PointLight* lamp : r.findAll<PointLight>()) adjust(*lamp);
  };
  return drawOffscreen(480, 270, build, skip, lamps).rgba;
}

int largestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int most = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
  return most;
}

TEST(LampPictures, UnlitByLampsLooksAsLampsThatAddNothingAndLitLampsShow) {
  std::string skip;
  auto noGlow = [](PointLight& l) { l.glowSize = 0; };
  std::vector<uint8_t> lit = demoPicture(noGlow, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  // No lamp at all: the shading without the lamp loop.
  std::vector<uint8_t> none = demoPicture(
      [&](PointLight& l) {
        noGlow(l);
        l.setEnabled(false);
      },
      &skip);
  // Lamps that are there but black: the full shading, adding nothing.
  std::vector<uint8_t> black = demoPicture(
      [&](PointLight& l) {
        noGlow(l);
        l.color = {0, 0, 0, 1};
      },
      &skip);
  ASSERT_EQ(none.size(), black.size());
  ASSERT_FALSE(none.empty());
  EXPECT_LE(largestDifference(none, black), 1);
  EXPECT_GT(largestDifference(lit, none), 20) << "the lamps light the trucks' cabs";
}

}  // namespace
}  // namespace ih
