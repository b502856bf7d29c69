// Live reload on the real scenes and the real frame loop, headless at a fixed
// frame time, on a copy of the shipped assets the test edits: a saved scene
// or level prefab comes back in place, a broken one is refused with its line
// while the running scene stays, and a level prefab broken at Restart says
// what is wrong on the load-error screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/game_setup.hpp"
#include "app/live_reload.hpp"
#include "frontend/load_error_screen.hpp"
#include "level/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/render/components.hpp"
#include "platform/ui/widgets.hpp"
#include "state/saved_keys.hpp"

namespace ih::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using nlohmann::json;

constexpr double kDt = 1.0 / 60.0;
constexpr const char* kLevelPrefab = "prefabs/levels/Career1.json";

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LiveReloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("ih_reload_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::copy(IH_DEFAULT_ASSET_DIR, dir_, fs::copy_options::recursive);
    rt.addSystem(store.get());
    BuildSettings settings;
    ASSERT_TRUE(loadBuildSettings(dir_.string(), settings));
    services = std::make_unique<GameServices>(rt, settings, "", false);
    installSceneFiles(rt, dir_.string());
    rt.setSceneAliases(settings.sceneAliases);
    // What a window run does with a failed scene change.
    showLoadFailuresOnScreen(rt);
    // A Career run of level 1, whose content is its own prefab.
    store->setInt(keys::FirstTimePlay, 1);
    store->setInt(keys::Controlls, 1);
    store->setInt(keys::Modes, kCareer);
    store->setInt(keys::LevelNumber, 1);
  }
  void TearDown() override {
    reload.reset();
    rt.shutdown();
    services.reset();
    rt.removeSystem(store.get());
    fs::remove_all(dir_);
  }

  void frames(double seconds) {
    for (double t = 0; t < seconds; t += kDt) rt.frame(kDt);
  }
  void start(const std::string& scene) {
    ASSERT_TRUE(rt.loadSceneNow(scene));
    reload = std::make_unique<LiveReload>(rt, dir_.string());
    frames(0.1);
    ASSERT_EQ(reload->watchedScene(), scene);
  }
  // Saves `file` (under assets) with one more root object or child: a plain
  // object named `name` at `at`.
  void addObject(const std::string& file, const char* list, const std::string& name, json at) {
    json doc = json::parse(readAll(dir_ / file));
    doc[list].push_back({{"name", name}, {"position", at}});
    std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc) << doc.dump(1);
  }
  void write(const std::string& file, const std::string& text) {
    std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc) << text;
  }
  SceneObject* find(const std::string& path) { return rt.findIncludingInactive(path); }

  fs::path dir_;
  std::unique_ptr<SavedSettings> store = SavedSettings::inMemory();
  Runtime rt;
  std::unique_ptr<GameServices> services;
  std::unique_ptr<LiveReload> reload;
};

// Learning a scene's files reads them all; a scene's first frame (the
// game's first picture) goes on screen without waiting for that, in a run
// and after each scene change.
TEST_F(LiveReloadTest, AScenesFilesAreLearntAfterItsFirstFrame) {
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  reload = std::make_unique<LiveReload>(rt, dir_.string());
  rt.frame(kDt);
  EXPECT_EQ(reload->watchedScene(), "");
  rt.frame(kDt);
  EXPECT_EQ(reload->watchedScene(), "MainMenu");
  ASSERT_TRUE(rt.loadSceneNow("GamePlay"));
  rt.frame(kDt);
  EXPECT_EQ(reload->watchedScene(), "");
  rt.frame(kDt);
  EXPECT_EQ(reload->watchedScene(), "GamePlay");
}

TEST_F(LiveReloadTest, ASavedLevelPrefabComesBackInPlaceWithinASecond) {
  ASSERT_NO_FATAL_FAILURE(start("GamePlay"));
  EXPECT_GT(reload->watchedFiles(), 5u);  // the scene, the level prefabs and the kit pieces they use
  ASSERT_NE(find("Levels/Level 1/Road 0"), nullptr);
  ASSERT_EQ(find("Levels/Level 1/Survey Peg"), nullptr);
  SceneObject* before = find("Game Manager");

  addObject(kLevelPrefab, "children", "Survey Peg", {4, 0, 12});
  frames(1.0);
  SceneObject* peg = find("Levels/Level 1/Survey Peg");
  ASSERT_NE(peg, nullptr) << "not reloaded";
  EXPECT_NEAR(peg->transform().position().z, 12, 1e-3);
  EXPECT_EQ(rt.activeSceneName(), "GamePlay");
  EXPECT_NE(find("Game Manager"), before) << "the scene was not built again";
  EXPECT_TRUE(reload->error().empty());
  ASSERT_NE(gameManager::instance.get(), nullptr);
  EXPECT_EQ(gameManager::instance->CurrentLevel, 1);  // the same level again
}

