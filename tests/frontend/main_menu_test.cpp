// The main menu scene: first-run keys, the restored settings panel, the
// panel, audio and control-scheme handlers, links, play and exit.
#include "frontend/menu_controller.hpp"
#include "frontend_fixture.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Ends in a slash so that row names can be appended directly.
constexpr const char* kSettings = "SettingPanel/Panel/";

// Opens the MainMenu scene, works it through clicks, toggles and keys, and compares three places
// that must agree: the saved keys, the toggles on the settings panel and the scheme held by
// VehicleControls. That scheme is static and outlives a scene load, so tests that depend on it set
// it first.
class MainMenuTest : public FrontendTest {
 protected:
  Toggle& toggle(const std::string& name) {
    // The two audio toggles sit in rows and the control schemes in options: "Sound" gives
    // SettingPanel/Panel/SoundRow/Sound, "Tilt" gives SettingPanel/Panel/TiltOption/Tilt.
    std::string row = name == "Sound" || name == "Music" ? name + "Row/" : name + "Option/";
    return component<Toggle>(kSettings + row + name);
  }
  AudioSource& clickSound() { return component<AudioSource>("Controller"); }
  AudioSource& music() { return component<AudioSource>("Menu Music"); }
  // Whole and decimal values can print alike, so "Music Value=1" does not tell which type was
  // saved. A test that cares must look at the entry's type.
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (const auto& e : store->entries())
      out.push_back(e.key + "=" + (e.type == SavedSettings::Type::Int ? std::to_string(e.intValue)
                                                                       : numberText(e.floatValue)));
    return out;
  }
  // Order is Buttons, Steering, Tilt, the same as in schemeToggles(). A key that was never saved
  // reads as 0. Joystick is left out and checked by itself.
  std::vector<int> schemeKeys() {
    return {store->getInt("Buttons"), store->getInt("Steering"), store->getInt("Tilt")};
  }
  std::vector<bool> schemeToggles() {
    return {toggle("Buttons").isOn(), toggle("Steering").isOn(), toggle("Tilt").isOn()};
  }
};

