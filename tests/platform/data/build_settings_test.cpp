/*
 * Checks how settings.json is loaded into BuildSettings, first with the shipped asset folder and
 * then with files written to a temporary one. A good file yields the first scene, the scene
 * aliases and the raw sections for other code; a bad one yields a false result and a single log
 * line.
 */
#include "platform/data/build_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/log.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;

TEST(BuildSettings, TheShippedFileNamesTheFirstScene) {
  BuildSettings s;
  ASSERT_TRUE(loadBuildSettings(IH_DEFAULT_ASSET_DIR, s));
  EXPECT_EQ(s.firstScene, "Boot");
  // No scene of that name: the garage's play button reaches the mode screen.
  EXPECT_EQ(s.sceneAliases.at("LevelSelection"), "ModeSelection");
}

class BuildSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "ih_settings_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens the file.
  void write(const char* text) { std::ofstream(dir + "/settings.json") << text; }
  std::string dir;
};

TEST_F(BuildSettingsFile, OtherSectionsAreKeptForTheirOwners) {
  write(R"({"firstScene": "MainMenu", "ads": {"fillRate": 0.5}, "links": {"store": "x"}})");
  BuildSettings s;
  ASSERT_TRUE(loadBuildSettings(dir, s));
  EXPECT_EQ(s.firstScene, "MainMenu");
  EXPECT_EQ(s.section("ads")["fillRate"].get<double>(), 0.5);
  EXPECT_EQ(s.section("links")["store"].get<std::string>(), "x");
  // A missing section reads as an empty object rather than null, so callers can look up keys
  // without first testing for it.
  EXPECT_TRUE(s.section("absent").is_object());
  EXPECT_TRUE(s.section("absent").empty());
}

TEST_F(BuildSettingsFile, ABadFileGivesOneClearLine) {
  struct Case {
    const char* text;  // nullptr: no file
    const char* line;
  };
  // Each line is the start of the expected message. In the malformed case the brace takes column
  // 1, the quoted key 2 to 13, the colon 14 and the blank 15, so the fault is at column 16.
  const Case cases[] = {
      {nullptr, "settings.json: no such file in "},
      {"{\"firstScene\": }", "settings.json: malformed JSON: parse error at line 1, column 16"},
      {"[\"Boot\"]", "settings.json: expected an object with \"firstScene\""},
      {"{\"ads\": {}}", "settings.json: field \"firstScene\": expected the name of a scene"},
      {"{\"firstScene\": 3}", "settings.json: field \"firstScene\": expected the name of a scene"},
      {"{\"firstScene\": \"\"}", "settings.json: field \"firstScene\": expected the name of a scene"},
      {"{\"firstScene\": \"Boot\", \"ads\": {\"fillRate\": 1e400}}",
       "settings.json: field \"ads.fillRate\": number out of range: 1e400"},
      {"{\"firstScene\": \"A\", \"sceneAliases\": [\"B\"]}",
       "settings.json: field \"sceneAliases\": expected an object of scene names"},
      {"{\"firstScene\": \"A\", \"sceneAliases\": {\"B\": 3}}", "settings.json: field \"sceneAliases\": \"B\" must name a scene"},
      {"{\"firstScene\": \"A\", \"sceneAliases\": {\"B\": \"\"}}", "settings.json: field \"sceneAliases\": \"B\" must name a scene"},
  };
  for (const Case& c : cases) {
    // The folder is shared by the whole loop, so the previous case's file has to go or the nullptr
    // case would find it.
    fs::remove(dir + "/settings.json");
    if (c.text) write(c.text);
    BuildSettings s;
    // A value set beforehand shows that a failed load leaves the caller's settings as they were.
    s.firstScene = "Kept";
    LogCapture log;
    EXPECT_FALSE(loadBuildSettings(dir, s)) << c.line;
    ASSERT_EQ(log.lines().size(), 1u) << c.line;
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // random folder name may follow.
    EXPECT_EQ(log.lines()[0].text.rfind(c.line, 0), 0u) << log.lines()[0].text;
    EXPECT_EQ(s.firstScene, "Kept");
  }
}

}  // namespace
}  // namespace ih
