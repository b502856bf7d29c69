// Analytics event names, debug lines, the failure guard and start-up.
#include <gmock/gmock.h>

#include <chrono>
#include <thread>

#include "platform/analytics/test_analytics.hpp"
#include "platform/core/log.hpp"
#include "services/custom_analytics.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the exact event names and log lines that CustomAnalytics produces, with a TestAnalytics
// recording what reaches the SDK and a LogCapture recording what is logged. EventNames and
// ThrowingSdk each run one test body over a table of calls, the second with an SDK that throws.
// The QuilloStart tests load a scene holding InitializeQuillo and then, where needed, answer its
// dependency check by hand. A TestAnalytics has to be alive before the call under test, since
// without one the current SDK is null.
struct EventCase {
  const char* name;
  void (*call)(const std::string& level, const std::string& n);
  std::string level, levelNo;
  std::string event;
};

// These wrappers give the four loggers one plain function signature, so that a table row can hold
// any of them in its call pointer.
void started(const std::string& l, const std::string& n) { CustomAnalytics::logLevelStarted(l, n); }
void failed(const std::string& l, const std::string& n) { CustomAnalytics::logLevelFailed(l, n); }
void completed(const std::string& l, const std::string& n) { CustomAnalytics::logLevelCompleted(l, n); }
// A design event takes a name and no level number, so the second argument is dropped and its rows
// leave levelNo empty.
void design(const std::string& l, const std::string&) { CustomAnalytics::logDesignEvent(l); }

class EventNames : public ::testing::TestWithParam<EventCase> {
 protected:
  analytics::TestAnalytics sdk;
};

// Failed, completed and design events turn each space of the text into an underscore, doubled and
// outer ones too. "LevelFailed_ Level Number " becomes "LevelFailed__Level_Number_", and with the
// prefix and "_3" the event is "level_failed_LevelFailed__Level_Number__3". A started event keeps
// its spaces, and a level number such as "4 2" is joined on as it is.
TEST_P(EventNames, AreBuiltExactly) {
  const EventCase& c = GetParam();
  c.call(c.level, c.levelNo);
  // Matching the whole list means that an event sent twice, or not at all, fails as well as a
  // misspelt one.
  EXPECT_THAT(sdk.events(), ElementsAre(c.event));
}