TEST_F(MainMenuTest, FreshInstallWritesExactlyTheFirstRunKeysAndShowsThem) {
  open("MainMenu");
  // The key names are matched exactly as saved, with "Controlls" spelled so, and "Level Completed"
  // with a space but "LevelCompletedFree" without. Buttons and Tilt are not written at all.
  EXPECT_THAT(keys(), ElementsAre("Controlls=1", "First Time Play=1", "Level Completed=1", "LevelCompletedFree=1",
                                  "Music Value=1", "Sound Value=1", "Steering=1"));
  // Entries 4 and 5 are "Music Value" and "Sound Value" in the list above. A new first-run key
  // that sorts before them would shift these positions.
  EXPECT_EQ(store->entries()[4].type, SavedSettings::Type::Float);
  EXPECT_EQ(store->entries()[5].type, SavedSettings::Type::Float);
  EXPECT_TRUE(toggle("Sound").isOn());
  EXPECT_TRUE(toggle("Music").isOn());
  EXPECT_EQ(schemeToggles(), (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(active("MainMenu"));
  EXPECT_FALSE(active("SettingPanel"));
  EXPECT_FALSE(active("ExitPanel"));
  EXPECT_FALSE(active("Loading"));
  EXPECT_THAT(analytics.events(), ElementsAre("Game_Start_MainMenu"));
}

TEST_F(MainMenuTest, LaterVisitsWriteNoFirstRunKeysAndKeepProgress) {
  // A saved 0 still counts as a first run: the opening writes LevelCompletedFree, but a "Level
  // Completed" already at 5 is kept.
  store->setInt("First Time Play", 0);
  store->setInt("Level Completed", 5);
  open("MainMenu");
  EXPECT_EQ(store->getInt("Level Completed"), 5);
  EXPECT_EQ(store->getInt("LevelCompletedFree"), 1);

  // A second visit with a changed store leaves it as it is.
  store->setFloat("Sound Value", 0.0f);
  // Both keys now differ from their first-run value of 1, so a repeat of the first-run writes
  // would show up below.
  store->setInt("Steering", 0);
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  frames(1);
  EXPECT_EQ(store->getFloat("Sound Value"), 0.0f);
  EXPECT_EQ(store->getInt("Steering"), 0);
  // The event is sent on every visit, not just on the first run.
  EXPECT_THAT(analytics.events(), ElementsAre("Game_Start_MainMenu", "Game_Start_MainMenu"));
}

// One set of saved scheme keys and the toggles the settings panel must show for it.
struct RestoreCase {
  int buttons, steering, tilt;
  std::vector<bool> shown;  // Buttons, Steering, Tilt toggles
};

TEST_F(MainMenuTest, SchemeTogglesFollowTheSavedKeysWithPrecedenceAndSwitchNothing) {
  // Buttons wins over Steering, and Steering over Tilt, when several keys are set. Only a value of
  // 1 counts, so a Tilt of 2 ticks nothing.
  const RestoreCase cases[] = {
      {1, 0, 0, {true, false, false}}, {0, 1, 0, {false, true, false}}, {0, 0, 1, {false, false, true}},
      {0, 0, 0, {false, false, false}}, {1, 1, 1, {true, false, false}}, {0, 1, 1, {false, true, false}},
      {0, 0, 2, {false, false, false}},
  };
  for (const RestoreCase& c : cases) {
    // Marks the first run as done; otherwise the opening would save Steering as 1 over the case's
    // own value.
    store->setInt("First Time Play", 1);
    store->setInt("Buttons", c.buttons);
    store->setInt("Steering", c.steering);
    store->setInt("Tilt", c.tilt);
    // The three toggles stand for schemes 0, 1 and 2. Starting from 3 means that any switch made
    // while restoring them would be noticed.
    VehicleControls::setScheme(3);
    ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
    frames(1);
    EXPECT_EQ(schemeToggles(), c.shown) << c.buttons << c.steering << c.tilt;
    EXPECT_EQ(schemeKeys(), (std::vector<int>{c.buttons, c.steering, c.tilt})) << "restore writes no key";
    EXPECT_EQ(VehicleControls::scheme(), 3) << "restore switches no scheme";
  }
}

TEST_F(MainMenuTest, AudioValuesSetTogglesAndVolumesOnlyForExactlyOneOrZero) {
  // Without this the opening would be a first run and save both audio values as 1.
  store->setInt("First Time Play", 1);
  store->setFloat("Sound Value", 0.0f);
  store->setFloat("Music Value", 0.0f);
  open("MainMenu");
  EXPECT_FALSE(toggle("Sound").isOn());
  EXPECT_FALSE(toggle("Music").isOn());
  EXPECT_EQ(clickSound().volume(), 0.0f);
  EXPECT_EQ(music().volume(), 0.0f);

  store->setFloat("Sound Value", 0.5f);
  store->setFloat("Music Value", 0.5f);
  // A new load brings back the volumes set in the scene file, so the click sound is not still at
  // the 0 from the first visit.
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  frames(1);
  // Neither 1.0 nor 0.0: the volumes keep what the scene gives them; the
  // music player uses the value itself.
  EXPECT_EQ(clickSound().volume(), 1.0f);
  EXPECT_EQ(music().volume(), 0.5f);
}

TEST_F(MainMenuTest, MenuRunsAtFullSpeedWhenEnteredFromAFrozenScene) {
  // The time scale belongs to the runtime, not the scene, so a freeze would carry over into the
  // menu if opening did not reset it.
  rt.time().timeScale = 0;
  open("MainMenu");
  EXPECT_EQ(rt.time().timeScale, 1.0);
}

// Ticking one scheme unticks the others, and those changes must not run their own handlers.
// Switching a scheme off clears all three keys, so a cascade from Steering could turn the 1, 0, 0
// just saved for Buttons into 0, 0, 0.
TEST_F(MainMenuTest, SchemeHandlersKeepOneKeyAndUntickTheOthersWithoutCascading) {
  open("MainMenu");
  ASSERT_TRUE(click("MainMenu/Settings"));
  settle();
  // Fresh: the steering toggle is on. Buttons on: scheme 0, steering off.
  ASSERT_TRUE(ui.setToggle(toggle("Buttons").object(), true));
  EXPECT_EQ(VehicleControls::scheme(), 0);
  EXPECT_EQ(schemeKeys(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(schemeToggles(), (std::vector<bool>{true, false, false}));

  ASSERT_TRUE(ui.setToggle(toggle("Steering").object(), true));
  // Scheme numbers do not follow the order of the toggles: Buttons is 0, Tilt is 1, Steering is 2.
  EXPECT_EQ(VehicleControls::scheme(), 2);
  EXPECT_EQ(schemeKeys(), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(schemeToggles(), (std::vector<bool>{false, true, false}));

  ASSERT_TRUE(ui.setToggle(toggle("Tilt").object(), true));
  EXPECT_EQ(VehicleControls::scheme(), 1);
  EXPECT_EQ(schemeKeys(), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(schemeToggles(), (std::vector<bool>{false, false, true}));

  // Turning the only active one off clears all keys and keeps the scheme.
  ASSERT_TRUE(ui.setToggle(toggle("Tilt").object(), false));
  // Switching off changes only the saved keys. The scheme stays at Tilt's 1, as there is no number
  // for "none".
  EXPECT_EQ(VehicleControls::scheme(), 1);
  EXPECT_EQ(schemeKeys(), (std::vector<int>{0, 0, 0}));
}

TEST_F(MainMenuTest, TheJoystickHasItsOwnToggleAndKeyBesideTheThree) {
  open("MainMenu");
  ASSERT_TRUE(click("MainMenu/Settings"));
  settle();
  ASSERT_TRUE(ui.setToggle(toggle("Joystick").object(), true));
  EXPECT_EQ(VehicleControls::scheme(), 3);
  // These three zeros look the same as no choice at all; only the Joystick key tells the two
  // apart.
  EXPECT_EQ(schemeKeys(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(store->getInt("Joystick"), 1);
  EXPECT_EQ(schemeToggles(), (std::vector<bool>{false, false, false}));
  // The next visit shows it chosen.
  ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
  frames(1);
  EXPECT_TRUE(toggle("Joystick").isOn());
  // Choosing another scheme clears it, and the three keys behave as always.
  ASSERT_TRUE(click("MainMenu/Settings"));
  settle();
  ASSERT_TRUE(ui.setToggle(toggle("Buttons").object(), true));
  EXPECT_EQ(VehicleControls::scheme(), 0);
  EXPECT_EQ(schemeKeys(), (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(store->getInt("Joystick"), 0);
  EXPECT_FALSE(toggle("Joystick").isOn());
  // Turning the joystick off touches its key alone.
  ASSERT_TRUE(ui.setToggle(toggle("Joystick").object(), true));
  ASSERT_TRUE(ui.setToggle(toggle("Joystick").object(), false));
  EXPECT_EQ(store->getInt("Joystick"), 0);
  // Like the other schemes, the joystick stays in use after its toggle is switched off.
  EXPECT_EQ(VehicleControls::scheme(), 3);
}

TEST_F(MainMenuTest, UntickingEachSchemeToggleSavesOffAndTheNextVisitShowsIt) {
  for (const char* name : {"Buttons", "Steering", "Tilt"}) {
    // Keeps each opening from being a first run, which would save Steering as 1 and tick it again
    // on the second load.
    store->setInt("First Time Play", 1);
    ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
    frames(1);
    ASSERT_TRUE(click("MainMenu/Settings"));
    settle();
    ASSERT_TRUE(ui.setToggle(toggle(name).object(), true)) << name;
    // Read back instead of written as a number, because each of the three toggles sets a different
    // scheme.
    int scheme = VehicleControls::scheme();
    ASSERT_TRUE(ui.setToggle(toggle(name).object(), false)) << name;
    EXPECT_EQ(schemeKeys(), (std::vector<int>{0, 0, 0})) << name;
    EXPECT_EQ(VehicleControls::scheme(), scheme) << name << ": off keeps the scheme in use";
    ASSERT_TRUE(rt.loadSceneNow("MainMenu"));
    frames(1);
    // With all three keys at 0 nothing is ticked, and the menu does not fall back to the first-run
    // choice of Steering.
    EXPECT_EQ(schemeToggles(), (std::vector<bool>{false, false, false})) << name;
  }
}

TEST_F(MainMenuTest, SetMobileControllerForwardsOnlyKnownSchemesAndWritesNoKey) {
  open("MainMenu");
  auto& menu = component<MenuController>("Controller");
  menu.SetMobileController(3);
  EXPECT_EQ(VehicleControls::scheme(), 3);
  // Neither 7 nor -1 is a known scheme, so the 3 set just before must survive both calls.
  menu.SetMobileController(7);
  menu.SetMobileController(-1);
  EXPECT_EQ(VehicleControls::scheme(), 3);
  // Still the first-run keys, with Steering at 1, although scheme 3 is in use: this call never
  // saves the choice.
  EXPECT_EQ(schemeKeys(), (std::vector<int>{0, 1, 0}));
}

TEST_F(MainMenuTest, SoundToggleOffMutesClicksAtOnceAndLeavesMusic) {
  open("MainMenu");
  ASSERT_TRUE(click("MainMenu/Settings"));
  // Each audio toggle owns one saved value and one source. Sound drives the click source on the
  // controller, Music drives the menu music, and neither may change the other.
  ASSERT_TRUE(ui.setToggle(toggle("Sound").object(), false));
  EXPECT_EQ(store->getFloat("Sound Value"), 0.0f);
  EXPECT_EQ(clickSound().volume(), 0.0f);
  EXPECT_EQ(store->getFloat("Music Value"), 1.0f);
  EXPECT_EQ(music().volume(), 1.0f);

  ASSERT_TRUE(ui.setToggle(toggle("Music").object(), false));
  EXPECT_EQ(store->getFloat("Music Value"), 0.0f);
  EXPECT_EQ(music().volume(), 0.0f);
  ASSERT_TRUE(ui.setToggle(toggle("Music").object(), true));
  EXPECT_EQ(store->getFloat("Music Value"), 1.0f);
  EXPECT_EQ(music().volume(), 1.0f);
}

struct PanelCase {
  const char* path;
  bool clicks;
  bool main, settings, exit;
};

// Exactly one of the main, settings and exit views is up at a time, so each move is checked on
// both the view left and the view entered.
TEST_F(MainMenuTest, PanelHandlersMoveBetweenTheThreeViews) {
  open("MainMenu");
  ASSERT_TRUE(click("MainMenu/Settings"));
  EXPECT_TRUE(active("SettingPanel"));
  EXPECT_FALSE(active("MainMenu"));
  settle();
  ASSERT_TRUE(click("SettingPanel/Panel/OK"));
  EXPECT_FALSE(active("SettingPanel"));
  EXPECT_TRUE(active("MainMenu"));

  ASSERT_TRUE(click("MainMenu/Exit"));
  EXPECT_TRUE(active("ExitPanel"));
  EXPECT_FALSE(active("MainMenu"));
  settle();
  // Counted after Exit was pressed, since that button may make a click of its own.
  int clicksBefore = clickSound().playCount();
  ASSERT_TRUE(click("ExitPanel/Panel/No"));
  EXPECT_FALSE(active("ExitPanel"));
  EXPECT_TRUE(active("MainMenu"));
  EXPECT_EQ(clickSound().playCount(), clicksBefore) << "the no button makes no click";

  // Called directly with no frame between them: the views switch inside the handlers and do not
  // wait for an update.
  component<MenuController>("Controller").Setting();
  component<MenuController>("Controller").BackToManu();
  EXPECT_TRUE(active("MainMenu"));
  EXPECT_FALSE(active("SettingPanel"));
  EXPECT_FALSE(rt.quitRequested());
}

TEST_F(MainMenuTest, YesEndsTheGameWithoutASound) {
  open("MainMenu");
  ASSERT_TRUE(click("MainMenu/Exit"));
  settle();
  int clicksBefore = clickSound().playCount();
  ASSERT_TRUE(click("ExitPanel/Panel/Yes"));
  // The run is only asked to end, so the test can go on and check the sound.
  EXPECT_TRUE(rt.quitRequested());
  EXPECT_EQ(clickSound().playCount(), clicksBefore);
}

TEST_F(MainMenuTest, EscapeAsksBeforeLeavingAndEscapeAgainSaysNo) {
  open("MainMenu");
  // Each Escape is pressed and released over separate frames, so the second one is a new press and
  // not the first still held.
  rt.input().injectKey(Key::Escape, true);
  frames(1);
  rt.input().injectKey(Key::Escape, false);
  frames(1);
  EXPECT_TRUE(active("ExitPanel"));
  rt.input().injectKey(Key::Escape, true);
  frames(1);
  rt.input().injectKey(Key::Escape, false);
  frames(1);
  EXPECT_FALSE(active("ExitPanel"));
  EXPECT_TRUE(active("MainMenu"));
  EXPECT_FALSE(rt.quitRequested());
}

TEST_F(MainMenuTest, ClicksSoundOnlyWhileSoundValueIsExactlyOne) {
  open("MainMenu");
  int before = clickSound().playCount();
  ASSERT_TRUE(click("MainMenu/Settings"));
  EXPECT_EQ(clickSound().playCount(), before + 1);
  // Changed in the store without telling the menu, so the handlers must read the value at each
  // press instead of keeping a copy from the start.
  store->setFloat("Sound Value", 0.0f);
  // The order matters: OK leaves the settings so that Exit can be reached, and No returns to the
  // menu so that Rate can.
  for (const char* path : {"SettingPanel/Panel/OK", "MainMenu/Exit", "ExitPanel/Panel/No", "MainMenu/Rate"}) {
    settle();
    ASSERT_TRUE(click(path)) << path;
  }
  EXPECT_EQ(clickSound().playCount(), before + 1);
}

TEST_F(MainMenuTest, LinksOpenTheirSettingsAndRateAndMoreShareThePage) {
  open("MainMenu");
  for (const char* path : {"MainMenu/Rate", "MainMenu/More", "MainMenu/Privacy", "MainMenu/MoreGame"})
    ASSERT_TRUE(click(path)) << path;
  // Links are recorded in click order: 0 is Rate, 1 More, 2 Privacy and 3 MoreGame. The test stops
  // here on a wrong count, because the lines below index the list.
  ASSERT_EQ(openedLinks().size(), 4u);
  EXPECT_EQ(openedLinks()[0], openedLinks()[1]);
  EXPECT_NE(openedLinks()[2], openedLinks()[0]);
  EXPECT_NE(openedLinks()[3], openedLinks()[0]);
  for (const std::string& url : openedLinks()) EXPECT_TRUE(isSafeLink(url)) << url;
}

TEST_F(MainMenuTest, WatchVideoAsksForTheRewardedAdOnlyAndStaysOnTheMenu) {
  open("MainMenu");
  int clicksBefore = clickSound().playCount();
  // The prefix counts shows of every ad kind, so a rise of exactly one also proves that no other
  // ad was shown along with the video.
  int showsBefore = calls("show ");
  ASSERT_TRUE(click("MainMenu/WatchVideo"));
  EXPECT_EQ(calls("show "), showsBefore + 1) << "the rewarded ad is shown whether or not it loaded";
  EXPECT_EQ(clickSound().playCount(), clicksBefore);
  EXPECT_TRUE(active("MainMenu"));
  EXPECT_EQ(rt.activeSceneName(), "MainMenu");
}

TEST_F(MainMenuTest, PlayRequestsAnInterstitialThenLoadsModesBehindTheLoadingScreen) {
  open("MainMenu");
  auto interstitial = ads.latest(ads::AdKind::Interstitial);
  ASSERT_TRUE(interstitial) << "the menu start asks the ad controller to initialise";
  // The test completes the load itself, so that an interstitial is ready when Play is pressed.
  ads.succeedLoad(interstitial->id());
  // Taken after opening, which has already written the first-run keys.
  auto keysBefore = keys();
  ASSERT_TRUE(click("MainMenu/Play"));
  EXPECT_EQ(calls("show #" + std::to_string(interstitial->id())), 1);
  EXPECT_TRUE(active("Loading"));
  EXPECT_EQ(keys(), keysBefore) << "play writes no key";
  ASSERT_TRUE(runUntilScene("ModeSelection")) << ::testing::PrintToString(log.texts());
}

TEST_F(MainMenuTest, GarageOpensTheGarageBehindTheLoadingScreenWithoutAnAd) {
  open("MainMenu");
  int clicksBefore = clickSound().playCount();
  auto interstitial = ads.latest(ads::AdKind::Interstitial);
  ASSERT_TRUE(interstitial);
  // Loaded on purpose: the zero shows below then come from the Garage button not asking, and not
  // from having nothing to show.
  ads.succeedLoad(interstitial->id());
  ASSERT_TRUE(click("MainMenu/Garage"));
  EXPECT_TRUE(active("Loading"));
  EXPECT_EQ(clickSound().playCount(), clicksBefore + 1);
  EXPECT_EQ(calls("show #" + std::to_string(interstitial->id())), 0);
  ASSERT_TRUE(runUntilScene("Garage")) << ::testing::PrintToString(log.texts());
}

// The promise on the video button holds: each watched video pays the same
// 1000 cash as the item store's reward, and the reward of a video watched
// elsewhere is not paid again here.
TEST_F(MainMenuTest, EachWatchedVideoPaysAThousandCash) {
  store->setInt("Cash", 250);
  open("MainMenu");
  ASSERT_TRUE(click("MainMenu/WatchVideo"));
  auto video = ads.latest(ads::AdKind::Rewarded);
  ASSERT_TRUE(video);
  // The same ad pays twice here to stand for two rewards: 250 + 1000 = 1250, then 2250.
  ads.earnReward(video->id());
  EXPECT_EQ(store->getInt("Cash"), 1250);
  ads.earnReward(video->id());
  EXPECT_EQ(store->getInt("Cash"), 2250);

  // An empty scene, enough to replace the menu and end its listening before the last reward
  // arrives.
  rt.registerScene("Elsewhere", [](Runtime&, Scene&) { return true; });
  rt.loadScene("Elsewhere");
  frames(2);
  ads.earnReward(video->id());
  EXPECT_EQ(store->getInt("Cash"), 2250) << "the menu no longer listens once it is gone";
}

// A press before a video has loaded shows nothing, so the button tells the
// player beforehand: it reads "NO VIDEO YET" until one is ready, and again
// once the shown one is replaced by the next, still loading.
TEST_F(MainMenuTest, TheVideoButtonSaysWhetherAVideoIsReady) {
  open("MainMenu");
  // The reference stays good through the test because the menu is never reloaded.
  Label& label = component<Label>("MainMenu/WatchVideo/Label");
  EXPECT_EQ(label.text, "NO VIDEO YET");
  EXPECT_LT(label.color.a, 0.9f) << "faded";
  ASSERT_TRUE(click("MainMenu/WatchVideo"));  // still pressable: the ad controller is asked all the same
  EXPECT_EQ(label.text, "NO VIDEO YET");
  EXPECT_FALSE(active("Reward Notice/Box"));

  auto video = ads.latest(ads::AdKind::Rewarded);
  ASSERT_TRUE(video);
  // A failed load must leave the label as it was, since there is still nothing to show.
  ads.failLoad(video->id());
  frames(1);
  EXPECT_EQ(label.text, "NO VIDEO YET");
  ASSERT_TRUE(click("MainMenu/WatchVideo"));
  // Asked for again because the press after a failure can start a new request, and the failed ad's
  // id would then be out of date.
  video = ads.latest(ads::AdKind::Rewarded);
  ads.succeedLoad(video->id());
  frames(1);
  EXPECT_EQ(label.text, "FREE VIDEO");
  EXPECT_FLOAT_EQ(label.color.a, 1.0f) << "the scene's own colour";
  // Showing the loaded video uses it up, so the label goes back until the next one has loaded.
  ASSERT_TRUE(click("MainMenu/WatchVideo"));
  frames(1);
  EXPECT_EQ(label.text, "NO VIDEO YET");
}

// The reward is seen arriving: a notice of the 1000 cash, once per reward,
// that closes by itself and leaves the menu's buttons pressable meanwhile.
TEST_F(MainMenuTest, AWatchedVideoShowsItsCashArrivingThenTheNoticeCloses) {
  open("MainMenu");
  ASSERT_TRUE(click("MainMenu/WatchVideo"));
  auto video = ads.latest(ads::AdKind::Rewarded);
  ASSERT_TRUE(video);
  // A full second after the press with no reward: the press alone must not bring up the notice.
  frames(60);
  EXPECT_FALSE(active("Reward Notice/Box")) << "no reward, no notice";
  ads.earnReward(video->id());
  frames(1);
  EXPECT_TRUE(active("Reward Notice/Box"));
  EXPECT_EQ(component<Label>("Reward Notice/Box/Title").text, "+1000 CASH");
  // click() fails when something covers the widget, so this also tests that the notice lets the
  // pointer through.
  EXPECT_TRUE(click("MainMenu/Settings")) << "the notice does not cover the menu's buttons";
  settle();
  EXPECT_TRUE(click("SettingPanel/Panel/OK"));
  // About three more seconds, on top of the half second spent in the settings, by which time the
  // notice must have closed itself.
  frames(static_cast<int>(3.0 / kDt));
  EXPECT_FALSE(active("Reward Notice/Box"));
  // No cash was saved at the start, so 1000 means the reward was paid once and the notice added
  // nothing.
  EXPECT_EQ(store->getInt("Cash"), 1000);
}

}  // namespace
}  // namespace ih::testing
