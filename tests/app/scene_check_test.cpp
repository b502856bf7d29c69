// The level checker on a small two-level scene (tests/app/check_fixtures):
// the fixture passes, and each rule is shown by breaking one thing in it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_setup.hpp"
#include "app/scene_check.hpp"

namespace ih::app {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test edits its own copy of the fixture, so one broken on purpose never reaches the source
// files or another test.
class SceneCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    registerAllClasses();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterised test's name holds a slash, as in
    // "ReportsOneLineNamingFileObjectAndField/GameTimeOneShort". Left in, it would ask for a
    // folder inside a parent that does not exist, which the copy below does not create.
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("ih_check_" + std::to_string(::getpid()) + "_" + name);
    // A run that ended early may have left a folder of the same name, and the copy fails on files
    // that already exist.
    fs::remove_all(dir_);
    fs::copy(IH_CHECK_FIXTURES, dir_, fs::copy_options::recursive);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Replaces the one `from` in `file` (under the fixture's assets) by `to`.
  void edit(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = readAll(dir_ / file);
    size_t at = text.find(from);
    // The text must occur exactly once: with no match nothing would be broken, and with two it
    // would be unclear which place the expected problem is about. A failed assertion returns from
    // this helper before the file is written.
    ASSERT_NE(at, std::string::npos) << from;
    ASSERT_EQ(text.find(from, at + 1), std::string::npos) << "more than one " << from;
    text.replace(at, from.size(), to);
    std::ofstream(dir_ / file) << text;
  }
  CheckResult check() { return checkScene(dir_.string(), "Play"); }

  fs::path dir_;
};

TEST_F(SceneCheck, TheFixturePassesWithBothLevelsCounted) {
  CheckResult r = check();
  EXPECT_THAT(r.problems, ::testing::IsEmpty());
  EXPECT_EQ(r.levels, 2);
  std::FILE* out = std::tmpfile();
  // The empty list names no scene, yet one is still checked, as the printed count shows. The
  // report goes into a temporary stream, which has to be rewound before its line can be read back.
  EXPECT_EQ(runCheck(dir_.string(), {}, out), 0);
  std::rewind(out);
  char line[200] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, out));
  EXPECT_STREQ(line, "checked 1 scenes, 2 levels: no problems\n");
  std::fclose(out);
}

// One edit to the fixture and the problem it must cause. `file`, `from` and `to` go straight to
// edit(), and `name` becomes the end of the test's name.
struct Broken {
  const char* name;
  const char* file;
  const char* from;
  const char* to;
  const char* problem;  // the one line expected
};

class SceneCheckRule : public SceneCheck, public ::testing::WithParamInterface<Broken> {};

// The whole text is compared and exactly one problem is allowed, so a rule that sets off follow-on
// reports fails here too. runCheck is then given the scene by name and must return 1, against 0
// for the unbroken fixture.
TEST_P(SceneCheckRule, ReportsOneLineNamingFileObjectAndField) {
  const Broken& b = GetParam();
  edit(b.file, b.from, b.to);
  CheckResult r = check();
  ASSERT_EQ(r.problems.size(), 1u) << ::testing::PrintToString(r.problems);
  EXPECT_EQ(r.problems[0], b.problem);
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(runCheck(dir_.string(), {"Play"}, out), 1);
  std::fclose(out);
}

constexpr const char* kScene = "scenes/Play.json";
constexpr const char* kPrefab = "prefabs/levels/Level1.json";