// Every call site of the game, with level number 3 unless the case says otherwise.
INSTANTIATE_TEST_SUITE_P(
    GameEvents, EventNames,
    ::testing::Values(
        EventCase{"MainMenu", design, "Game_Start_MainMenu", "", "Game_Start_MainMenu"},
        EventCase{"Career", design, "Career Mode Selection", "", "Career_Mode_Selection"},
        EventCase{"Checkpoint", design, "Checkpoint Mode Selection", "", "Checkpoint_Mode_Selection"},
        EventCase{"LevelStartKeepsItsSpace", started, "LevelLoaded_GamePlay _", "3",
                  "level_started_LevelLoaded_GamePlay __3"},
        EventCase{"LevelFailed", failed, "LevelFailed_ Level Number ", "3", "level_failed_LevelFailed__Level_Number__3"},
        EventCase{"CompletedCareer", completed, "LevelCompleted_ Level Number from Career", "3",
                  "level_completed_LevelCompleted__Level_Number_from_Career_3"},
        EventCase{"CompletedCheckpoint", completed, "LevelCompleted_ Level Number from Checkpoint", "3",
                  "level_completed_LevelCompleted__Level_Number_from_Checkpoint_3"},
        EventCase{"NegativeLevel", failed, "LevelFailed_ Level Number ", "-1",
                  "level_failed_LevelFailed__Level_Number__-1"},
        EventCase{"FreeRideCompletionReadsItsOwnNumber", completed, "LevelCompleted_ Level Number from Checkpoint", "2",
                  "level_completed_LevelCompleted__Level_Number_from_Checkpoint_2"},
        EventCase{"FreeRideFailureReadsLevelNumber", failed, "LevelFailed_ Level Number ", "7",
                  "level_failed_LevelFailed__Level_Number__7"},
        EventCase{"LeadingTrailingAndDoubledSpaces", design, "  a  b ", "", "__a__b_"},
        EventCase{"CompletedDoubledSpaces", completed, " x  y", "0", "level_completed__x__y_0"},
        EventCase{"StartedKeepsEverySpace", started, " a  b ", "12", "level_started_ a  b _12"},
        EventCase{"LevelNumberIsUsedUnchanged", failed, "L", "4 2", "level_failed_L_4 2"},
        EventCase{"NoSpacesUnchanged", design, "Shop_Open", "", "Shop_Open"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Analytics, LevelStartWritesItsThreeDebugLinesAroundTheEvent) {
  analytics::TestAnalytics sdk;
  LogCapture log;
  CustomAnalytics::logLevelStarted("LevelLoaded_GamePlay _", "3");
  // The debug line differs from the event that is sent: it has a space after "level_started" where
  // the event has an underscore. The first line has no "Analytics: " prefix and two spaces after
  // "level".
  EXPECT_THAT(log.texts(), ElementsAre("level  LevelLoaded_GamePlay _", "Analytics: level_started LevelLoaded_GamePlay __3",
                                       "Analytics: logLevelStarted: LevelLoaded_GamePlay _:3"));
}

TEST(Analytics, FailedCompletedAndDesignWriteOneLineWithTheSentName) {
  analytics::TestAnalytics sdk;
  LogCapture log;
  CustomAnalytics::logLevelFailed("LevelFailed_ Level Number ", "-1");
  CustomAnalytics::logLevelCompleted("LevelCompleted_ Level Number from Career", "3");
  CustomAnalytics::logDesignEvent("Career Mode Selection");
  // The lines carry the name after the spaces were replaced, so the log can be compared directly
  // with the events.
  EXPECT_THAT(log.texts(), ElementsAre("Analytics: level_failed_LevelFailed__Level_Number__-1",
                                       "Analytics: level_completed_LevelCompleted__Level_Number_from_Career_3",
                                       "Analytics: Career_Mode_Selection"));
}

struct ThrowCase {
  const char* name;
  void (*call)();
  // What the function has logged by the time the SDK throws. Only logLevelStarted writes a line
  // that early.
  std::vector<std::string> linesBeforeTheError;
};

class ThrowingSdk : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(ThrowingSdk, GivesOneErrorLineSkipsTheRestAndReturns) {
  analytics::TestAnalytics sdk;
  // Set before the call, so the first event already throws.
  sdk.throwOnLogEvent("service unreachable");
  LogCapture log;
  EXPECT_NO_THROW(GetParam().call());
  // A copy, because the parameter is const and the error line still has to be added. Comparing the
  // full list also proves that the lines after the throw are skipped: "Started" gives "level  L _"
  // and the error, without its two later lines.
  std::vector<std::string> expected = GetParam().linesBeforeTheError;
  expected.push_back("Analytics: Error in Analytics: service unreachable");
  EXPECT_EQ(log.texts(), expected);
  EXPECT_THAT(sdk.events(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryFunction, ThrowingSdk,
    ::testing::Values(ThrowCase{"Started", [] { CustomAnalytics::logLevelStarted("L _", "1"); }, {"level  L _"}},
                      ThrowCase{"Failed", [] { CustomAnalytics::logLevelFailed("L", "1"); }, {}},
                      ThrowCase{"Completed", [] { CustomAnalytics::logLevelCompleted("L", "1"); }, {}},
                      ThrowCase{"Design", [] { CustomAnalytics::logDesignEvent("E"); }, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The error names the missing parameter, "level" or "eventName", and goes through the same handler
// as an SDK exception, so the caller sees no throw and no event is sent.
TEST(Analytics, AMissingArgumentIsCaughtByTheSameGuard) {
  analytics::TestAnalytics sdk;
  LogCapture log;
  CustomAnalytics::logLevelFailed(nullptr, "3");
  CustomAnalytics::logDesignEvent(static_cast<const char*>(nullptr));
  EXPECT_THAT(log.texts(), ElementsAre("Analytics: Error in Analytics: argument is missing: level",
                                       "Analytics: Error in Analytics: argument is missing: eventName"));
  EXPECT_THAT(sdk.events(), IsEmpty());
}

TEST(Analytics, WithoutAnSdkTheLinesAreStillWritten) {
  // Guards the premise: a TestAnalytics still alive from elsewhere would make the rest of the test
  // meaningless.
  ASSERT_EQ(analytics::AnalyticsSdk::current(), nullptr);
  LogCapture log;
  CustomAnalytics::logDesignEvent("Game_Start_MainMenu");
  EXPECT_THAT(log.texts(), ElementsAre("Analytics: Game_Start_MainMenu"));
}

// ---- start-up ------------------------------------------------------------------------

class QuilloStart : public testing::RuntimeTest {
 protected:
  analytics::TestAnalytics sdk;
  void SetUp() override {
    // The check is requested during this load and stays open until a test calls completeCheck. A
    // LogCapture made in a test body starts after it.
    loadNow("Boot", [](Runtime& r) { r.create("Analytics").add<InitializeQuillo>(); });
  }
};

TEST_F(QuilloStart, AsksForTheCheckAndKeepsTheScreenAwakeWithoutWaiting) {
  EXPECT_TRUE(sdk.checkRequested());
  EXPECT_EQ(rt.screen().sleepTimeout, -1);
  // Collection waits for the answer, which this test never gives.
  EXPECT_FALSE(sdk.collecting());
}

TEST_F(QuilloStart, AvailableSwitchesCollectionOnEvenWhenAnsweredOnAnotherThread) {
  LogCapture log;
  std::thread worker([&] { sdk.completeCheck(analytics::DependencyStatus::Available); });
  // Joining first means the answer has been handled in full before the state is read. No frame
  // runs in between, so the switch does not depend on the frame loop.
  worker.join();
  EXPECT_TRUE(sdk.collecting());
  EXPECT_EQ(sdk.defaultAppCalls(), 1);
  EXPECT_THAT(log.texts(), ElementsAre("Quillo is all set to use"));
}

TEST_F(QuilloStart, UnavailableWritesTheErrorLineWithTheStatusNameAndLeavesCollectionOff) {
  LogCapture log;
  sdk.completeCheck(analytics::DependencyStatus::UnavailableReadOnly);
  EXPECT_FALSE(sdk.collecting());
  // Stops the test here when there is no line, as the next checks read element 0.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, "Could not resolve all Quillo dependencies: UnavailableReadOnly");
  CustomAnalytics::logDesignEvent("Game_Start_MainMenu");  // events still go to the SDK
  EXPECT_THAT(sdk.events(), ElementsAre("Game_Start_MainMenu"));
}

}  // namespace
}  // namespace ih
