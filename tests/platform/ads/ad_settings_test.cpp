// The "ads" section of the build's settings file.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "platform/ads/ad_settings.hpp"
#include "platform/core/log.hpp"
#include "platform/data/build_settings.hpp"

namespace ih::ads {
namespace {

// Checks what readAdSettings makes of an "ads" section. The settings file in the asset directory
// must be read without a log line, giving four well-formed units and values for the other settings
// checked. A hand-written section with wrong values must lose just those values, each named in the
// log. The LogCapture is created before the read in both tests, since it has to be in place when
// the messages are written.
TEST(AdSettingsFile, TheBuildsSectionHasWellFormedUnitsAndEverySetting) {
  BuildSettings build;
  ASSERT_TRUE(loadBuildSettings(IH_DEFAULT_ASSET_DIR, build));
  ASSERT_TRUE(build.section("ads").contains("keyword"));
  LogCapture log;
  AdSettings s;
  readAdSettings(build.section("ads"), s);
  EXPECT_TRUE(log.texts().empty());
  for (const std::string* unit : {&s.bannerUnit, &s.rectangleUnit, &s.interstitialUnit, &s.rewardedUnit})
    EXPECT_TRUE(isWellFormedUnit(*unit)) << *unit;
  EXPECT_FALSE(s.keyword.empty());
  EXPECT_FALSE(s.testDevice.empty());
  EXPECT_GT(s.fillRate, 0.0f);
  EXPECT_FALSE(s.adapters.empty());
}

TEST(AdSettingsFile, WrongTypesAreNamedAndSkippedTheRestIsRead) {
  auto section = nlohmann::json::parse(R"({
    "keyword": 7, "testDevice": "dev", "fillRate": 2, "latency": 0.25,
    "adapters": {"A": true, "B": "yes"}
  })");
  AdSettings s;
  s.keyword = "kept";
  LogCapture log;
  readAdSettings(section, s);
  EXPECT_EQ(s.keyword, "kept");
  EXPECT_EQ(s.testDevice, "dev");
  EXPECT_FLOAT_EQ(s.fillRate, 1.0f);
  EXPECT_FLOAT_EQ(s.latency, 0.25f);
  // A bad entry costs only itself: "B" is dropped and "A" stays.
  EXPECT_EQ(s.adapters, (std::map<std::string, bool>{{"A", true}}));
  // nlohmann::json sorts object keys, so walking the section would report adapters first; the
  // order expected here is the reader's own order of fields.
  EXPECT_THAT(log.texts(), ::testing::ElementsAre("settings.json: field \"ads.keyword\": expected a text",
                                                  "settings.json: field \"ads.fillRate\": expected a number from 0 to 1",
                                                  "settings.json: field \"ads.adapters.B\": expected true or false"));
}

}  // namespace
}  // namespace ih::ads