TEST_F(LiveReloadTest, ASavedSceneComesBackWithItsCamerasWhereTheyWere) {
  ASSERT_NO_FATAL_FAILURE(start("MainMenu"));
  Camera* cam = rt.findFirst<Camera>();
  ASSERT_NE(cam, nullptr);
  const std::string camPath = cam->object().path();
  cam->object().transform().setPosition({3, 14, -9});

  addObject("scenes/MainMenu.json", "objects", "Reload Probe", {0, 0, 0});
  frames(1.0);
  ASSERT_NE(find("Reload Probe"), nullptr) << "not reloaded";
  SceneObject* again = find(camPath);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->get<Camera>(), cam);
  Vec3 p = again->transform().position();
  EXPECT_NEAR(p.x, 3, 1e-3);
  EXPECT_NEAR(p.y, 14, 1e-3);
  EXPECT_NEAR(p.z, -9, 1e-3);
}

// Broken on save in three ways; each time the running scene stays, one line
// says what is wrong (on screen and in the log), and the fixed file reloads.
struct Breakage {
  const char* name;
  const char* file;
  const char* text;
  const char* says;
};
void PrintTo(const Breakage& b, std::ostream* os) { *os << b.name; }

const Breakage kBreakages[] = {
    {"LevelPrefabNotJson", kLevelPrefab, "{\"name\": \"Career 1\", \"children\": [", "prefabs/levels/Career1.json"},
    {"LevelPrefabUnknownClass", kLevelPrefab,
     R"({"name": "Career 1", "children": [{"name": "X", "components": [{"class": "Nope"}]}]})",
     "prefabs/levels/Career1.json: object \"Levels/Level 1/Career 1/X\": field \"components[0].class\": unknown class \"Nope\""},
    {"SceneNotJson", "scenes/GamePlay.json", "{\"objects\": [ {", "scenes/GamePlay.json"},
};

class LiveReloadBroken : public LiveReloadTest, public ::testing::WithParamInterface<Breakage> {};

TEST_P(LiveReloadBroken, IsRefusedWithOneLineAndTheRunningSceneStays) {
  ASSERT_NO_FATAL_FAILURE(start("GamePlay"));
  const std::string good = readAll(dir_ / GetParam().file);
  SceneObject* manager = find("Game Manager");
  SceneObject* road = find("Levels/Level 1/Road 0");
  ASSERT_NE(road, nullptr);

  LogCapture log;
  write(GetParam().file, GetParam().text);
  frames(1.0);
  EXPECT_THAT(reload->error(), HasSubstr(GetParam().says));
  EXPECT_EQ(rt.activeSceneName(), "GamePlay");
  EXPECT_EQ(find("Game Manager"), manager) << "the running scene was replaced";
  EXPECT_EQ(find("Levels/Level 1/Road 0"), road);
  // The loader's own line once (not at every look), and what came of it.
  int errors = 0, refusals = 0;
  for (const LogLine& l : log.lines()) {
    if (l.level == LogLevel::Error) {
      ++errors;
      EXPECT_THAT(l.text, HasSubstr(GetParam().says));
    }
    refusals += l.text.find("live reload of GamePlay refused, the running scene stays") != std::string::npos;
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(refusals, 1);

  // Fixed: it reloads and the refusal is gone.
  write(GetParam().file, good);
  frames(1.0);
  EXPECT_TRUE(reload->error().empty()) << reload->error();
  EXPECT_NE(find("Game Manager"), manager);
  EXPECT_NE(find("Levels/Level 1/Road 0"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, LiveReloadBroken, ::testing::ValuesIn(kBreakages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveReloadTest, ALevelPrefabBrokenAtRestartShowsWhatIsWrongAndComesBackOnceFixed) {
  ASSERT_NO_FATAL_FAILURE(start("GamePlay"));
  const std::string good = readAll(dir_ / kLevelPrefab);
  reload.reset();  // the player's case first: no designer watching
  write(kLevelPrefab, R"({"name": "Career 1", "children": [{"name": "X", "position": "up"}]})");
  gameManager::instance->Restart();
  frames(2.0);
  ASSERT_EQ(rt.activeSceneName(), LoadErrorScreen::kScene) << "the broken level was shown half built";
  LoadErrorScreen* screen = rt.findFirst<LoadErrorScreen>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->message);
  EXPECT_THAT(screen->message->text, HasSubstr("\"GamePlay\" could not be loaded"));
  EXPECT_THAT(screen->message->text, HasSubstr("prefabs/levels/Career1.json: object \"Levels/Level 1/Career 1/X\": field \"position\""));

  // With live reload on, fixing the file brings the level back.
  reload = std::make_unique<LiveReload>(rt, dir_.string());
  frames(0.5);
  EXPECT_EQ(reload->watchedScene(), "GamePlay");
  write(kLevelPrefab, good);
  frames(1.0);
  EXPECT_EQ(rt.activeSceneName(), "GamePlay");
  EXPECT_NE(find("Levels/Level 1/Road 0"), nullptr);
}

}  // namespace
}  // namespace ih::app
