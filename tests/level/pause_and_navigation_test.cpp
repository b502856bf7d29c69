// The pause and settings panels, the back key, and the scene changes of the
// outcome and pause panels through the loader on `Loading`.
#include "level/gameplay_fixture.hpp"
#include "platform/core/open_link.hpp"
#include "state/links.hpp"

namespace ih::testing {
namespace {

// Fixture for tests that start in the middle of play. play() loads a scene, closes what covers the
// screen and takes the ad baseline; after that each test drives the buttons, the back key or the
// manager's methods directly.
class PauseTest : public GameplayTest {
 protected:
  // Only kCareer loads "GamePlay"; any other mode loads the free ride scene. The briefing is
  // closed before the hint's OK is clicked, and the two frames let that click take effect before a
  // test begins.
  void play(int mode = kCareer) {
    firstRunKeys(mode, 0);
    load(mode == kCareer ? "GamePlay" : "GamePlayFreeRide");
    closeBriefing();
    // The one-time controls hint covers the screen until the player closes it.
    EXPECT_TRUE(click("Canvas/Controls Hint/Box/OK"));
    frames(2);
    // Counted last, so interstitials asked for while this scene was loading are left out. Tests
    // subtract this number to see only what their own action caused.
    interstitialsBefore = adCalls("createInterstitial");
  }
  int clicks() { return gm().ClickSound->playCount(); }
  AudioSource& music() { return *gm().MenuMusic; }
  // Runs until the running level manager is a new one in `scene`.
  bool reloadedInto(const std::string& scene, const Ref<gameManager>& old) {
    // The scene name alone would prove nothing for a restart, because the reload ends in a scene
    // of the same name. The old reference has to go false first, which means the earlier manager
    // is gone, and then a new instance must exist. It gives up after 6 seconds.
    return runUntil([&] { return !old && gameManager::instance && rt.activeSceneName() == scene; }, 6);
  }
  int interstitialsBefore = 0;
};

// Covers the whole round trip through the Pause button: panel, time scale, music and countdown all
// stop together, and all come back on Resume.
TEST_F(PauseTest, PauseHoldsEverythingAndResumePlaysTheMusicAgain) {
  play();
  ASSERT_TRUE(music().isPlaying());
  int before = clicks();
  ASSERT_TRUE(click("Canvas/GameUI/Pause"));
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_TRUE(active("Canvas/PausePanel"));
  EXPECT_FALSE(active("Canvas/GameUI"));
  EXPECT_TRUE(gm().isPause);
  EXPECT_EQ(rt.time().timeScale, 0.0);
  EXPECT_TRUE(music().isPaused());
  // The countdown is compared before and after a full second of frames. With the time scale at 0
  // it may not move at all, hence the equality check rather than a tolerance.
  float held = gm().gameTime;
  run(1);
  EXPECT_FLOAT_EQ(gm().gameTime, held);

  ASSERT_TRUE(click("Canvas/PausePanel/Box/Resume"));
  EXPECT_FALSE(active("Canvas/PausePanel"));
  EXPECT_TRUE(active("Canvas/GameUI"));
  EXPECT_EQ(rt.time().timeScale, 1.0);
  EXPECT_TRUE(music().isPlaying());
  EXPECT_TRUE(gm().isPause);  // cleared 0.1 s later
  run(0.12);
  EXPECT_FALSE(gm().isPause);
  run(0.5);
  // By now 0.62 s have run since Resume. Asking for a loss of more than 0.4 leaves room for the
  // first tenth of a second, during which isPause is still set.
  EXPECT_LT(gm().gameTime, held - 0.4f);
}

TEST_F(PauseTest, ResumeWithMusicOffLeavesTheMusicPaused) {
  play();
  click("Canvas/GameUI/Pause");
  // The preference is changed while the game is already paused, so Resume has to read the saved
  // value at the moment of the click instead of one remembered from scene start.
  setFloat(keys::MusicValue, 0.0f);
  click("Canvas/PausePanel/Box/Resume");
  EXPECT_FALSE(music().isPlaying());
  EXPECT_TRUE(music().isPaused());
}

// The settings panel freezes the game just as the pause panel does. OK restores the time scale at
// once, but isPause follows only about 0.1 s later, so code that tests one of them cannot assume
// the other.
TEST_F(PauseTest, SettingsPanelHoldsTheGameUntilOkAndATenthOfASecond) {
  play();
  int before = clicks();
  ASSERT_TRUE(click("Canvas/GameUI/Settings"));
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_TRUE(active("Canvas/SettingPanel"));
  EXPECT_TRUE(gm().isPause);
  EXPECT_EQ(rt.time().timeScale, 0.0);
  ASSERT_TRUE(click("Canvas/SettingPanel/Box/OK"));
  EXPECT_EQ(clicks(), before + 2);
  EXPECT_FALSE(active("Canvas/SettingPanel"));
  EXPECT_EQ(rt.time().timeScale, 1.0);
  EXPECT_TRUE(gm().isPause);
  run(0.12);
  EXPECT_FALSE(gm().isPause);
}

TEST_F(PauseTest, BackKeyPausesWithTheMusicPlayingAndASecondPressDoesNothing) {
  play();
  int before = clicks();
  float t = gm().gameTime;
  press(Key::Escape);
  EXPECT_TRUE(active("Canvas/PausePanel"));
  EXPECT_FALSE(active("Canvas/GameUI"));
  EXPECT_TRUE(gm().isPause);
  EXPECT_EQ(rt.time().timeScale, 0.0);
  // This is where the back key differs from the Pause button: the button pauses the music, the key
  // leaves it playing.
  EXPECT_TRUE(music().isPlaying());
  EXPECT_EQ(clicks(), before + 1);
  // The key press runs frames of its own, so a little time may pass before the freeze takes hold;
  // 0.02 s allows for that.
  EXPECT_NEAR(gm().gameTime, t, 0.02);
  press(Key::Escape);
  // An unchanged click count shows that the second press was dropped entirely, rather than closing
  // the panel and opening it again.
  EXPECT_EQ(clicks(), before + 1);
  EXPECT_TRUE(active("Canvas/PausePanel"));
}

// isPause stays set for a tenth of a second after Resume, and the back key does nothing while it
// is set. The first press falls inside that window and the last one after it.
TEST_F(PauseTest, BackKeyWithinATenthOfASecondOfResumeIsIgnored) {
  play();
  press(Key::Escape);
  click("Canvas/PausePanel/Box/Resume");
  ASSERT_FALSE(active("Canvas/PausePanel"));
  press(Key::Escape);  // 2 frames after Resume: still within 0.1 s
  EXPECT_FALSE(active("Canvas/PausePanel"));
  EXPECT_EQ(rt.time().timeScale, 1.0);
  // Together with the frames already run by the earlier presses, this takes the clock past the 0.1
  // s, so the next press must pause again.
  run(0.1);
  press(Key::Escape);
  EXPECT_TRUE(active("Canvas/PausePanel"));
}

// Over an outcome panel the back key opens nothing: the panel's own buttons
// are the way on, and the game behind it stays frozen.
struct OutcomePanelCase {
  // `completed` picks which outcome is triggered, and `panel` is the path of the panel that must
  // then stay on screen.
  const char* name;
  bool completed;
  const char* panel;
};

class BackKeyOverOutcome : public PauseTest, public ::testing::WithParamInterface<OutcomePanelCase> {};

TEST_P(BackKeyOverOutcome, DoesNothingAndTheGameStaysFrozen) {
  const OutcomePanelCase& c = GetParam();
  play();
  setInt(keys::LevelNumber, 15);  // the last level: its panel must stay as it is too
  if (c.completed)
    gm().LevelCompleted();
  else
    gm().LevelFailed();
  // Long enough for either outcome. The failed panel is the slower one, about 2 s after
  // LevelFailed(), and the freeze checked next must be in place before the key is pressed.
  run(2.5);
  ASSERT_EQ(rt.time().timeScale, 0.0);
  ASSERT_TRUE(active(c.panel));
  // Recorded rather than assumed, because the cases differ: completing level 15 also raises the
  // game-completed panel, while failing it does not. Whichever state it was in must survive the
  // key press.
  bool lastPanel = active("Canvas/GameCompleted");
  int before = clicks();
  press(Key::Escape);
  EXPECT_FALSE(active("Canvas/PausePanel"));
  EXPECT_TRUE(active(c.panel));
  EXPECT_EQ(active("Canvas/GameCompleted"), lastPanel);
  EXPECT_EQ(clicks(), before);
  EXPECT_EQ(rt.time().timeScale, 0.0);
  // Resume, however it is reached, never unfreezes the game behind the panel.
  gm().Pause();
  // Pause() is called directly here, past the check on the back key, so the method itself must
  // refuse once an outcome panel is up.
  EXPECT_FALSE(active("Canvas/PausePanel"));
  gm().Resume();
  frames(2);
  EXPECT_EQ(rt.time().timeScale, 0.0);
  EXPECT_FALSE(active("Canvas/GameUI"));
  EXPECT_TRUE(active(c.panel));
}

INSTANTIATE_TEST_SUITE_P(Panels, BackKeyOverOutcome,
                         ::testing::Values(OutcomePanelCase{"Completed", true, "Canvas/ObjectiveComplete"},
                                           OutcomePanelCase{"Failed", false, "Canvas/ObjectiveFailed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Between LevelFailed() and its panel the time scale has not been stopped yet, so this covers the
// gap that the outcome panel tests above do not reach. A pause opened here would sit in the way of
// the coming panel.
TEST_F(PauseTest, BackKeyWhileTheFailureIsUnderWayOpensNoPause) {
  play();
  gm().LevelFailed();
  run(0.5);  // the failed panel is still 1.5 s away
  press(Key::Escape);
  EXPECT_FALSE(active("Canvas/PausePanel"));
  EXPECT_FALSE(gm().isPause);
}

// Settings can be entered from play or from the pause panel, and OK has to return to whichever it
// was. The test goes through both in turn to show that the first entry leaves nothing behind for
// the second.
TEST_F(PauseTest, SettingsOpenedFromThePausePanelGoBackToItStillPaused) {
  play();
  ASSERT_TRUE(click("Canvas/GameUI/Pause"));
  ASSERT_TRUE(click("Canvas/PausePanel/Box/Settings"));
  EXPECT_TRUE(active("Canvas/SettingPanel"));
  ASSERT_TRUE(click("Canvas/SettingPanel/Box/OK"));
  EXPECT_FALSE(active("Canvas/SettingPanel"));
  EXPECT_TRUE(active("Canvas/PausePanel"));
  // OK restores a time scale of 1 only when settings were opened from play. Here it must stay 0,
  // and the following second of frames also shows that no delayed step clears isPause.
  EXPECT_EQ(rt.time().timeScale, 0.0);
  float held = gm().gameTime;
  run(1);
  EXPECT_TRUE(gm().isPause);
  EXPECT_FLOAT_EQ(gm().gameTime, held);
  press(Key::Escape);  // still paused: the back key does nothing
  EXPECT_TRUE(active("Canvas/PausePanel"));
  // Resume is the way back to play, and a later settings visit from play returns to play.
  ASSERT_TRUE(click("Canvas/PausePanel/Box/Resume"));
  run(0.5);
  // Half a second of frames less the 0.1 s for which isPause outlasts Resume gives about 0.4 s of
  // countdown; 0.3 leaves a margin.
  EXPECT_LT(gm().gameTime, held - 0.3f);
  ASSERT_TRUE(click("Canvas/GameUI/Settings"));
  ASSERT_TRUE(click("Canvas/SettingPanel/Box/OK"));
  EXPECT_EQ(rt.time().timeScale, 1.0);
  EXPECT_FALSE(active("Canvas/PausePanel"));
}

// Does its own loading instead of calling play(), which would already have closed the briefing.
// The checks at 1.9 s and 2.1 s bracket the two-second wait.
TEST_F(PauseTest, HideObjectiveShowsTheControlsTwoSecondsLaterAndTheCountdownStillWaits) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  frames(2);
  gm().HideObjective();
  frames(1);
  EXPECT_FALSE(active("Canvas/Objective"));
  run(1.9);
  EXPECT_FALSE(active("Driving Controls"));
  run(0.2);
  EXPECT_TRUE(active("Driving Controls"));
  // Hiding the panel does not end the briefing state by itself: isObjective is still set and the
  // clock still shows its full 150 after more than two seconds.
  EXPECT_TRUE(gm().isObjective);
  EXPECT_FLOAT_EQ(gm().gameTime, 150);
}

// `mode` goes to play() and also selects which level number key must stay at 0; `scene` is where
// the reload has to end.
struct RestartCase {
  const char* name;
  int mode;
  const char* scene;
};

class Restart : public PauseTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(Restart, ReloadsTheSameLevelBehindTheLoadingScreenWithoutAnAd) {
  const RestartCase& c = GetParam();
  play(c.mode);
  click("Canvas/GameUI/Pause");
  // Taken before the click, while the old manager is still the instance. reloadedInto() needs it
  // to tell the reloaded manager from this one.
  Ref<gameManager> old = gameManager::instance;
  ASSERT_TRUE(click("Canvas/PausePanel/Box/Restart"));
  EXPECT_TRUE(active("Loading"));
  EXPECT_FALSE(active("Canvas/PausePanel"));
  // The pause had set the time scale to 0. Restart has to put it back itself, since the panel is
  // left without going through Resume.
  EXPECT_EQ(rt.time().timeScale, 1.0);
  run(0.5);
  EXPECT_TRUE(old);  // the loading screen holds the old scene for a while
  ASSERT_TRUE(reloadedInto(c.scene, old));
  EXPECT_TRUE(active("Levels/Level 0"));
  EXPECT_EQ(getInt(c.mode == kCareer ? keys::LevelNumber : keys::LevelNumberFree), 0);
  // The new scene's Initialize made one; Restart itself asked for no ad.
  EXPECT_EQ(adCalls("createInterstitial") - interstitialsBefore, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, Restart,
                         ::testing::Values(RestartCase{"Career", kCareer, "GamePlay"},
                                           RestartCase{"FreeRide", kFreeRide, "GamePlayFreeRide"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PauseTest, RestartWithoutAModeLoadsTheFreeRideScene) {
  play();
  // The mode is cleared after the Career scene is running, so the result shows that Restart() goes
  // by the saved key and not by the scene it is called from.
  setInt(keys::Modes, 0);
  Ref<gameManager> old = gameManager::instance;
  gm().Restart();
  EXPECT_TRUE(reloadedInto("GamePlayFreeRide", old));
}

struct NextCase {
  const char* name;
  int from;
  bool nextExists;  // the Career has a level after `from`
};

class NextInCareer : public PauseTest, public ::testing::WithParamInterface<NextCase> {};

// Follows the saved level number from completion through the button to the reloaded scene. From 5
// it becomes 6 and level 6 opens; from 15 it becomes 16, for which there is no level object, and
// the player ends on the level grid.
TEST_P(NextInCareer, RaisesTheLevelNumberAndReloadsGamePlay) {
  const NextCase& c = GetParam();
  play();
  // play() loaded level 0; only the saved number is changed here. Completion and Next both work
  // from that number, so a late level can be tested without playing it.
  setInt(keys::LevelNumber, c.from);
  gm().LevelCompleted();
  run(1.5);
  Ref<gameManager> old = gameManager::instance;
  // After the last level the game-completed panel covers the complete panel
  // and carries its own Next.
  EXPECT_EQ(active("Canvas/GameCompleted"), !c.nextExists);
  ASSERT_TRUE(click(c.nextExists ? "Canvas/ObjectiveComplete/Box/Next" : "Canvas/GameCompleted/Box/Next"));
  EXPECT_EQ(getInt(keys::LevelNumber), c.from + 1);
  EXPECT_TRUE(active("Loading"));
  EXPECT_FALSE(active("Canvas/ObjectiveComplete"));
  EXPECT_EQ(rt.time().timeScale, 1.0);
  ASSERT_TRUE(reloadedInto("GamePlay", old));
  // The missing level's log line is used in both directions: it must be absent when the next level
  // exists and present when it does not.
  const std::string missing = "no level object for level number " + std::to_string(c.from + 1);
  if (c.nextExists) {
    // The next level is built and briefed in the reloaded scene.
    EXPECT_FALSE(log.contains(missing));
    EXPECT_EQ(gm().CurrentLevel, c.from + 1);
    EXPECT_TRUE(active("Levels/Level " + std::to_string(c.from + 1)));
    EXPECT_TRUE(active("Canvas/Objective"));
  } else {
    // Past the last level the reloaded manager sends the player to the grid.
    EXPECT_TRUE(log.contains(missing));
    EXPECT_TRUE(runUntilScene("CareerLevels", 2));
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, NextInCareer,
                         ::testing::Values(NextCase{"FromFiveToSix", 5, true}, NextCase{"FromTheLast", 15, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PauseTest, NextInFreeRideRaisesItsNumberLogsAndReloadsItsScene) {
  play(kFreeRide);
  Ref<gameManager> old = gameManager::instance;
  // Next() is called without completing the level, so only its own effect is seen: the free ride
  // number goes from 0 to 1 and the Career number is untouched.
  gm().Next();
  EXPECT_EQ(getInt(keys::LevelNumberFree), 1);
  EXPECT_EQ(getInt(keys::LevelNumber), 0);
  EXPECT_TRUE(log.contains("Level Started Free mode 1"));
  ASSERT_TRUE(reloadedInto("GamePlayFreeRide", old));
}

TEST_F(PauseTest, NextWithoutAModeShowsTheLoadingPanelAndLoadsNothing) {
  play();
  // A mode that is neither Career nor free ride. Next() still puts up the loading panel but raises
  // neither level number and asks for no scene.
  setInt(keys::Modes, 3);
  Ref<gameManager> old = gameManager::instance;
  gm().Next();
  frames(1);
  EXPECT_TRUE(active("Loading"));
  EXPECT_EQ(getInt(keys::LevelNumber), 0);
  EXPECT_EQ(getInt(keys::LevelNumberFree), 0);
  run(4);
  // A reference that is still valid after 4 s, with no change pending, shows the scene was never
  // replaced. The name alone could not, as a reload of "GamePlay" would leave it the same.
  EXPECT_TRUE(old);
  EXPECT_EQ(rt.activeSceneName(), "GamePlay");
  EXPECT_FALSE(rt.sceneChangePending());
}

TEST_F(PauseTest, MainMenuAsksForAnInterstitialAtOnceThenLoadsTheMenu) {
  play();
  click("Canvas/GameUI/Pause");
  ASSERT_TRUE(click("Canvas/PausePanel/Box/Main Menu"));
  // Counted before waiting for the menu scene, so the request belongs to the button itself.
  // Restart differs here: its single request comes from the reloaded scene.
  EXPECT_EQ(adCalls("createInterstitial") - interstitialsBefore, 1);
  EXPECT_TRUE(active("Loading"));
  EXPECT_EQ(rt.time().timeScale, 1.0);
  EXPECT_TRUE(runUntilScene("MainMenu", 6));
}

// Holds the links outside the test body, because the opener lambda captures nothing and may still
// be installed when the test has ended. The list outlives each test, so it is cleared before use.
std::vector<std::string>& opened() {
  static std::vector<std::string> links;
  return links;
}

TEST_F(PauseTest, TheStoreLinksOpenTheirSettingsWithAClick) {
  play();
  BuildSettings settings;
  // The expected links are read from the same settings the game is built with, so changing a link
  // there does not break this test.
  ASSERT_TRUE(loadBuildSettings(IH_DEFAULT_ASSET_DIR, settings));
  const nlohmann::json& links = settings.section("links");
  opened().clear();
  setLinkOpener([](const std::string& url) {
    opened().push_back(url);
    return true;
  });
  click("Canvas/GameUI/Pause");
  int before = clicks();
  ASSERT_TRUE(click("Canvas/PausePanel/Box/Rate"));
  gm().More();
  gm().MoreGame();
  EXPECT_EQ(clicks(), before + 3);
  // The order matters: Rate opens the game's page, More() the developer's and MoreGame() the other
  // game's.
  EXPECT_EQ(opened(), (std::vector<std::string>{links.value(linkSettingName(LinkKind::GameStorePage), ""),
                                                links.value(linkSettingName(LinkKind::DeveloperStorePage), ""),
                                                links.value(linkSettingName(LinkKind::OtherGameStorePage), "")}));
  // A setting that is missing reads as an empty string on the expected side, so two empty strings
  // would compare equal above. This makes sure that at least the first link is really there.
  EXPECT_FALSE(opened()[0].empty());
}

}  // namespace
}  // namespace ih::testing

namespace ih::testing {
namespace {

// Enter (a gamepad's A) presses each panel's way on, as a click on it does:
// a player without a pointer is never left standing on a panel.
enum class Panel { Complete, GameCompleted, Failed, Pause, SettingsOverPause };

// `level` is written as the saved Career number before the panel is raised. It decides between the
// complete and game-completed panels and is the base for the check after Enter.
struct PanelEnterCase {
  const char* name;
  Panel panel;
  int level;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failing case would be shown as raw bytes.
void PrintTo(const PanelEnterCase& c, std::ostream* os) { *os << c.name; }

class PanelEnter : public PauseTest, public ::testing::WithParamInterface<PanelEnterCase> {};

// The first switch brings up the panel, the second checks what its main button does: Next after a
// completion, Restart after a failure, Resume on pause and OK on settings.
TEST_P(PanelEnter, EnterPressesThePanelsMainButton) {
  const PanelEnterCase& c = GetParam();
  play();
  setInt(keys::LevelNumber, c.level);
  switch (c.panel) {
    case Panel::Complete:
    case Panel::GameCompleted:
      gm().LevelCompleted();
      run(1.5);
      // Checked in both directions: level 5 must not raise the game-completed panel and level 15
      // must, otherwise the two cases would test the same button.
      ASSERT_EQ(active("Canvas/GameCompleted"), c.panel == Panel::GameCompleted);
      break;
    case Panel::Failed:
      gm().LevelFailed();
      run(2.5);
      ASSERT_TRUE(active("Canvas/ObjectiveFailed"));
      break;
    case Panel::Pause:
      ASSERT_TRUE(click("Canvas/GameUI/Pause"));
      break;
    case Panel::SettingsOverPause:
      ASSERT_TRUE(click("Canvas/GameUI/Pause"));
      ASSERT_TRUE(click("Canvas/PausePanel/Box/Settings"));
      break;
  }
  press(Key::Enter);
  switch (c.panel) {
    case Panel::Complete:
    case Panel::GameCompleted:
      EXPECT_EQ(getInt(keys::LevelNumber), c.level + 1) << "Next";
      EXPECT_TRUE(active("Loading"));
      break;
    case Panel::Failed:
      EXPECT_EQ(getInt(keys::LevelNumber), c.level);
      EXPECT_TRUE(active("Loading")) << "Restart reloads the level";
      break;
    case Panel::Pause:
      EXPECT_FALSE(active("Canvas/PausePanel")) << "Resume";
      EXPECT_TRUE(active("Canvas/GameUI"));
      break;
    // Two panels are open in this case. Enter must act on the settings panel alone; if it also
    // reached Resume, the pause panel underneath would be gone.
    case Panel::SettingsOverPause:
      EXPECT_FALSE(active("Canvas/SettingPanel")) << "OK";
      EXPECT_TRUE(active("Canvas/PausePanel"));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelEnter,
                         ::testing::Values(PanelEnterCase{"Complete", Panel::Complete, 5},
                                           PanelEnterCase{"GameCompleted", Panel::GameCompleted, 15},
                                           PanelEnterCase{"Failed", Panel::Failed, 3},
                                           PanelEnterCase{"Pause", Panel::Pause, 0},
                                           PanelEnterCase{"SettingsOverPause", Panel::SettingsOverPause, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ih::testing
