// The mode screen and the two level grids, on their real scene files.
#include "frontend/level_selection.hpp"
#include "frontend/mode_selection.hpp"
#include "frontend_fixture.hpp"

namespace ih::testing {
namespace {

using ::testing::ElementsAre;

// Runs the mode screen and both level grids from their scene files, with progress written to the
// store before a scene opens and choices read back from it after a click. The mode screen saves
// which mode was picked and leads to a grid; a grid turns the saved count of unlocked levels into
// pressable buttons, lock badges and status labels. Choosing a level saves its number and reveals
// the Proceed panel, whose Play button raises the loading screen and moves on. The key tests
// further down reuse these helpers and walk the same grids from the keyboard.
class SelectionTest : public FrontendTest {
 protected:
  // Levels are numbered from zero in the scene paths and in the saved keys alike, so level(3) is
  // the fourth button and saves 3.
  std::string level(int i) { return "Grid/Board/Level" + std::to_string(i); }
  std::vector<bool> pressable(int count) {
    std::vector<bool> out;
    for (int i = 0; i < count; ++i) out.push_back(component<Button>(level(i)).interactable);
    return out;
  }
  std::vector<std::string> statuses(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(component<Label>(level(i) + "/Status").text);
    return out;
  }
  // The expected pattern for a saved count, clamped at both ends: with 16 buttons, -1 gives all
  // false and 40 gives all true.
  static std::vector<bool> firstN(int n, int count) {
    std::vector<bool> v(count, false);
    for (int i = 0; i < n && i < count; ++i) v[i] = true;
    return v;
  }
  AudioSource& clickSound() { return component<AudioSource>("Click Sound"); }
};

// Mode screen -----------------------------------------------------------------

TEST_F(SelectionTest, CareerWritesModeOneAndOpensTheCareerGridBehindTheLoadingScreen) {
  open("ModeSelection");
  ASSERT_TRUE(click("Modes/Career"));
  EXPECT_EQ(store->getInt("Modes"), 1);
  EXPECT_TRUE(log.contains("mode selected 1"));
  EXPECT_THAT(analytics.events(), ElementsAre("Career_Mode_Selection"));
  // The loading screen is up straight after the click, while the grid itself arrives some frames
  // later.
  EXPECT_TRUE(active("Loading"));
  ASSERT_TRUE(runUntilScene("CareerLevels"));
}

TEST_F(SelectionTest, ModesChangesOnTheModeButtonNotOnPlay) {
  open("ModeSelection");
  ASSERT_TRUE(click("Modes/Career"));
  ASSERT_TRUE(runUntilScene("CareerLevels"));
  ASSERT_TRUE(click("Grid/Back"));
  ASSERT_TRUE(runUntilScene("ModeSelection"));
  // Going back to the mode screen leaves the saved mode alone; it turns to 2 on the next mode
  // button.
  EXPECT_EQ(store->getInt("Modes"), 1);
  ASSERT_TRUE(click("Modes/FreeRide"));
  EXPECT_EQ(store->getInt("Modes"), 2);
  EXPECT_TRUE(log.contains("mode selected 2"));
  // The event list runs on across scene changes, so both selections are in it, in click order. The
  // free ride button reports itself under the Checkpoint name.
  EXPECT_THAT(analytics.events(), ElementsAre("Career_Mode_Selection", "Checkpoint_Mode_Selection"));
  ASSERT_TRUE(runUntilScene("FreeLevels"));
}

TEST_F(SelectionTest, BackButtonsLoadDirectlyWithoutLoadingScreenOrAd) {
  struct Case {
    const char* scene;
    const char* back;
    const char* target;
  };
  for (Case c : {Case{"ModeSelection", "Modes/Back", "MainMenu"}, Case{"CareerLevels", "Grid/Back", "ModeSelection"},
                 Case{"FreeLevels", "Grid/Back", "ModeSelection"}}) {
    store->setInt("Level Completed", 3);
    open(c.scene);
    // Opening the scene may have made ad calls of its own; they are dropped so that the zero below
    // speaks for the Back button.
    ads.clearCalls();
    ASSERT_TRUE(ui.click(at(c.back))) << c.scene;
    EXPECT_FALSE(active("Loading")) << c.scene;
    EXPECT_EQ(ads.calls().size(), 0u) << c.scene;
    frames(1);
    EXPECT_EQ(rt.activeSceneName(), c.target) << c.scene;
  }
}

// Grids -------------------------------------------------------------------------

TEST_F(SelectionTest, CareerGridUnlocksExactlyTheCountedLevels) {
  // Below zero, none, one, some, exactly all sixteen, and more than there are buttons.
  for (int count : {-1, 0, 1, 5, 16, 40}) {
    store->setInt("Level Completed", count);
    open("CareerLevels");
    EXPECT_EQ(pressable(16), firstN(count, 16)) << count;
    EXPECT_TRUE(log.contains("levelCompelte: " + std::to_string(count)));
    // The controller keeps the count as saved, -1 and 40 included; the limit to sixteen shows in
    // the buttons alone.
    EXPECT_EQ(component<CareerLevelSelection>("Controller").levelsCompleted, count);
    EXPECT_FALSE(active("Grid/Proceed"));
    // The lock badge shows on exactly the buttons that cannot be pressed.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(active(level(i) + "/Lock"), i >= count) << count << " " << i;
  }
}

TEST_F(SelectionTest, FreeGridUnlocksAndLogsItsLines) {
  store->setInt("LevelCompletedFree", 3);
  store->setInt("LevelNumberFree", 2);
  open("FreeLevels");
  EXPECT_EQ(pressable(7), firstN(3, 7));
  EXPECT_EQ(log.count("level 3"), 2);
  EXPECT_TRUE(log.contains("Level Number Free2"));
}

TEST_F(SelectionTest, StatusLabelsMarkCompletedLevelsAndTheNextOne) {
  // A count of 1 means one level is open and none is finished, so even the first button gets no
  // "New".
  store->setInt("Level Completed", 1);
  open("CareerLevels");
  std::vector<std::string> untouched = statuses(16);
  EXPECT_EQ(untouched, std::vector<std::string>(16, "")) << "a count of 1 changes no label";

  store->setInt("Level Completed", 5);
  open("CareerLevels");
  std::vector<std::string> expected = untouched;
  // Count 5 means four finished levels, 0 to 3, and the newest open one at index 4.
  for (int i = 0; i < 4; ++i) expected[i] = "Completed";
  expected[4] = "New";
  EXPECT_EQ(statuses(16), expected);

  // Past the tenth level the labels keep counting instead of going blank.
  store->setInt("Level Completed", 13);
  open("CareerLevels");
  expected = untouched;
  for (int i = 0; i < 12; ++i) expected[i] = "Completed";
  expected[12] = "New";
  EXPECT_EQ(statuses(16), expected);

  // Every Free ride level done: all seven read completed, nothing overruns.
  store->setInt("LevelCompletedFree", 8);
  open("FreeLevels");
  EXPECT_EQ(statuses(7), std::vector<std::string>(7, "Completed"));
  EXPECT_EQ(pressable(7), firstN(7, 7));
}

TEST_F(SelectionTest, GridStartAsksTheAdControllerToInitialiseWhateverTheCount) {
  for (int count : {0, 1, 11, 99}) {
    store->setInt("Level Completed", count);
    open("CareerLevels");
    // Forgets the calls of the first start, so the counts of 1 below belong to the second one.
    ads.clearCalls();
    // Another start of the same grid: Initialize re-creates the full-screen ads.
    ASSERT_TRUE(rt.loadSceneNow("CareerLevels"));
    frames(1);
    EXPECT_EQ(calls("createInterstitial"), 1) << count;
    EXPECT_EQ(calls("createRewarded"), 1) << count;
  }
}

TEST_F(SelectionTest, LevelButtonsWriteTheirOwnNumberAndTheLastChoiceWins) {
  // An empty gameplay scene stands in for the level, which is another screen's.
  rt.registerScene("GamePlay", [](Runtime&, Scene&) { return true; });
  store->setInt("Level Completed", 5);
  open("CareerLevels");
  ASSERT_TRUE(click(level(3)));
  EXPECT_EQ(store->getInt("Level Number"), 3);
  EXPECT_TRUE(active("Grid/Proceed"));
  ASSERT_TRUE(click(level(1)));
  EXPECT_EQ(store->getInt("Level Number"), 1);

  auto interstitial = ads.latest(ads::AdKind::Interstitial);
  ASSERT_TRUE(interstitial);
  // The advert has to finish loading before Play is pressed, or there would be nothing to show.
  ads.succeedLoad(interstitial->id());
  ASSERT_TRUE(click("Grid/Proceed/Play"));
  EXPECT_EQ(calls("show #" + std::to_string(interstitial->id())), 1);
  EXPECT_TRUE(active("Loading"));
  EXPECT_EQ(store->getInt("Level Number"), 1) << "play writes no key";
  ASSERT_TRUE(runUntilScene("GamePlay"));
}

TEST_F(SelectionTest, LockedButtonsDoNothing) {
  store->setInt("Level Completed", 1);
  open("CareerLevels");
  // The result is ignored on purpose: with a count of 1 the button at index 4 is locked. Had the
  // click gone through, the key would hold 4 instead of the 0 read for a key not written.
  click(level(4));
  EXPECT_EQ(store->getInt("Level Number"), 0);
  EXPECT_FALSE(active("Grid/Proceed"));
}

TEST_F(SelectionTest, FreeLevelChoiceWritesItsKeyAndLogs) {
  store->setInt("LevelCompletedFree", 7);
  open("FreeLevels");
  ASSERT_TRUE(click(level(6)));
  EXPECT_EQ(store->getInt("LevelNumberFree"), 6);
  // The two grids save to separate keys, so a free ride choice must not touch the career one.
  EXPECT_EQ(store->getInt("Level Number"), 0);
  EXPECT_TRUE(log.contains("levelNumberFree6"));
  EXPECT_TRUE(active("Grid/Proceed"));
}

TEST_F(SelectionTest, NoClickSoundWhileSoundIsOff) {
  store->setFloat("Sound Value", 1.0f);
  store->setInt("Level Completed", 2);
  open("CareerLevels");
  ASSERT_TRUE(click(level(0)));
  EXPECT_EQ(clickSound().playCount(), 1);
  // Changed while the grid is open and without reloading it, so the setting has to be read at the
  // time of the press. The count then stays at 1 through two more clicks.
  store->setFloat("Sound Value", 0.0f);
  ASSERT_TRUE(click(level(1)));
  ASSERT_TRUE(click("Grid/Proceed/Play"));
  EXPECT_EQ(clickSound().playCount(), 1);
}

}  // namespace
}  // namespace ih::testing

