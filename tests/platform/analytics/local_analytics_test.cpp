// The local analytics SDK: its dependency check, the collection switch and
// the events file.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/analytics/local_analytics.hpp"
#include "support/open_files.hpp"

namespace ih::analytics {
namespace {

namespace fs = std::filesystem;

// Runs LocalAnalytics against a real folder on disk and judges it by the analytics.jsonl lines it
// leaves there. Every test starts with an emptied temporary folder; check() drives the dependency
// check to its end, and lines() reads the events back as parsed JSON. The event tests build the
// SDK on the folder, switch collection on, log, and then read the file, mostly while the SDK is
// still alive, so an event has to reach the file without waiting for the destructor.
class LocalAnalyticsTest : public ::testing::Test {
 protected:
  fs::path folder;
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("ih-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The name repeats whenever the seed does, so a run that died before TearDown could leave old
    // lines here that would be counted as new ones.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::vector<nlohmann::json> lines() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(folder / "analytics.jsonl");
    // A file that does not exist gives an empty list, while a broken or half-written line makes
    // parse throw and fails the test.
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
  }
  DependencyStatus check(LocalAnalytics& sdk, std::thread::id* where = nullptr) {
    // Starts from a status no test expects, so a callback that never runs shows up as a failure.
    DependencyStatus got = DependencyStatus::UnavailableOther;
    sdk.checkAndFixDependencies([&](DependencyStatus s) {
      got = s;
      if (where) *where = std::this_thread::get_id();
    });
    // The callback writes to this function's locals by reference, so it must have finished before
    // they are returned.
    sdk.waitForCheck();
    return got;
  }
};

TEST_F(LocalAnalyticsTest, CheckRunsOnAWorkerThreadAndAnswersByWhetherTheFolderIsWritable) {
  LocalAnalytics sdk(folder.string());
  std::thread::id where;
  EXPECT_EQ(check(sdk, &where), DependencyStatus::Available);
  // A default thread id also differs from this one; the status checked above is what proves the
  // callback ran.
  EXPECT_NE(where, std::this_thread::get_id());

  LocalAnalytics missing((folder / "not-there").string());
  EXPECT_EQ(check(missing), DependencyStatus::UnavailableMissing);
  LocalAnalytics none("");
  EXPECT_EQ(check(none), DependencyStatus::UnavailableMissing);
}

TEST_F(LocalAnalyticsTest, EachEventIsOneJsonLineInOrderWithTimeSessionAndName) {
  LocalAnalytics sdk(folder.string());
  sdk.setCollectionEnabled(true);
  // The last name holds a quote, a backslash and a newline: written unescaped, it would break the
  // JSON or split one event over two lines.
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

TEST_F(LocalAnalyticsTest, TheEventFileIsNotInheritedByProgramsTheGameStarts) {
  LocalAnalytics a(folder.string());
  a.setCollectionEnabled(true);
  a.logEvent("one");
  auto open = testing::descriptorsOf((folder / "analytics.jsonl").string());
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0].closeOnExec);
}

TEST_F(LocalAnalyticsTest, TheFileRollsOverAtItsSizeKeepingTheLastFew) {
  auto count = [this](const std::string& name) {
    std::ifstream in(folder / name);
    int n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  };
  const std::string event(80, 'e');  // a line of about 140 bytes
  {
    LocalAnalytics a(folder.string());
    // At about 140 bytes a line, seven lines fit in 1000 bytes, so forty events need more than the
    // four files that are kept.
    a.setRollBytes(1000);
    a.setCollectionEnabled(true);
    for (int i = 0; i < 40; ++i) a.logEvent(event + std::to_string(i));
  }
  // Every file stays under the size; the newest events are in the main file.
  for (const char* name : {"analytics.jsonl", "analytics.1.jsonl", "analytics.2.jsonl", "analytics.3.jsonl"}) {
    ASSERT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_LE(fs::file_size(folder / name), 1000u) << name;
  }
  EXPECT_FALSE(fs::exists(folder / "analytics.4.jsonl"));
  auto last = lines();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back()["name"], event + "39");
  // Nothing was lost between the kept files: they hold the last events in order.
  int kept = count("analytics.jsonl") + count("analytics.1.jsonl") + count("analytics.2.jsonl") +
             count("analytics.3.jsonl");
  std::ifstream oldest(folder / "analytics.3.jsonl");
  std::string first;
  std::getline(oldest, first);
  // If 28 lines were kept, the oldest must be event 40 - 28 = 12; a lost event between the files
  // would shift that number.
  EXPECT_EQ(nlohmann::json::parse(first)["name"], event + std::to_string(40 - kept));

  // A new run starts from the size the file already has.
  LocalAnalytics b(folder.string());
  b.setRollBytes(1000);
  b.setCollectionEnabled(true);
  for (int i = 0; i < 10; ++i) b.logEvent(event);
  EXPECT_LE(fs::file_size(folder / "analytics.jsonl"), 1000u);
}

}  // namespace
}  // namespace ih::analytics
