// The level countdown, the low-time warning, time over, the two outcome
// sequences with the progress rule, and the collision sounds.
#include "level/gameplay_fixture.hpp"

namespace ih::testing {
namespace {

using ::testing::StartsWith;

constexpr const char* kTimer = "Canvas/GameUI/TimerPlate/Timer";

// Tests here poke the running manager, step the frame loop and compare what was shown, played,
// logged or sent. The ad count is relative to a baseline, while analytics events are counted from
// the start, so only ads need playCareer() to have run first.
class OutcomeTest : public GameplayTest {
 protected:
  // Career level 0 running, briefing closed.
  void playCareer() {
    firstRunKeys(kCareer, 0);
    load("GamePlay");
    closeBriefing();
    // Taken last, so an interstitial created while loading or closing the briefing does not count
    // against the outcome under test.
    interstitialsBefore = adCalls("createInterstitial");
  }
  int interstitials() const { return adCalls("createInterstitial") - interstitialsBefore; }
  // Counts events that start with the prefix: rfind with position 0 can only match at the very
  // beginning, so a prefix found further inside an event's name is ignored.
  int outcomeEvents(const std::string& prefix) const {
    int n = 0;
    for (const std::string& e : analytics->events())
      if (e.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  int interstitialsBefore = 0;
};

// Only the last part has its fraction rounded to the nearest whole: 37.6 gives 38, 5.2 gives 05
// and 0.4 gives 00. Two digits are a minimum, not a limit, so 100 minutes prints as three digits
// instead of being cut.
TEST(CountdownText, EachPartHasTwoDigitsAndRoundsItsFraction) {
  struct Case {
    float m, s, h;
    const char* text;
  } cases[] = {{1, 15, 37.6f}, {0, 0, 0}, {2, 29, 99}, {0, 7, 5.2f}, {12, 3, 0.4f}, {100, 59, 98.7f}};
  // Paired with the cases by index, so a new case needs its text at the same position here.
  const char* expected[] = {"01:15:38", "00:00:00", "02:29:99", "00:07:05", "12:03:00", "100:59:99"};
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(gameManager::countdownText(cases[i].m, cases[i].s, cases[i].h), expected[i]) << i;
}

TEST_F(OutcomeTest, TheCountdownWaitsForTheBriefingThenRunsInScaledTime) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  gm().gameTime = 75;
  run(1);
  EXPECT_FLOAT_EQ(gm().gameTime, 75);
  closeBriefing();
  run(0.5);
  // The extra kDt allows for one frame beyond the half second. About 74.48 s are left, which
  // splits into 1 minute and 14 whole seconds for the checks below.
  EXPECT_NEAR(gm().gameTime, 75 - 0.5 - kDt, 0.02);
  EXPECT_FLOAT_EQ(gm().minutes, 1);
  EXPECT_FLOAT_EQ(gm().seconds, 14);
  // Only the minutes and seconds are compared, because the last part does not come from gameTime.
  EXPECT_THAT(text(kTimer), StartsWith("01:14:"));
  // The hundredths counter counts frames on its own and wraps past 99.
  EXPECT_GT(gm().miliseconds, 0);
  float before = gm().miliseconds;
  frames(1);
  // One frame adds 100 * kDt, unless it happens to be the frame on which the counter wraps to 0;
  // either result is right.
  EXPECT_TRUE(gm().miliseconds == 0 || std::abs(gm().miliseconds - before - 100 * kDt) < 0.01);
  run(1);
  EXPECT_LE(gm().miliseconds, 99);
}

// The threshold is 8 s. Starting at 8.2 and running 0.1 s leaves about 8.1, still silent; the
// first crossing plays the sound and sets IsTimeLess. Adding 20 s and then dropping to 3 crosses
// the threshold a second time, and the play count must stay at 1.
TEST_F(OutcomeTest, TheLowTimeWarningSoundsOnceEvenIfTimeIsAdded) {
  playCareer();
  gm().gameTime = 8.2f;
  AudioSource& warning = sound("Low Time");
  run(0.1);
  EXPECT_EQ(warning.playCount(), 0);
  ASSERT_TRUE(runUntil([&] { return gm().gameTime < 8; }, 1));
  frames(1);
  EXPECT_EQ(warning.playCount(), 1);
  EXPECT_TRUE(gm().IsTimeLess);
  gm().gameTime += 20;
  run(0.5);
  gm().gameTime = 3;
  run(0.5);
  EXPECT_EQ(warning.playCount(), 1);
}

// The low-time check does not wait for the briefing, although the countdown does: 5 s is already
// under the threshold, so the sound plays while gameTime stays put.
TEST_F(OutcomeTest, AShortLimitWarnsDuringTheBriefing) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  gm().gameTime = 5;
  frames(2);
  EXPECT_EQ(sound("Low Time").playCount(), 1);
  EXPECT_FLOAT_EQ(gm().gameTime, 5);  // the countdown itself still waits
}

TEST_F(OutcomeTest, TimeOverShowsZerosThenTheFailedPanelTwoSecondsLaterThenFreezes) {
  playCareer();
  gm().gameTime = 0.1f;
  // Cleared here so that the "time-" lines counted below come from this time over alone; exactly
  // one shows that the branch ran on a single frame.
  log.clear();
  ASSERT_TRUE(runUntil([&] { return gm().timeOver; }, 1));
  EXPECT_TRUE(gm().gameOver);
  EXPECT_EQ(text(kTimer), "00:00:00");
  EXPECT_EQ(sound("Time Up").playCount(), 1);
  EXPECT_FALSE(sound("Low Time").isPlaying());
  int timeLines = 0;
  for (const std::string& l : log.texts())
    if (l.rfind("time-", 0) == 0) ++timeLines;
  EXPECT_EQ(timeLines, 1);
  EXPECT_FALSE(active("Canvas/GameUI"));
  EXPECT_FALSE(active("Driving Controls"));
  EXPECT_FALSE(sound("Music").isPlaying());
  EXPECT_FALSE(sound("Music").isPaused());  // stopped, not paused

  // Measured from time over: nothing at 1.9 s, the panel with its sound by 2.05 s, the
  // interstitial and the freeze by 2.4 s. The ad must not come with the panel, hence the check for
  // 0 in between.
  run(1.9);
  EXPECT_FALSE(active("Canvas/ObjectiveFailed"));
  run(0.15);
  EXPECT_TRUE(active("Canvas/ObjectiveFailed"));
  EXPECT_EQ(sound("Level Failed").playCount(), 1);
  EXPECT_EQ(interstitials(), 0);
  EXPECT_EQ(rt.time().timeScale, 1.0);
  run(0.35);
  EXPECT_EQ(interstitials(), 1);
  EXPECT_EQ(rt.time().timeScale, 0.0);
  EXPECT_THAT(analytics->events(), ::testing::Contains("level_failed_LevelFailed__Level_Number__0"));
  // Frozen: the label stays, nothing runs twice.
  run(3);
  EXPECT_EQ(text(kTimer), "00:00:00");
  EXPECT_EQ(sound("Time Up").playCount(), 1);
  EXPECT_EQ(interstitials(), 1);
}

// Measured from the report: no panel at 0.95 s, panel at 1.05 s, still no ad at 1.15 s, ad and
// freeze by 1.4 s. The countdown runs on through the first second and holds once the panel is up.
// Music is paused here, whereas time over stops it.
TEST_F(OutcomeTest, CompletionShowsThePanelAfterOneSecondAndFreezesAfterOnePointThree) {
  playCareer();
  float t0 = gm().gameTime;
  gm().LevelCompleted();
  run(0.95);
  EXPECT_FALSE(gm().isMissionCompleted);
  EXPECT_FALSE(active("Canvas/ObjectiveComplete"));
  EXPECT_LT(gm().gameTime, t0 - 0.9f);  // the countdown kept running
  run(0.1);
  EXPECT_TRUE(gm().isMissionCompleted);
  EXPECT_TRUE(active("Canvas/ObjectiveComplete"));
  EXPECT_FALSE(active("Canvas/GameCompleted"));
  EXPECT_FALSE(active("Canvas/GameUI"));
  EXPECT_FALSE(active("Driving Controls"));
  EXPECT_EQ(sound("Level Complete").playCount(), 1);
  float held = gm().gameTime;
  run(0.1);
  EXPECT_FLOAT_EQ(gm().gameTime, held);
  EXPECT_EQ(interstitials(), 0);
  run(0.25);
  EXPECT_EQ(interstitials(), 1);
  EXPECT_EQ(rt.time().timeScale, 0.0);
  EXPECT_TRUE(log.contains("Mission Completed Manager"));
  EXPECT_TRUE(sound("Music").isPaused());
  EXPECT_THAT(analytics->events(),
              ::testing::Contains("level_completed_LevelCompleted__Level_Number_from_Career_0"));
}

// level and count are the saved values before the completion, after is the expected count. An
// empty lines means that the rule must log nothing, not that the log goes unchecked.
struct ProgressCase {
  const char* name;
  int mode, level, count, after;
  std::vector<std::string> lines;  // logged by the progress rule, in order
};

class ProgressRule : public OutcomeTest, public ::testing::WithParamInterface<ProgressCase> {};

// The count is the number of unlocked levels, numbered from 0, so the highest unlocked one is
// count - 1. Level 2 with count 3 raises it to 4; level 1 with count 4 is an older level, and
// level 3 with count 3 was never unlocked, so both leave it alone.
TEST_P(ProgressRule, RaisesTheCountOnlyForTheHighestUnlockedLevel) {
  const ProgressCase& c = GetParam();
  playCareer();
  // The rule reads the keys when it runs, so the level data of the scene does not matter.
  setInt(keys::Modes, c.mode);
  const char* levelKey = c.mode == kCareer ? keys::LevelNumber : keys::LevelNumberFree;
  const char* countKey = c.mode == kCareer ? keys::LevelCompleted : keys::LevelCompletedFree;
  const char* otherKey = c.mode == kCareer ? keys::LevelCompletedFree : keys::LevelCompleted;
  setInt(levelKey, c.level);
  setInt(countKey, c.count);
  // The other mode's count gets a known value, so that a write to the wrong mode's key shows up
  // below.
  setInt(otherKey, 1);
  log.clear();
  gm().LevelCompleted();
  // Just past the one-second wait before the panel, and short of the freeze.
  run(1.1);
  EXPECT_EQ(getInt(countKey), c.after);
  EXPECT_EQ(getInt(otherKey), 1);
  std::vector<std::string> rule;
  // Keeps only lines with the rule's own beginnings, since the completion logs others too, such as
  // "Mission Completed Manager". The comparison is exact, in wording and order.
  for (const std::string& l : log.texts())
    if (l.rfind("level", 0) == 0 || l.rfind("Level", 0) == 0 || l.rfind("Compelete", 0) == 0) rule.push_back(l);
  EXPECT_EQ(rule, c.lines);
  // The manager's own copy of the count is compared only when the count was raised; the cases that
  // leave it alone make no demand on that member.
  if (c.after != c.count) {
    EXPECT_EQ(c.mode == kCareer ? gm().levelCompelte : gm().levelCompelteFree, c.after);
  }
}

// Free ride logs its first line whether or not the count goes up, so its unchanged cases still
// expect one line where the career ones expect none. The name function labels each case;
// GoogleTest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressRule,
    ::testing::Values(
        ProgressCase{"CareerHighest", kCareer, 2, 3, 4, {"levelCompelte: 4", "Level Number 2 Level Completed 4"}},
        ProgressCase{"CareerFirstLevel", kCareer, 0, 1, 2, {"levelCompelte: 2", "Level Number 0 Level Completed 2"}},
        ProgressCase{"CareerOlder", kCareer, 1, 4, 4, {}},
        ProgressCase{"CareerNeverUnlocked", kCareer, 3, 3, 3, {}},
        ProgressCase{"FreeHighest",
                     kFreeRide,
                     2,
                     3,
                     4,
                     {"Level Number Free 2 Level Completed Free3", "Compelete 4",
                      "Level Number Free2 Level Completed Free4"}},
        ProgressCase{"FreeOlder", kFreeRide, 1, 4, 4, {"Level Number Free 1 Level Completed Free4"}},
        ProgressCase{"FreeNeverUnlocked", kFreeRide, 3, 3, 3, {"Level Number Free 3 Level Completed Free3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two rules hold the count at 4: level 2 is no longer the highest unlocked one (4 - 1 = 3), and
// the load already has its outcome.
TEST_F(OutcomeTest, CompletingTheSameLevelAgainLeavesTheCount) {
  playCareer();
  setInt(keys::LevelNumber, 2);
  setInt(keys::LevelCompleted, 3);
  gm().LevelCompleted();
  run(1.1);
  ASSERT_EQ(getInt(keys::LevelCompleted), 4);
  rt.time().timeScale = 1;
  gm().LevelCompleted();
  run(1.1);
  EXPECT_EQ(getInt(keys::LevelCompleted), 4);
}

struct LastLevelCase {
  const char* name;
  int mode, careerLevel, freeLevel;
  bool lastPanel;
};

class LastLevel : public OutcomeTest, public ::testing::WithParamInterface<LastLevelCase> {};

// The last-level panel comes on top of the complete panel, not in its place. Level 0 is the one
// loaded; the saved keys are changed afterwards, and they decide which panels show.
TEST_P(LastLevel, ShowsTheLastLevelPanelOverTheCompletePanel) {
  const LastLevelCase& c = GetParam();
  playCareer();
  setInt(keys::Modes, c.mode);
  setInt(keys::LevelNumber, c.careerLevel);
  setInt(keys::LevelNumberFree, c.freeLevel);
  gm().LevelCompleted();
  run(1.1);
  EXPECT_TRUE(active("Canvas/ObjectiveComplete"));
  EXPECT_EQ(active("Canvas/GameCompleted"), c.lastPanel);
}

// Some cases put a tempting number in the other mode's key: Career14 has free ride level 6 saved
// and must still not show the last panel. Mode 0 goes by the free ride number.
INSTANTIATE_TEST_SUITE_P(Cases, LastLevel,
                         ::testing::Values(LastLevelCase{"Career15", kCareer, 15, 0, true},
                                           LastLevelCase{"Career14", kCareer, 14, 6, false},
                                           // level 10 is a mission like any other now that 15 is the last
                                           LastLevelCase{"Career10", kCareer, 10, 0, false},
                                           LastLevelCase{"Free6", kFreeRide, 0, 6, true},
                                           LastLevelCase{"Free5", kFreeRide, 10, 5, false},
                                           LastLevelCase{"NoMode6", 0, 0, 6, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutcomeTest, SoundOffSilencesEveryEffectAndTheSequencesStillRun) {
  playCareer();
  setFloat(keys::SoundValue, 0.5f);  // anything but exactly 1.0 is off for effects
  gm().CarDamage();
  gm().gameTime = 7;
  // Long enough for the delayed damage step and for the low-time check at 7 s. The flags and the
  // log line prove that both ran, so the zero play counts further down mean muted, not skipped.
  run(1.6);
  EXPECT_TRUE(gm().IsTimeLess);
  EXPECT_TRUE(gm().IsDamage);
  EXPECT_TRUE(log.contains("damage"));
  gm().gameTime = -1;
  run(2.5);
  EXPECT_TRUE(gm().timeOver);
  EXPECT_TRUE(active("Canvas/ObjectiveFailed"));
  for (const char* s : {"Low Time", "Time Up", "Level Failed", "Damage", "Collision"})
    EXPECT_EQ(sound(s).playCount(), 0) << s;
  // A level's outcome is final, so the completion is a fresh load of the level.
  load("GamePlay");
  // playCareer() is not used for this second load, because it would set up the first-run keys
  // again; the sound setting made above has to stay in force.
  closeBriefing();
  gm().LevelCompleted();
  run(1.1);
  EXPECT_TRUE(active("Canvas/ObjectiveComplete"));
  EXPECT_EQ(sound("Level Complete").playCount(), 0);
}

TEST_F(OutcomeTest, TwoHitsOnTheFirstCrashPlayTwiceAndLaterHitsAreSilent) {
  playCareer();
  gm().CarDamage();
  run(0.5);
  gm().CarDamage();
  EXPECT_EQ(sound("Collision").playCount(), 2);
  EXPECT_EQ(sound("Damage").playCount(), 0);
  run(1.1);
  EXPECT_EQ(sound("Damage").playCount(), 1);
  run(0.5);
  EXPECT_EQ(sound("Damage").playCount(), 2);
  EXPECT_EQ(log.count("damage"), 2);
  gm().CarDamage();
  run(2);
  EXPECT_EQ(sound("Collision").playCount(), 2);
  EXPECT_EQ(sound("Damage").playCount(), 2);
  EXPECT_EQ(log.count("damage"), 2);
}

TEST_F(OutcomeTest, CompletionReportedTwiceCountsOnceWithOneAdAndOneEvent) {
  playCareer();
  // The starting count of 1 matters: completing level 0 raises it to 2, and a second raise would
  // show as 3.
  ASSERT_EQ(getInt(keys::LevelCompleted), 1);
  gm().LevelCompleted();
  // The second report falls inside the first one's one-second wait, before anything has been shown
  // or saved.
  run(0.5);
  gm().LevelCompleted();
  run(1.0);
  EXPECT_EQ(getInt(keys::LevelCompleted), 2);
  // Even with time running again the second report does nothing.
  rt.time().timeScale = 1;
  run(1.5);
  EXPECT_EQ(getInt(keys::LevelCompleted), 2);
  EXPECT_EQ(log.count("levelCompelte: 2"), 1);
  EXPECT_EQ(log.count("Mission Completed Manager"), 1);
  EXPECT_EQ(sound("Level Complete").playCount(), 1);
  EXPECT_EQ(interstitials(), 1);
  EXPECT_EQ(outcomeEvents("level_completed_"), 1);
}

// The first outcome of a load stands; whatever reports another one later
// shows no panel, writes no progress and sends no event.
struct SecondOutcomeCase {
  const char* name;
  bool firstCompleted;
  // Called half a second after the first outcome, while that one's panel is still pending.
  std::function<void(gameManager&)> second;
};

class SecondOutcome : public OutcomeTest, public ::testing::WithParamInterface<SecondOutcomeCase> {};

TEST_P(SecondOutcome, TheFirstOutcomeIsFinal) {
  const SecondOutcomeCase& c = GetParam();
  playCareer();
  if (c.firstCompleted)
    gm().LevelCompleted();
  else
    gm().LevelFailed();
  // Earlier than either panel, which take 1 s for a completion and 2 s for a failure, so the
  // second report meets a sequence under way.
  run(0.5);
  c.second(gm());
  run(3);
  rt.time().timeScale = 1;  // as if something let time run again behind the panel
  run(3);
  EXPECT_EQ(active("Canvas/ObjectiveComplete"), c.firstCompleted);
  EXPECT_EQ(active("Canvas/ObjectiveFailed"), !c.firstCompleted);
  EXPECT_EQ(gm().outcome(), c.firstCompleted ? gameManager::Outcome::Completed : gameManager::Outcome::Failed);
  // The count starts at 1, so only a completion that came first may make it 2.
  EXPECT_EQ(getInt(keys::LevelCompleted), c.firstCompleted ? 2 : 1);
  EXPECT_EQ(interstitials(), 1);
  EXPECT_EQ(outcomeEvents("level_completed_"), c.firstCompleted ? 1 : 0);
  EXPECT_EQ(outcomeEvents("level_failed_"), c.firstCompleted ? 0 : 1);
  EXPECT_EQ(sound("Level Complete").playCount() + sound("Level Failed").playCount(), 1);
}

// The two start... cases enter the sequences directly, not through LevelCompleted() or
// LevelFailed(), so the first outcome has to hold there as well. In the last case the clock, at
// 0.05 s, runs out before the completion panel is up.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondOutcome,
    ::testing::Values(
        SecondOutcomeCase{"FailedThenCompleted", false, [](gameManager& g) { g.LevelCompleted(); }},
        SecondOutcomeCase{"FailedThenCompletionSequence", false, [](gameManager& g) { g.startMissionCompleted(); }},
        SecondOutcomeCase{"FailedThenParked", false, [](gameManager& g) { g.ParkingComplete(); }},
        SecondOutcomeCase{"CompletedThenFailed", true, [](gameManager& g) { g.LevelFailed(); }},
        SecondOutcomeCase{"CompletedThenFailureSequence", true, [](gameManager& g) { g.startMissionFailed(); }},
        SecondOutcomeCase{"CompletedThenTimeRunsOut", true, [](gameManager& g) { g.gameTime = 0.05f; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The clock reaches zero halfway through the completion's one-second wait. The label must stop at
// zeros, and neither the time-up sound nor gameOver may follow, because the level is already
// completed.
TEST_F(OutcomeTest, TimeRunningOutInTheLastSecondOfACompletionStopsTheClockAtZero) {
  playCareer();
  gm().gameTime = 0.5f;
  gm().LevelCompleted();
  run(1.5);
  EXPECT_TRUE(active("Canvas/ObjectiveComplete"));
  EXPECT_EQ(text(kTimer), "00:00:00");
  EXPECT_EQ(sound("Time Up").playCount(), 0);
  EXPECT_FALSE(gm().gameOver);
}

struct CompletionEventCase {
  const char* name;
  int mode;
  const char* scene;
  const char* otherModesLevelKey;
  const char* event;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace;
// without it a failing case would be printed as raw bytes.
void PrintTo(const CompletionEventCase& c, std::ostream* os) { *os << c.name; }

class CompletionEvent : public OutcomeTest, public ::testing::WithParamInterface<CompletionEventCase> {};

// Both level numbers are saved at once; the event carries the played mode's.
TEST_P(CompletionEvent, CarriesTheLevelNumberOfThePlayedMode) {
  const CompletionEventCase& c = GetParam();
  firstRunKeys(c.mode, 0);
  load(c.scene);
  closeBriefing();
  // Set after loading, so level 0 is still the one played. An event built from the wrong mode's
  // key would end in 7 instead of 0.
  setInt(c.otherModesLevelKey, 7);
  gm().LevelCompleted();
  run(1.5);
  std::vector<std::string> completed;
  for (const std::string& e : analytics->events())
    if (e.rfind("level_completed_", 0) == 0) completed.push_back(e);
  // Demands exactly one completion event, so a duplicate fails as surely as a wrong number.
  EXPECT_THAT(completed, ::testing::ElementsAre(c.event));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CompletionEvent,
    ::testing::Values(CompletionEventCase{"Career", kCareer, "GamePlay", keys::LevelNumberFree,
                                          "level_completed_LevelCompleted__Level_Number_from_Career_0"},
                      CompletionEventCase{"FreeRide", kFreeRide, "GamePlayFreeRide", keys::LevelNumber,
                                          "level_completed_LevelCompleted__Level_Number_from_Checkpoint_0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ih::testing