namespace ih::testing {
namespace {

// Adds keyboard steps to the grid helpers; the Selected child of a level button shows which one
// the keys stand on.
class GridKeysTest : public SelectionTest {
 protected:
  // The key is released for a frame, so repeated taps in a test act as separate steps instead of
  // one long press.
  void tap(Key k) {
    rt.input().injectKey(k, true);
    frames(1);
    rt.input().injectKey(k, false);
    frames(1);
  }
  bool marked(int i) { return active(level(i) + "/Selected"); }
};

TEST_F(GridKeysTest, EnterChoosesTheNewestLevelThenPlays) {
  rt.registerScene("GamePlay", [](Runtime&, Scene&) { return true; });
  store->setInt("Level Completed", 3);
  // A saved choice beyond the open levels must not be taken up: with three open, Enter picks the
  // newest, index 3 - 1 = 2.
  store->setInt("Level Number", 9);
  open("CareerLevels");
  frames(1);
  tap(Key::Enter);
  EXPECT_EQ(store->getInt("Level Number"), 2);
  EXPECT_TRUE(active("Grid/Proceed"));
  EXPECT_TRUE(marked(2));
  // A level is chosen by now, so the same key plays it instead of choosing.
  tap(Key::Enter);
  EXPECT_TRUE(active("Loading"));
  ASSERT_TRUE(runUntilScene("GamePlay"));
}

TEST_F(GridKeysTest, ArrowsStepAlongThePressableLevelsOnly) {
  store->setInt("LevelCompletedFree", 3);
  open("FreeLevels");
  tap(Key::Left);  // nothing chosen yet: the first step picks the newest level
  EXPECT_EQ(store->getInt("LevelNumberFree"), 2);
  tap(Key::Left);
  EXPECT_EQ(store->getInt("LevelNumberFree"), 1);
  tap(Key::Left);
  tap(Key::Left);  // stops at the first level
  EXPECT_EQ(store->getInt("LevelNumberFree"), 0);
  // From 0 the three steps give 1, 2 and 2 again, because only indexes 0 to 2 are open.
  tap(Key::Right);
  tap(Key::Right);
  tap(Key::Right);  // level 3 is locked
  EXPECT_EQ(store->getInt("LevelNumberFree"), 2);
  EXPECT_TRUE(marked(2));
  EXPECT_FALSE(marked(0));
  EXPECT_FALSE(marked(1));
}

TEST_F(GridKeysTest, UpAndDownStepARowOfTheCareerBoard) {
  store->setInt("Level Completed", 12);
  open("CareerLevels");
  tap(Key::Down);  // nothing chosen yet: the first step picks the newest level
  EXPECT_EQ(store->getInt("Level Number"), 11);
  tap(Key::Up);
  // A row holds eight levels, so one row up from 11 is 3.
  EXPECT_EQ(store->getInt("Level Number"), 3);
  EXPECT_TRUE(marked(3));
  tap(Key::Up);  // the top row
  EXPECT_EQ(store->getInt("Level Number"), 3);
  tap(Key::Left);
  tap(Key::Down);
  // Left goes from 3 to 2, then Down adds a row: 2 + 8 = 10. Another row would be 18, past the
  // sixteen levels, so the next Down stays put.
  EXPECT_EQ(store->getInt("Level Number"), 10);
  tap(Key::Down);  // the bottom row
  EXPECT_EQ(store->getInt("Level Number"), 10);

  // A locked level below stops the step.
  store->setInt("Level Completed", 5);
  open("CareerLevels");
  tap(Key::Left);
  tap(Key::Left);
  tap(Key::Down);
  // The first Left picks the newest level, 4, and the second goes to 3. Down would reach 11, which
  // is locked at a count of 5.
  EXPECT_EQ(store->getInt("Level Number"), 3);
}

// A level chosen with the pointer, then Enter: the player means "play it",
// not "choose it again"; an arrow afterwards still steps from the clicked one.
TEST_F(GridKeysTest, EnterAfterClickingALevelPlaysIt) {
  struct Case {
    const char* grid;
    const char* unlockKey;
    const char* levelKey;
    const char* gameplay;
  };
  for (const Case& c : {Case{"CareerLevels", "Level Completed", "Level Number", "GamePlay"},
                        Case{"FreeLevels", "LevelCompletedFree", "LevelNumberFree", "GamePlayFreeRide"}}) {
    SCOPED_TRACE(c.grid);
    rt.registerScene(c.gameplay, [](Runtime&, Scene&) { return true; });
    store->setInt(c.unlockKey, 3);
    open(c.grid);
    settle();
    ASSERT_TRUE(click(level(1)));
    EXPECT_EQ(store->getInt(c.levelKey), 1);
    tap(Key::Enter);
    // Still the clicked level: had Enter chosen afresh, it would have saved the newest one, 2.
    EXPECT_EQ(store->getInt(c.levelKey), 1);
    EXPECT_TRUE(active("Loading"));
    ASSERT_TRUE(runUntilScene(c.gameplay));

    open(c.grid);
    settle();
    ASSERT_TRUE(click(level(0)));
    tap(Key::Right);
    // Stepping from the clicked level 0 gives 1. If the click had not moved the keys' position,
    // the first arrow would have picked the newest level, 2.
    EXPECT_EQ(store->getInt(c.levelKey), 1);
    EXPECT_TRUE(marked(1));
    EXPECT_FALSE(marked(0));
  }
}

TEST_F(GridKeysTest, EnterDoesNothingOnAGridWithNoUnlockedLevel) {
  // With a count of 0 there is no newest level to fall back on, as count - 1 would be -1, so
  // neither Enter nor an arrow may choose anything.
  store->setInt("Level Completed", 0);
  open("CareerLevels");
  tap(Key::Enter);
  tap(Key::Right);
  EXPECT_FALSE(active("Grid/Proceed"));
  EXPECT_EQ(rt.activeSceneName(), "CareerLevels");
}

}  // namespace
}  // namespace ih::testing
