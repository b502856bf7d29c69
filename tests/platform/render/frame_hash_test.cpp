// The frame fingerprint: the same picture gives the same value, anything a
// viewer would see change gives another (an idle screen is not redrawn on it).
#include "platform/render/frame_hash.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

// Builds one small scene holding a camera, a crate, a sun, a lamp and an environment, and compares
// fingerprints of what would be drawn from it. The setup keeps pointers to the components so that
// the test can alter them in place. Each fingerprint comes from a freshly collected scene, so an
// edit counts without running another frame.
class FrameHashTest : public testing::RuntimeTest {
 protected:
  MeshRenderer* crate = nullptr;
  Camera* cam = nullptr;
  SunLight* sun = nullptr;
  PointLight* lamp = nullptr;
  void SetUp() override {
    loadNow("S", [&](Runtime& r) {
      cam = &r.create("Camera").add<Camera>();
      crate = &r.create("Crate").add<MeshRenderer>();
      sun = &r.create("Sun").add<SunLight>();
      lamp = &r.create("Lamp").add<PointLight>();
      r.create("Sky").add<Environment>();
    });
    frames(1);
  }
  uint64_t now(int w = 1280, int h = 720) { return frameSceneHash(collectFrameScene(rt), w, h); }
};

TEST_F(FrameHashTest, StillSceneKeepsItsValueAndEveryVisibleChangeGivesANewOne) {
  const uint64_t still = now();
  frames(3);
  EXPECT_EQ(now(), still);
  const std::vector<std::pair<const char*, std::function<void()>>> changes{
      {"the crate moves", [&] { crate->transform().setLocalPosition({0, 0.01f, 0}); }},
      {"the crate's colour", [&] { crate->material.color = {1, 0, 0, 1}; }},
      {"the crate hides", [&] { crate->object().setActive(false); }},
      {"the camera turns", [&] { cam->transform().setLocalEulerAngles({0, 1, 0}); }},
      {"the camera's background", [&] { cam->backgroundColor = {0, 0, 0, 1}; }},
      {"the sun turns", [&] { sun->transform().setLocalEulerAngles({40, 0, 0}); }},
      {"the lamp moves", [&] { lamp->transform().setLocalPosition({3, 0, 0}); }},
  };
  // The changes pile up, so each value is compared with the one just before it, not with the
  // first. The crate moves and changes colour before it hides, while both can still be seen.
  for (const auto& [what, change] : changes) {
    uint64_t before = now();
    change();
    EXPECT_NE(now(), before) << what;
  }
  EXPECT_NE(now(1280, 720), now(1024, 768)) << "the window's size";
}

}  // namespace
}  // namespace ih
