// What the renderer would draw, gathered headless: activity, batching, cameras.
#include "platform/render/frame_scene.hpp"

#include <gtest/gtest.h>

#include "support/demo_scene.hpp"
#include "platform/render/renderer.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

// Builds small scenes in a running Runtime, collects the frame from them and checks the meshes,
// batches, cameras and lights that come out, without a GPU. The helpers add one mesh or camera to
// a scene that starts empty, so the expected counts follow from each test's own objects.
// Collecting reads the live components, so a test can change one and collect again. The last test
// stands apart from the fixture and checks how world points land on the screen.
class FrameSceneTest : public testing::RuntimeTest {
 protected:
  MeshRenderer& mesh(const char* name, SceneObject* parent = nullptr, TexturePattern tex = TexturePattern::None) {
    auto& m = rt.create(name, parent).add<MeshRenderer>();
    m.material.texture = tex;
    return m;
  }
  Camera& camera(const char* name, float depth) {
    auto& c = rt.create(name).add<Camera>();
    c.depth = depth;
    return c;
  }
  void SetUp() override {
    loadNow("Empty", [](Runtime&) {});
  }
};

TEST_F(FrameSceneTest, OnlyEnabledRenderersOnActiveObjectsAreDrawn) {
  SceneObject& truck = rt.create("Truck");
  mesh("Body", &truck);
  MeshRenderer& wheel = mesh("Wheel", &truck);
  MeshRenderer& hidden = mesh("Hidden");
  MeshRenderer& off = mesh("Off");
  hidden.object().setActive(false);
  off.setEnabled(false);
  frames(1);
  // Body and Wheel count; Hidden sits on an inactive object and Off is a disabled component. Truck
  // has no renderer of its own.
  EXPECT_EQ(collectFrameScene(rt).meshCount, 2);

  truck.setActive(false);  // the parent takes its children along
  EXPECT_EQ(collectFrameScene(rt).meshCount, 0);
  truck.setActive(true);
  wheel.object().setActive(false);
  hidden.object().setActive(true);
  off.setEnabled(true);
  // Body, Hidden and Off. Wheel stays out although its parent is active again, because its own
  // object was switched off.
  EXPECT_EQ(collectFrameScene(rt).meshCount, 3);
}

TEST_F(FrameSceneTest, MeshesSharingStateBecomeOneBatchInTextureOrder) {
  for (int i = 0; i < 5; ++i) mesh("Crate").material.color = {0.1f * i, 0, 0, 1};
  mesh("Road", nullptr, TexturePattern::Asphalt);
  mesh("Road2", nullptr, TexturePattern::Asphalt).material.mainTextureOffset = {0, 0.5f};
  mesh("Field", nullptr, TexturePattern::Grass);
  MeshRenderer& ball = mesh("Ball");
  ball.shape = MeshShape::Sphere;

  FrameScene f = collectFrameScene(rt);
  EXPECT_EQ(f.meshCount, 9);
  ASSERT_EQ(f.batches.size(), 5u);  // crates, ball, two road offsets, grass
  // Neighbours may be equal: the crates and the ball both have no texture, and the two roads are
  // both asphalt.
  for (size_t i = 1; i < f.batches.size(); ++i)
    EXPECT_LE(static_cast<int>(f.batches[i - 1].texture), static_cast<int>(f.batches[i].texture));
  const DrawBatch& crates = f.batches[0];
  EXPECT_EQ(crates.mesh.shape, MeshShape::Box);
  ASSERT_EQ(crates.instances.size(), 5u);
  // Instances keep the order in which the crates were made, so index 3 has red 0.1 * 3 = 0.3.
  EXPECT_FLOAT_EQ(crates.instances[3].color.r, 0.3f);  // colours stay per instance
}

TEST_F(FrameSceneTest, TextureOffsetSetAtRunTimeReachesTheNextFrame) {
  MeshRenderer& belt = mesh("Belt", nullptr, TexturePattern::Stripes);
  for (int i = 1; i <= 3; ++i) {
    belt.material.mainTextureOffset = {0, 0.25f * i};
    frames(1);
    FrameScene f = collectFrameScene(rt);
    ASSERT_EQ(f.batches.size(), 1u);
    EXPECT_FLOAT_EQ(f.batches[0].textureOffset.y, 0.25f * i);
  }
}

TEST_F(FrameSceneTest, RenderersSharingAMaterialScrollTogether) {
  MeshRenderer& first = mesh("Road1", nullptr, TexturePattern::Asphalt);
  // Has no texture of its own, so it can only join the asphalt batch through the material it
  // borrows.
  MeshRenderer& second = mesh("Road2");
  mesh("Verge", nullptr, TexturePattern::Asphalt);
  second.materialFrom = &first;
  first.material.mainTextureOffset = {0, 0.3f};
  FrameScene f = collectFrameScene(rt);
  ASSERT_EQ(f.batches.size(), 2u);  // the two roads share one batch; the verge keeps its own offset
  // Both batches have the same texture, so texture order does not say which comes first. The one
  // with two instances is the roads', and 1 - shared is then the verge's.
  size_t shared = f.batches[0].instances.size() == 2 ? 0 : 1;
  EXPECT_EQ(f.batches[shared].instances.size(), 2u);
  EXPECT_FLOAT_EQ(f.batches[shared].textureOffset.y, 0.3f);
  EXPECT_FLOAT_EQ(f.batches[1 - shared].textureOffset.y, 0);

  rt.destroy(first.object());  // the source going away leaves the other with its own material
  frames(1);
  f = collectFrameScene(rt);
  EXPECT_EQ(f.meshCount, 2);
  // Borrowing never overwrote the renderer's own material, which still has the helper's default of
  // no texture.
  EXPECT_EQ(second.drawnMaterial().texture, TexturePattern::None);
}

