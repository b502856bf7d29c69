// A camera that a later one paints over entirely is not drawn at all: the
// picture is the later camera's alone, at its cost alone, shadows included
// (they follow the cameras that show). One the later camera leaves a part
// of (a smaller viewport, a clear that keeps colour) still shows there.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/render/components.hpp"
#include "platform/render/renderer.hpp"
#include "support/offscreen_picture.hpp"

namespace ih {
namespace {

constexpr int kW = 160, kH = 90;

struct Upper {
  bool present = true;  // false: the lower camera alone
  CameraClear clear = CameraClear::Sky;
  Vec2 origin{0, 0}, size{1, 1};
};

// A lower camera (depth -10) facing a red wall that fills its view, and an
// upper one (depth 0) 200 m off, facing a small green box in the sun that
// casts its shadow on the ground: the shadows follow the camera that shows.
OffscreenShot twoCameras(bool lower, Upper upper, std::string* skip) {
  auto build = [lower, upper](Runtime& r, Scene&) {
    auto box = [&r](const char* name, Vec3 at, Vec3 size, Color c, bool unlit = true) -> MeshRenderer& {
      SceneObject& o = r.create(name);
      o.transform().setLocalPosition(at);
      auto& m = o.add<MeshRenderer>();
      m.size = size;
      m.material.color = c;
      m.material.unlit = unlit;
      return m;
    };
    SceneObject& sun = r.create("Sun");
    sun.transform().setLocalEulerAngles({50, -35, 0});
    sun.add<SunLight>();
    if (lower) {
      auto& cam = r.create("Lower").add<Camera>();
      cam.depth = -10;
      box("Wall", {0, 0, 5}, {40, 40, 1}, {1, 0, 0, 1});
    }
    if (upper.present) {
      SceneObject& eye = r.create("Upper");
      eye.transform().setLocalPosition({200, 0, 0});
      auto& cam = eye.add<Camera>();
      cam.clearFlags = upper.clear;
      cam.backgroundColor = {0, 0, 1, 1};
      cam.viewportOrigin = upper.origin;
      cam.viewportSize = upper.size;
      box("Box", {200, 0, 5}, {1, 1, 1}, {0, 1, 0, 1}, false);
      box("Ground", {200, -0.5f, 5}, {20, 0, 20}, {0.8f, 0.8f, 0.8f, 1}, false).shape = MeshShape::Plane;
    }
    return true;
  };
  return drawOffscreen(kW, kH, build, skip);
}

int redPixels(const std::vector<uint8_t>& rgba) {
  int n = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += rgba[i] > 200 && rgba[i + 1] < 40 && rgba[i + 2] < 40;
  return n;
}

TEST(CameraPictures, ACameraPaintedOverEntirelyIsLeftOutAndOneShowingThroughIsDrawn) {
  struct Case {
    const char* what;
    Upper upper;
    bool lowerShows;
  } cases[] = {
      {"sky over the whole screen", {true, CameraClear::Sky}, false},
      {"a colour over the whole screen", {true, CameraClear::SolidColor}, false},
      {"only depth cleared", {true, CameraClear::DepthOnly}, true},
      {"nothing cleared", {true, CameraClear::Nothing}, true},
      {"sky over the right half", {true, CameraClear::Sky, {0.5f, 0}, {0.5f, 1}}, true},
      {"sky over all but the top row", {true, CameraClear::Sky, {0, 0}, {1, 0.99f}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string skip;
    OffscreenShot both = twoCameras(true, c.upper, &skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    OffscreenShot alone = twoCameras(false, c.upper, &skip);
    ASSERT_EQ(both.rgba.size(), static_cast<size_t>(kW * kH * 4));
    ASSERT_EQ(alone.rgba.size(), both.rgba.size());
    if (c.lowerShows) {
      EXPECT_GT(redPixels(both.rgba), 0) << "the lower camera's wall is not seen where the upper leaves it";
      EXPECT_GT(both.stats.drawCalls, alone.stats.drawCalls);
    } else {
      EXPECT_EQ(redPixels(both.rgba), 0);
      EXPECT_TRUE(both.rgba == alone.rgba) << "the picture is not the upper camera's alone";
      EXPECT_EQ(both.stats.drawCalls, alone.stats.drawCalls) << "the hidden camera was drawn";
    }
  }
}

TEST(CameraPictures, AStandByCameraUnderASmallerOneStillFillsTheRest) {
  std::string skip;
  // The lower camera alone, then under an upper one in the left half.
  OffscreenShot lower = twoCameras(true, {false}, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  OffscreenShot both = twoCameras(true, {true, CameraClear::Sky, {0, 0}, {0.5f, 1}}, &skip);
  ASSERT_EQ(lower.rgba.size(), static_cast<size_t>(kW * kH * 4));
  EXPECT_EQ(redPixels(lower.rgba), kW * kH);
  EXPECT_EQ(redPixels(both.rgba), kW * kH / 2) << "the right half is the lower camera's";
}

}  // namespace
}  // namespace ih
