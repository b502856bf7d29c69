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

}  // namespace
}  // namespace ih