TEST_F(FrameSceneTest, WorldPlacementComesFromTheHierarchy) {
  SceneObject& truck = rt.create("Truck");
  truck.transform().setLocalPosition({10, 0, 0});
  truck.transform().setLocalEulerAngles({0, 90, 0});
  MeshRenderer& cab = mesh("Cab", &truck);
  cab.object().transform().setLocalPosition({0, 1, 2});  // 2 m ahead of the truck
  // at() throws if nothing was collected, where plain indexing would read past the end.
  Mat4 m = collectFrameScene(rt).batches.at(0).instances.at(0).model;
  Vec3 p = m.transformPoint({0, 0, 0});
  // The cab's local z of 2 becomes world x, so 10 + 2 = 12; its height of 1 is unchanged by the
  // turn.
  EXPECT_NEAR(p.x, 12, 1e-4);  // turned right by 90 degrees: ahead is +X
  EXPECT_NEAR(p.y, 1, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
}

TEST_F(FrameSceneTest, CamerasDrawInDepthOrderAndOnlyWhenShown) {
  Camera& overlay = camera("Overlay", 5);
  Camera& main = camera("Main", -1);
  Camera& cockpit = camera("Cockpit", 0);
  Camera& off = camera("Off", 1);
  off.setEnabled(false);
  Camera& hidden = camera("Hidden", 2);
  hidden.object().setActive(false);
  frames(1);
  FrameScene f = collectFrameScene(rt);
  // Sorted by depth -1, 0, 5, though the overlay was made first. The pointers are compared, so
  // these must be the very same cameras.
  std::vector<Camera*> expected{&main, &cockpit, &overlay};
  EXPECT_EQ(f.cameras, expected);

  hidden.object().setActive(true);  // a level's completion camera shown later
  f = collectFrameScene(rt);
  // Depth 2 puts it between the cockpit at 0 and the overlay at 5.
  expected = {&main, &cockpit, &hidden, &overlay};
  EXPECT_EQ(f.cameras, expected);
}

TEST_F(FrameSceneTest, PointLightsCountOneByOne) {
  SceneObject& bar = rt.create("LampBar");
  auto& red = rt.create("Red", &bar).add<PointLight>();
  auto& blue = rt.create("Blue", &bar).add<PointLight>();
  blue.color = {0, 0, 1, 1};
  blue.intensity = 2;
  frames(1);
  EXPECT_EQ(collectFrameScene(rt).lights.size(), 2u);
  red.setEnabled(false);
  FrameScene f = collectFrameScene(rt);
  ASSERT_EQ(f.lights.size(), 1u);
  // Only blue is left, and 1 * 2 = 2.
  EXPECT_FLOAT_EQ(f.lights[0].color.b, 2);  // colour times intensity
  // Blue itself is still enabled; switching off its parent is enough to drop it.
  bar.setActive(false);
  EXPECT_TRUE(collectFrameScene(rt).lights.empty());
}

TEST_F(FrameSceneTest, HeadlessRendererTouchesNoGpuAndComponentsKeepState) {
  Renderer renderer(rt);
  rt.addSystem(&renderer);
  buildDemoScene(rt, 20);
  MeshRenderer& road = *rt.find("World/Road")->get<MeshRenderer>();
  road.material.mainTextureOffset = {0, 0.75f};
  frames(3);
  renderer.render();  // even called directly, headless draws nothing
  EXPECT_FALSE(renderer.glReady());
  EXPECT_EQ(renderer.lastStats().drawCalls, 0);
  EXPECT_FLOAT_EQ(road.material.mainTextureOffset.y, 0.75f);
  EXPECT_GT(collectFrameScene(rt).meshCount, 20);
  // The runtime outlives this local renderer, so it is taken out while it still exists.
  rt.removeSystem(&renderer);
}

TEST(Projection, CameraSeesAlongItsForwardWithRightAndUpOnScreen) {
  Runtime rt;
  rt.registerScene("S", [](Runtime&, Scene&) { return true; });
  ASSERT_TRUE(rt.loadSceneNow("S"));
  SceneObject& cam = rt.create("Cam");
  cam.add<Camera>();
  cam.transform().setLocalPosition({1, 2, 3});
  cam.transform().setLocalEulerAngles({0, 90, 0});  // looking along +X
  struct Case {
    Vec3 world;
    float x, y;  // expected relation to the centre: -1 less, 0 same, 1 more
  } cases[] = {
      {{11, 2, 3}, 0, 0},   // straight ahead: the centre
      {{11, 2, 0}, 1, 0},   // the camera's right is world -Z when facing +X
      {{11, 5, 3}, 0, -1},  // above: nearer the top (smaller y from the top)
  };
  for (const Case& c : cases) {
    Vec2 p = projectToScreen(cam, c.world, 800, 600);
    // Turns a pixel position into a side of the middle, with half a pixel of slack for rounding:
    // in 800 pixels, 400.3 counts as 0 and 401 as 1.
    auto rel = [](float v, float mid) { return std::abs(v - mid) < 0.5f ? 0.0f : (v > mid ? 1.0f : -1.0f); };
    EXPECT_EQ(rel(p.x, 400), c.x) << c.world.x << "," << c.world.y << "," << c.world.z << " -> " << p.x;
    EXPECT_EQ(rel(p.y, 300), c.y) << c.world.x << "," << c.world.y << "," << c.world.z << " -> " << p.y;
  }
}

}  // namespace
}  // namespace ih
