// Far terrain drawn from its coarser pieces must look as the full terrain
// does: the same hills and colours, a far silhouette off by a pixel here and
// there at most. (That pieces meet without cracks is shown edge for edge in
// ground_test and mesh_gen_test.)
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mechanics/ground.hpp"
#include "platform/core/runtime.hpp"
#include "platform/render/components.hpp"
#include "platform/render/renderer.hpp"
#include "support/offscreen_picture.hpp"

namespace ih {
namespace {

// Hills like a level's, 800 m across, with a flat field, seen from a cab's
// height at their south edge looking north over all of them, drawn off screen with `detailPixels`.
OffscreenShot hillsPicture(float detailPixels, std::string* skip) {
  auto build = [](Runtime& r, Scene&) {
    SceneObject& sky = r.create("Sky");
    sky.add<Environment>();
    SceneObject& sun = r.create("Sun");
    sun.transform().setLocalRotation(Quat::euler(50, 30, 0));
    sun.add<SunLight>().shadows = false;
    SceneObject& t = r.create("Terrain");
    auto& terrain = t.add<Terrain>();
    terrain.size = {800, 800};
    terrain.resolution = 128;
    terrain.hillHeight = 12;
    terrain.hillSize = 90;
    terrain.seed = 3;
    // Flat ground in front of the eye: nothing to move, but its tints must stay.
    terrain.flatAreas = {{0, -300, 70}};
    SceneObject& eye = r.create("Eye");
    eye.transform().setLocalPosition({0, 14, -390});
    eye.transform().setLocalRotation(Quat::euler(4, 0, 0));
    auto& cam = eye.add<Camera>();
    cam.fieldOfView = 58;
    cam.farClip = 900;
    return true;
  };
  return drawOffscreen(640, 360, build, skip,
                       [detailPixels](Runtime&, Renderer& renderer) { renderer.setDetailPixels(detailPixels); });
}

TEST(TerrainPictures, FarPiecesDrawnCoarserLookAsTheFullTerrainDoes) {
  std::string skip;
  OffscreenShot full = hillsPicture(0, &skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  OffscreenShot coarse = hillsPicture(0.5f, &skip);
  ASSERT_EQ(full.rgba.size(), coarse.rgba.size());
  ASSERT_FALSE(full.rgba.empty());
  EXPECT_EQ(full.stats.coarser, 0) << "the reference is drawn in full";
  EXPECT_GT(coarse.stats.coarser, 10) << "the far pieces are drawn coarser";
  // The odd pixel along the far silhouette may flip between hill and sky;
  // about 16 do here. Blurred colours or moved hills would change thousands.
  size_t pixels = full.rgba.size() / 4, off = 0, far = 0;
  for (size_t i = 0; i < pixels; ++i) {
    int most = 0;
    for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(full.rgba[i * 4 + c]) - int(coarse.rgba[i * 4 + c])));
    if (most > 2) ++off;
    if (most > 24) ++far;
  }
  EXPECT_LT(off, pixels / 2000) << off << " of " << pixels << " pixels changed";
  EXPECT_LT(far, pixels / 5000) << far << " of " << pixels << " pixels changed a lot";
}

}  // namespace
}  // namespace ih
