// A scene that cannot be loaded, or a file it needs, shows the error screen
// naming the file, with Back to where the player was and Quit; it is not a
// boot screen waiting forever.
#include <filesystem>
#include <fstream>

#include "frontend/load_error_screen.hpp"
#include "frontend_fixture.hpp"

namespace ih::testing {
namespace {

namespace fs = std::filesystem;

class LoadErrorTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "ih_assets_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    assets = pattern;
    fs::copy(IH_DEFAULT_ASSET_DIR, assets, fs::copy_options::recursive);
    installSceneFiles(rt, assets);
    showLoadFailuresOnScreen(rt);
  }
  void TearDown() override {
    rt.onSceneLoadFailed({});
    FrontendTest::TearDown();
    std::error_code ec;
    fs::remove_all(assets, ec);
  }
  void breakBackground() {
    std::ofstream(assets + "/prefabs/frontend/Background.json")
        << R"({"name": "Background", "components": [{"class": "Image", "fields": {"color": "blue-ish"}}]})";
  }
  std::string assets;
};

TEST_F(LoadErrorTest, ABrokenPrefabOfTheMainMenuShowsTheErrorScreenAndBackTriesAgain) {
  std::string good;
  {
    std::ifstream in(assets + "/prefabs/frontend/Background.json");
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  breakBackground();
  ASSERT_TRUE(rt.loadSceneNow("Boot"));
  ASSERT_TRUE(runUntilScene(LoadErrorScreen::kScene, 15));
  frames(2);
  auto& message = component<Label>("Canvas/Message");
  EXPECT_EQ(message.text,
            "\"MainMenu\" could not be loaded:\nprefabs/frontend/Background.json: object \"Background\": "
            "field \"Image.color\": wrong type: found a string");
  EXPECT_TRUE(active("Canvas/Back"));
  EXPECT_TRUE(active("Canvas/Quit"));

  // Fixed meanwhile: Back returns to the boot screen, which now reaches the menu.
  std::ofstream(assets + "/prefabs/frontend/Background.json") << good;
  ASSERT_TRUE(click("Canvas/Back"));
  frames(1);
  EXPECT_EQ(rt.activeSceneName(), "Boot");
  EXPECT_TRUE(runUntilScene("MainMenu", 15));
}

TEST_F(LoadErrorTest, QuitEndsTheRun) {
  breakBackground();
  ASSERT_TRUE(rt.loadSceneNow("Boot"));
  ASSERT_TRUE(runUntilScene(LoadErrorScreen::kScene, 15));
  frames(2);
  EXPECT_FALSE(rt.quitRequested());
  ASSERT_TRUE(click("Canvas/Quit"));
  EXPECT_TRUE(rt.quitRequested());
}

}  // namespace
}  // namespace ih::testing