// The fixture has two levels, numbered 0 and 1, and its lists run parallel to Levels. Cutting
// GameTime to [60] still serves level 0 and leaves level 1 without an entry, while a third camera
// has no level to belong to. The object reported need not be the one edited: in
// FuelStationInFreeRide only the controller's class changes, but GameControllerFree's tags lack
// "fuelfill", so the untouched Fuel object is named. Each `from` is long enough to match once; the
// camera row, for example, includes the closing bracket to pick the end of its list.
INSTANTIATE_TEST_SUITE_P(
    Rules, SceneCheckRule,
    ::testing::Values(
        Broken{"GameTimeOneShort", kScene, "[60, 90]", "[60]",
               "scenes/Play.json: object \"Game Manager\": field \"gameManager.GameTime\": 1 entries where Levels has "
               "2: level number 1 has none"},
        Broken{"CameraListOneLong", kScene, "\"Levels/Level 1/Complete Camera\"]",
               "\"Levels/Level 1/Complete Camera\", \"Levels/Level 1/Complete Camera\"]",
               "scenes/Play.json: object \"Game Manager\": field \"gameManager.LevelCompleteCameras\": 3 entries where "
               "Levels has 2"},
        Broken{"PlacementInAnotherLevel", kScene, "\"Levels/Level 0/Start Marker\", \"Levels/Level 1/Start Marker\"",
               "\"Levels/Level 0/Start Marker\", \"Levels/Level 0/Start Marker\"",
               "scenes/Play.json: object \"Game Manager\": field \"gameManager.VehiclePosition\": entry 1 "
               "(Levels/Level 0/Start Marker) is in level 0 (Levels/Level 0), not in level 1 (Levels/Level 1)"},
        Broken{"TagWithAWrongCase", kScene, "\"checkpoint\"", "\"Checkpoint\"",
               "scenes/Play.json: object \"Levels/Level 0/Checkpoint 1\": field \"tag\": \"Checkpoint\" is handled by "
               "nothing here (the GameController of its level handles Gate, Lava, lowfuel, fuelfill, Finish, "
               "checkpoint, Hurdle, Last, Player, connect, gunConnector, Done)"},
        Broken{"FuelStationInFreeRide", kPrefab, "\"GameController\"", "\"GameControllerFree\"",
               "prefabs/levels/Level1.json: object \"Levels/Level 1/Fuel\": field \"tag\": \"fuelfill\" is handled by "
               "nothing here (the GameControllerFree of its level handles Gate, checkpoint, Lava, Finish, Hurdle, "
               "Last, Player, connect, gunConnector, Done)"},
        Broken{"RouteIntoAnotherLevel", kScene, "\"route\": \"Levels/Level 0/Route\"",
               "\"route\": \"Levels/Level 1/Start Marker\"",
               "scenes/Play.json: object \"Levels/Level 0/Autopilot\": field \"Autopilot.route\": refers to "
               "Levels/Level 1/Start Marker in level 1 (Levels/Level 1), not in its own level 0 (Levels/Level 0)"},
        Broken{"MissingLevelPrefab", kScene, "levels/Level1", "levels/Level9",
               "scenes/Play.json: object \"Levels/Level 1\": field \"LevelContent.prefab\": no such prefab: "
               "prefabs/levels/Level9.json"},
        Broken{"AutopilotOnAnotherLevelsTruck", kScene, "\"vehicle\": \"Levels/Level 0/Truck\"",
               "\"vehicle\": \"Levels/Level 1/Spare Truck\"",
               "scenes/Play.json: object \"Levels/Level 0/Autopilot\": field \"Autopilot.vehicle\": drives "
               "Levels/Level 1/Spare Truck of level 1 (Levels/Level 1), not a vehicle of its own level 0 "
               "(Levels/Level 0)"},
        Broken{"AutopilotOnATruckOutsideTheLevels", kScene, "\"vehicle\": \"Levels/Level 0/Truck\"",
               "\"vehicle\": \"Parked Truck\"",
               "scenes/Play.json: object \"Levels/Level 0/Autopilot\": field \"Autopilot.vehicle\": drives Parked "
               "Truck outside every level, not a vehicle of its own level 0 (Levels/Level 0)"},
        Broken{"ABadFileInTheLevelPrefab", kPrefab, "\"route\": \"Route\"", "\"Route\": \"Route\"",
               "prefabs/levels/Level1.json: object \"Levels/Level 1/Level 1 content/Autopilot\": field "
               "\"Autopilot.Route\": unknown field (nearest: route, road, markers)"}),
    [](const auto& info) { return std::string(info.param.name); });


// A misspelt scene name has to come back as a problem, since an empty result would read as a pass.
TEST_F(SceneCheck, AnUnknownSceneIsOneLine) {
  CheckResult r = checkScene(dir_.string(), "Nowhere");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0], "scenes/Nowhere.json: no such scene");
}

}  // namespace
}  // namespace ih::app
