// The loading screen: shown while the next scene loads, long enough to read.
#include "platform/loader/scene_loader.hpp"

#include <gmock/gmock.h>

#include "platform/core/log.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

class SceneLoaderTest : public testing::RuntimeTest {
 protected:
  SceneLoader* loader = nullptr;
  // The loader sits on an inactive panel, as a loading screen does before it is needed, and "Next"
  // leaves an object behind that proves its builder ran.
  void SetUp() override {
    rt.registerScene("Next", [](Runtime& r, Scene&) {
      r.create("Arrived");
      return true;
    });
    loadNow("Here", [&](Runtime& r) {
      auto& panel = r.create("Loading");
      panel.setActive(false);
      loader = &panel.add<SceneLoader>();
      loader->minimumSeconds = 1.5f;
    });
  }
};

TEST_F(SceneLoaderTest, HoldsTheScreenForItsMinimumTimeThenTheSceneReplacesTheOldOne) {
  loader->load("Next");
  EXPECT_TRUE(rt.find("Loading"));
  std::vector<float> shown;
  int frames = 0;
  // 600 frames are ten seconds at 60 a second; the cap ends the loop if the scene is never
  // replaced.
  while (rt.activeSceneName() == "Here" && frames < 600) {
    rt.frame(kDt);
    ++frames;
    // Asks again after the frame, because the loader belongs to "Here" and must not be read once
    // that scene has been replaced.
    if (rt.activeSceneName() == "Here") shown.push_back(loader->shownProgress());
  }
  EXPECT_EQ(rt.activeSceneName(), "Next");
  EXPECT_NE(rt.find("Arrived"), nullptr);
  // 1.5 s at 60 frames a second, give or take the frame that lets it through.
  EXPECT_GE(frames, 90);
  EXPECT_LE(frames, 93);
  // Progress may pause but not fall, and it has to reach 1 before the switch.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_FLOAT_EQ(shown.back(), 1.0f);
}

TEST_F(SceneLoaderTest, LoadsEvenWhileTheGameIsFrozen) {
  // With game time stopped, the 1.5 second minimum has to run on unscaled time. 120 frames are two
  // seconds.
  rt.time().timeScale = 0;
  loader->load("Next");
  frames(120);
  EXPECT_EQ(rt.activeSceneName(), "Next");
}

TEST_F(SceneLoaderTest, AnUnknownSceneLeavesThePlayerWhereTheyWere) {
  LogCapture log;
  // Shown by hand first, so the later check proves that the failed load hides the panel.
  loader->object().setActive(true);
  loader->load("Nowhere");
  frames(10);
  EXPECT_EQ(rt.activeSceneName(), "Here");
  EXPECT_FALSE(rt.find("Loading"));
  EXPECT_TRUE(log.contains("cannot load scene \"Nowhere\": it does not exist"));
}

TEST_F(SceneLoaderTest, ASecondRequestWhileLoadingIsIgnored) {
  rt.registerScene("Other", [](Runtime& r, Scene&) {
    r.create("Wrong");
    return true;
  });
  loader->load("Next");
  // Five frames are well inside the minimum time, so the second request arrives during the first
  // load.
  frames(5);
  loader->load("Other");
  frames(120);
  EXPECT_EQ(rt.activeSceneName(), "Next");
}

}  // namespace
}  // namespace ih
