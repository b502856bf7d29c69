// The local analytics SDK: its dependency check, the collection switch and
// the events file.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/analytics/local_analytics.hpp"

namespace ih::analytics {
namespace {

namespace fs = std::filesystem;

class LocalAnalyticsTest : public ::testing::Test {
 protected:
  fs::path folder;
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("ih-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::vector<nlohmann::json> lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(folder / "analytics.jsonl");
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
  }
  DependencyStatus check(LocalAnalytics& sdk, std::thread::id* where = nullptr) {
    DependencyStatus got = DependencyStatus::UnavailableOther;
    sdk.checkAndFixDependencies([&](DependencyStatus s) {
      got = s;
      if (where) *where = std::this_thread::get_id();
    });
    sdk.waitForCheck();
    return got;
  }
};

TEST_F(LocalAnalyticsTest, CheckRunsOnAWorkerThreadAndAnswersByWhetherTheFolderIsWritable) {
  LocalAnalytics sdk(folder.string());
  std::thread::id where;
  EXPECT_EQ(check(sdk, &where), DependencyStatus::Available);
  EXPECT_NE(where, std::this_thread::get_id());

  LocalAnalytics missing((folder / "not-there").string());
  EXPECT_EQ(check(missing), DependencyStatus::UnavailableMissing);
  LocalAnalytics none("");
  EXPECT_EQ(check(none), DependencyStatus::UnavailableMissing);
}

TEST_F(LocalAnalyticsTest, EachEventIsOneJsonLineInOrderWithTimeSessionAndName) {
  LocalAnalytics sdk(folder.string());
  sdk.setCollectionEnabled(true);
  const std::vector<std::string> names{"Game_Start_MainMenu", "level_started_LevelLoaded_GamePlay __0",
                                       "quote \" and \\ and\nnewline"};
  for (auto& n : names) sdk.logEvent(n);
  auto got = lines();
  ASSERT_EQ(got.size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(got[i]["name"], names[i]);
    EXPECT_EQ(got[i]["session"], sdk.session());
    EXPECT_TRUE(got[i]["time"].is_number());
  }
  EXPECT_LE(got[0]["time"].get<double>(), got[2]["time"].get<double>());
}

TEST_F(LocalAnalyticsTest, EventsBeforeCollectionIsOnAreHeldThenWrittenFirst) {
  LocalAnalytics sdk(folder.string());
  sdk.logEvent("early");
  EXPECT_TRUE(lines().empty());
  sdk.setCollectionEnabled(true);
  sdk.logEvent("later");
  auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["name"], "early");
  EXPECT_EQ(got[1]["name"], "later");
}

TEST_F(LocalAnalyticsTest, ASecondRunAppendsWithItsOwnSession) {
  std::string first;
  {
    LocalAnalytics a(folder.string());
    a.setCollectionEnabled(true);
    a.logEvent("one");
    first = a.session();
  }
  LocalAnalytics b(folder.string());
  b.setCollectionEnabled(true);
  b.logEvent("two");
  auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0]["session"], first);
  EXPECT_EQ(got[1]["session"], b.session());
  EXPECT_NE(first, b.session());
}

}  // namespace
}  // namespace ih::analytics
