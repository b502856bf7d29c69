// The inspector's overview: the ground point under a screen pixel agrees with
// where the renderer draws that point, the orbit keeps its target in the
// middle of the picture, the marker line is what a scene file takes, and the
// overview camera lives through scene loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/render/components.hpp"
#include "platform/render/overview.hpp"
#include "support/demo_scene.hpp"

namespace ih {
namespace {

// The picture size goes to both projectToScreen and screenRay. The two must get the same one, or a
// pixel made by the first means another direction to the second.
constexpr int kW = 1280, kH = 720;

// The tolerance holds for each axis on its own, not for the distance between the points. A miss is
// reported with its label and the test goes on.
void expectNear(Vec3 a, Vec3 b, float tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

class OverviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt.registerScene("Empty", [](Runtime&, Scene&) { return true; });
    ASSERT_TRUE(rt.loadSceneNow("Empty"));
  }
  // Each call adds one more object named "Cam" and earlier ones stay in the scene, so tests work
  // through the returned reference and not by name.
  Camera& camera(Vec3 at, Vec3 euler, float fov = 60) {
    SceneObject& o = rt.create("Cam");
    o.transform().setPosition(at);
    o.transform().setEulerAngles(euler);
    Camera& c = o.add<Camera>();
    c.fieldOfView = fov;
    return c;
  }
  Runtime rt;
};

struct View {
  const char* name;
  Vec3 at, euler;
  float fov;
};
// Every view is pitched below the horizon, because the test takes the ground point straight ahead
// without checking that there is one. WideAndLow, 3 up and pitched 15 degrees, still meets the
// ground about 11 units ahead.
const View kViews[] = {
    {"TopDown", {10, 50, 5}, {90, 0, 0}, 60},
    {"Pitched", {0, 12, -20}, {35, 0, 0}, 60},
    {"PitchedAndTurned", {-30, 25, 40}, {50, 135, 0}, 45},
    {"WideAndLow", {5, 3, 5}, {15, -70, 0}, 90},
};

TEST_F(OverviewTest, TheGroundPointUnderAPixelIsWhereTheRendererDrawsIt) {
  for (const View& v : kViews) {
    Camera& cam = camera(v.at, v.euler, v.fov);
    // Points on the ground in front of the camera, drawn where the
    // renderer's matrices put them, are found again from that pixel.
    Vec3 ahead = cam.object().transform().rotation() * Vec3::forward();
    Vec3 side = cam.object().transform().rotation() * Vec3::right();
    Vec3 base = *groundPoint({v.at, ahead});
    for (Vec3 offset : {Vec3{0, 0, 0}, side * 3.0f, side * -2.0f + Vec3{0, 0, 1.5f}}) {
      // The offset's height is dropped so that the point stays on the plane at height 0, the only
      // one groundPoint searches here.
      Vec3 world = base + Vec3{offset.x, 0, offset.z};
      Vec2 px = projectToScreen(cam.object(), world, kW, kH);
      // A point projected outside the picture would make the round trip meaningless, so the test
      // stops at once.
      ASSERT_TRUE(px.x >= 0 && px.x < kW && px.y >= 0 && px.y < kH) << v.name;
      std::optional<Vec3> found = groundPoint(screenRay(cam, px, kW, kH));
      ASSERT_TRUE(found) << v.name;
      // The allowed error is 0.02 up to 10 units away and grows with distance beyond that:
      // TopDown's middle point, 50 units below the camera, may be 0.1 off.
      expectNear(*found, world, 0.02f * std::max(1.0f, distance(v.at, world) / 10), v.name);
    }
  }
}

TEST_F(OverviewTest, APixelOfSkyHasNoGroundPointAndAHigherGroundIsMetSooner) {
  Camera& level = camera({0, 2, 0}, {0, 0, 0});  // looking at the horizon
  // Rows count from the top, so row 10 lies above the horizon at row 360: its ray climbs from
  // height 2 and never comes down to 0.
  EXPECT_FALSE(groundPoint(screenRay(level, {kW / 2.0f, 10}, kW, kH)));
  EXPECT_TRUE(groundPoint(screenRay(level, {kW / 2.0f, kH - 10.0f}, kW, kH)));

  Camera& down = camera({4, 20, -6}, {90, 0, 0});
  expectNear(*groundPoint(screenRay(down, {kW / 2.0f, kH / 2.0f}, kW, kH)), {4, 0, -6}, 1e-3f, "plane 0");
  // The last argument is the height of the plane. Straight down, only y changes with it; x and z
  // stay under the camera.
  expectNear(*groundPoint(screenRay(down, {kW / 2.0f, kH / 2.0f}, kW, kH), 5), {4, 5, -6}, 1e-3f, "plane 5");
  // The top of a top-down view faces +Z (yaw 0).
  EXPECT_GT(groundPoint(screenRay(down, {kW / 2.0f, 0}, kW, kH))->z, -6 + 5);
}

TEST_F(OverviewTest, TheOrbitKeepsItsTargetInTheMiddleOfThePicture) {
  struct Case {
    Vec3 target;
    float yaw, pitch, distance;
  } cases[] = {{{0, 0, 0}, 0, 60, 80}, {{120, 0, -45}, 90, 30, 25}, {{-8, 0, 300}, -135, 89.9f, 400}};
  // All targets lie at height 0, so the middle pixel's ray must meet the default ground plane at
  // the target itself.
  for (const Case& c : cases) {
    OverviewView v;
    v.target = c.target;
    v.yaw = c.yaw;
    v.pitch = c.pitch;
    v.distance = c.distance;
    Camera& cam = camera(v.position(), {});
    cam.object().transform().setRotation(v.rotation());
    expectNear(*groundPoint(screenRay(cam, {kW / 2.0f, kH / 2.0f}, kW, kH)), c.target, 0.05f, "orbit");
    EXPECT_NEAR(distance(v.position(), c.target), c.distance, 1e-2f);
  }
  // Panning "ahead" goes the way the view faces; pitch and distance stay in bounds.
  OverviewView v;
  v.yaw = 90;
  // The first argument moves right and the second ahead. Pans add up on the same view, so the next
  // check still holds the 10 from this one.
  v.pan(0, 10);
  expectNear(v.target, {10, 0, 0}, 1e-4f, "ahead at yaw 90 is +X");
  v.pan(4, 0);
  expectNear(v.target, {10, 0, -4}, 1e-4f, "right at yaw 90 is -Z");
  // The steps are far larger than the range, so each must end exactly on a bound, also when coming
  // from the opposite one.
  v.orbit(0, 500);
  EXPECT_FLOAT_EQ(v.pitch, OverviewView::kMaxPitch);
  v.orbit(0, -500);
  EXPECT_FLOAT_EQ(v.pitch, OverviewView::kMinPitch);
  v.zoom(1000);
  EXPECT_FLOAT_EQ(v.distance, OverviewView::kMinDistance);
  v.zoom(-1000);
  EXPECT_FLOAT_EQ(v.distance, OverviewView::kMaxDistance);
}

TEST(PositionSnippet, IsTheLineASceneFileTakes) {
  struct Case {
    Vec3 p;
    const char* text;
  } cases[] = {
      {{1.25f, 0, -3.5f}, R"("position": [1.25, 0, -3.5])"},
      {{12.345f, 0.004f, -0.004f}, R"("position": [12.35, 0, 0])"},  // two decimals, no -0
      {{-250, 1.1f, 1234.567f}, R"("position": [-250, 1.1, 1234.57])"},
      {{0.1f, -0.05f, 100}, R"("position": [0.1, -0.05, 100])"},
  };
  // Trailing zeros go as well: 1.1 is not padded to 1.10, and -0.004 rounds to a plain 0.
  for (const Case& c : cases) EXPECT_EQ(positionSnippet(c.p), c.text);
}

TEST_F(OverviewTest, TheOverviewCameraStartsOverTheGameViewAndLivesThroughSceneLoads) {
  rt.registerScene("Demo", [](Runtime& r, Scene&) {
    buildDemoScene(r);
    return true;
  });
  rt.registerScene("Other", [](Runtime& r, Scene&) {
    SceneObject& o = r.create("Other Cam");
    o.add<Camera>();
    return true;
  });
  ASSERT_TRUE(rt.loadSceneNow("Demo"));
  Camera* game = rt.findFirst<Camera>();
  ASSERT_NE(game, nullptr);
  // This is the ray through the middle of the game's picture. Its ground point is kept as a value,
  // before the overview is switched on and the scene replaced.
  std::optional<Vec3> looked = groundPoint(
      {game->object().transform().position(), game->object().transform().rotation() * Vec3::forward()});
  ASSERT_TRUE(looked);

  OverviewTool tool;
  tool.setActive(rt, true);
  SceneObject* cam = rt.find("Overview Camera");
  ASSERT_NE(cam, nullptr);
  ASSERT_NE(cam->get<Camera>(), nullptr);
  EXPECT_GT(cam->get<Camera>()->depth, game->depth);  // drawn over the game's view
  expectNear(tool.view().target, *looked, 1e-3f, "starts where the game camera looks");

  ASSERT_TRUE(rt.loadSceneNow("Other"));
  // The same pointer is expected, so the camera has to survive the load and not be made again
  // under its old name.
  EXPECT_EQ(rt.find("Overview Camera"), cam);
  tool.setActive(rt, false);
  EXPECT_EQ(rt.find("Overview Camera"), nullptr);  // off: inactive, the game's view again
  EXPECT_NE(rt.findIncludingInactive("Overview Camera"), nullptr);
}

TEST(OverviewMarkers, ADroppedMarkerIsKeptAndLoggedAsItsSnippet) {
  Runtime rt;
  OverviewTool tool;
  // The capture has to exist before the first marker is dropped, or that line would be missed.
  LogCapture log;
  // The returned text is the bare snippet; the number, counted from 1, appears only in the log
  // line.
  EXPECT_EQ(tool.dropMarker({3, 0, -7.5f}), R"("position": [3, 0, -7.5])");
  tool.dropMarker({1, 2, 3});
  ASSERT_EQ(tool.markers().size(), 2u);
  EXPECT_TRUE(log.contains(R"(marker 1: "position": [3, 0, -7.5])"));
  EXPECT_TRUE(log.contains(R"(marker 2: "position": [1, 2, 3])"));
}

}  // namespace
}  // namespace ih
