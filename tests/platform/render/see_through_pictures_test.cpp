// What is seen through is drawn however many other meshes are left out of
// view or drawn at other levels of detail: the blended pass finds its meshes
// among the frame's draws, not by their place among the batches.
#include <epoxy/gl.h>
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

// A red see-through box in front of the camera on a black backdrop, with
// `behind` opaque boxes of different sizes (each its own batch, sorted
// before it) behind the camera, out of view.
OffscreenShot seeThroughPicture(int behind, std::string* skip) {
  auto build = [behind](Runtime& r, Scene&) {
    SceneObject& eye = r.create("Eye");
    auto& cam = eye.add<Camera>();
    cam.clearFlags = CameraClear::SolidColor;
    cam.backgroundColor = {0, 0, 0, 1};
    SceneObject& glass = r.create("Glass");
    glass.transform().setLocalPosition({0, 0, 5});
    auto& g = glass.add<MeshRenderer>();
    g.size = {4, 4, 0.2f};
    g.material.color = {1, 0, 0, 0.5f};
    g.material.unlit = true;
    for (int i = 0; i < behind; ++i) {
      SceneObject& b = r.create("Behind");
      b.transform().setLocalPosition({0, 0, -10.0f - i});
      b.add<MeshRenderer>().size = {1, 1 + 0.1f * i, 1};
    }
    return true;
  };
  return drawOffscreen(160, 90, build, skip);
}

TEST(SeeThroughPictures, TheBlendedBoxShowsWhateverIsCulledBesideIt) {
  for (int behind : {0, 1, 6}) {
    SCOPED_TRACE(testing::Message() << behind << " boxes out of view");
    std::string skip;
    OffscreenShot shot = seeThroughPicture(behind, &skip);
    const std::vector<uint8_t>& rgba = shot.rgba;
    const RenderStats& stats = shot.stats;
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_EQ(rgba.size(), 160u * 90 * 4);
    EXPECT_EQ(stats.culled, behind);
    const uint8_t* mid = &rgba[(45 * 160 + 80) * 4];
    EXPECT_NEAR(mid[0], 128, 3) << "half the box's red over black";
    EXPECT_LE(mid[1], 2);
    EXPECT_LE(mid[2], 2);
  }
}

}  // namespace
}  // namespace ih
