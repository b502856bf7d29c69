// View culling: what a camera can see is kept, what lies wholly outside goes.
#include "platform/render/culling.hpp"

#include <gtest/gtest.h>

#include "platform/render/frame_scene.hpp"

namespace ih {
namespace {

// A camera at the origin looking along +Z, 60 degrees high, 16:9, 0.3 to 100 m.
ViewVolume camera() { return ViewVolume(perspectiveMatrix(60, 16.0f / 9, 0.3f, 100) * viewMatrix({}, Quat::identity())); }

TEST(Culling, SpheresInsideOrTouchingTheViewAreKeptOthersGo) {
  const ViewVolume v = camera();
  struct Case {
    const char* what;
    Vec3 centre;
    float radius;
    bool kept;
  } cases[] = {
      {"straight ahead", {0, 0, 20}, 1, true},
      {"behind", {0, 0, -5}, 1, false},
      {"behind, but big enough to reach in", {0, 0, -5}, 6, true},
      {"beyond the far plane", {0, 0, 103}, 2, false},
      {"straddling the far plane", {0, 0, 101}, 2, true},
      {"far off to the right", {60, 0, 20}, 1, false},
      {"just past the right edge (20.5 m out at 20 m), overlapping it", {21.5f, 0, 20}, 1.5f, true},
      {"past the right edge, clear of it", {24, 0, 20}, 1.5f, false},
      {"above the top edge", {0, 20, 20}, 2, false},
      {"below the bottom edge", {0, -20, 20}, 2, false},
      {"nearer than the near plane", {0, 0, 0.1f}, 0.1f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(v.touches({c.centre, c.radius}), c.kept) << c.what;
}

TEST(Culling, TheSphereFollowsTheModelsPlaceRotationAndLargestScale) {
  Mat4 model = Mat4::trs({10, 2, 30}, Quat::euler({0, 45, 0}), {1, 4, 2});
  BoundingSphere s = boundingSphere(model, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
  EXPECT_NEAR(s.centre.x, 10, 1e-4f);
  EXPECT_NEAR(s.centre.y, 2, 1e-4f);
  EXPECT_NEAR(s.centre.z, 30, 1e-4f);
  EXPECT_NEAR(s.radius, 4 * std::sqrt(0.75f), 1e-4f);  // the unit box's half diagonal, at the largest scale
  // An off-centre box moves the sphere with it.
  BoundingSphere off = boundingSphere(Mat4::trs({}, Quat::identity(), {1, 1, 1}), {0, 0, 0}, {2, 0, 0});
  EXPECT_NEAR(off.centre.x, 1, 1e-5f);
  EXPECT_NEAR(off.radius, 1, 1e-5f);
}

// A 10 m box at the origin; errors of its three coarser drawings, rising.
// 300 pixels a radian: an error of 0.3 m at 100 m spans 0.9 pixels.
TEST(DetailLevel, TheRoughestDrawingWhoseErrorStaysUnderHalfAPixelFromTheNearestView) {
  const std::vector<float> errors = {0.1f, 0.4f, 1.6f};
  const Vec3 lo{-5, -5, -5}, hi{5, 5, 5};
  const Mat4 still = Mat4::trs({}, Quat::identity(), {1, 1, 1});
  auto at = [](Vec3 eye) { return Viewpoint{eye, 300}; };
  struct Case {
    const char* what;
    std::vector<Viewpoint> views;
    Mat4 model;
    int level;
  } cases[] = {
      {"inside the box", {at({0, 0, 0})}, still, 0},
      {"1 m off its face", {at({0, 0, 6})}, still, 0},
      {"100 m off (0.1 m: 0.3 px)", {at({0, 0, 105})}, still, 1},
      {"300 m off (0.4 m: 0.4 px)", {at({0, 0, 305})}, still, 2},
      {"1000 m off (1.6 m: 0.48 px)", {at({0, 0, 1005})}, still, 3},
      {"300 m off along a diagonal, measured to the box's corner", {at({300 / 1.7320508f + 5, 300 / 1.7320508f + 5, 300 / 1.7320508f + 5})}, still, 2},
      {"1000 m off, but the box carried twice as big", {at({0, 0, 1010})}, Mat4::trs({}, Quat::identity(), {2, 2, 2}), 2},
      {"the box moved 1000 m away from a view at the origin", {at({0, 0, 0})}, Mat4::trs({0, 0, 1005}, Quat::identity(), {1, 1, 1}), 3},
      {"a far view and a near one: the near one decides", {at({0, 0, 1005}), at({0, 0, 105})}, still, 1},
      {"a sharper view (more pixels a radian) wants more detail", {Viewpoint{{0, 0, 1005}, 600}}, still, 2},
      {"no view", {}, still, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(detailLevel(errors, c.model, lo, hi, c.views, 0.5f), c.level) << c.what;
  EXPECT_EQ(detailLevel({}, still, lo, hi, {at({0, 0, 1005})}, 0.5f), 0) << "a mesh with one drawing";
  // A level that loses nothing (flat ground) is taken near by, though never from inside.
  EXPECT_EQ(detailLevel({0, 0.4f}, still, lo, hi, {at({0, 0, 6})}, 0.5f), 1);
}

TEST(DetailLevel, AViewpointsScaleIsItsPictureHeightOverItsFieldOfView) {
  // 90 degrees high over 600 pixels: 300 pixels per unit of tangent.
  EXPECT_NEAR(viewpoint({}, 90, 600).pixelsPerRadian, 300, 1e-3f);
  EXPECT_NEAR(viewpoint({}, 60, 360).pixelsPerRadian, 360 / (2 * std::tan(30 * kDeg2Rad)), 1e-3f);
  EXPECT_GT(viewpoint({}, 0, 0).pixelsPerRadian, 0) << "bad numbers stay usable";
}

}  // namespace
}  // namespace ih
