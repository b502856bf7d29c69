// Level set-up and the gameplay side of the control scheme and audio
// preferences, on the real "GamePlay" and "GamePlayFreeRide" scenes.
#include "level/gameplay_fixture.hpp"

namespace ih::testing {
namespace {

// Paths of the switches inside the settings panel. The same path serves to read a toggle's state
// and to click it, but the tests open the panel before clicking.
constexpr const char* kButtonsToggle = "Canvas/SettingPanel/Box/ButtonsOption/Buttons";
constexpr const char* kSteeringToggle = "Canvas/SettingPanel/Box/SteeringOption/Steering";
constexpr const char* kTiltToggle = "Canvas/SettingPanel/Box/TiltOption/Tilt";
constexpr const char* kJoystickToggle = "Canvas/SettingPanel/Box/JoystickOption/Joystick";

class SetupTest : public GameplayTest {
 protected:
  // Reads the toggle component itself, so it also works while the settings panel is closed.
  bool toggleOn(const char* path) { return component<Toggle>(path).isOn(); }
};

// ---- control scheme restore and re-apply ----

struct SchemeCase {
  // Scheme numbers as used below: 0 is buttons, 1 tilt, 2 the steering wheel and 3 the joystick.
  // The value 9 is no scheme, only a mark in this table.
  const char* name;
  int buttons, steering, tilt;  // saved before the scene starts
  int scheme;                   // in use once the scene runs (9: untouched)
  bool buttonsOn, steeringOn, tiltOn;
  int keyTilt;  // "Tilt" once the scene runs; "Buttons" and "Steering" always read 0
};

class SchemeRestore : public SetupTest, public ::testing::WithParamInterface<SchemeCase> {};

// Checks three things that must agree after a scene start: the scheme in use, the toggles shown
// and the keys left behind. The keys do not simply keep their values: only Tilt can still read 1.
TEST_P(SchemeRestore, SceneStartUsesTheSavedSchemeAndRewritesTheKeys) {
  const SchemeCase& c = GetParam();
  firstRunKeys(kCareer, 0);
  setInt(keys::Buttons, c.buttons);
  setInt(keys::Steering, c.steering);
  setInt(keys::Tilt, c.tilt);
  VehicleControls::setScheme(3);  // so that "nothing switched" shows
  load("GamePlay");
  frames(2);

  // For the mark 9 the expected scheme is the 3 set just before loading, so a start that wrongly
  // fell back to some default would be noticed.
  EXPECT_EQ(VehicleControls::scheme(), c.scheme == 9 ? 3 : c.scheme);
  EXPECT_EQ(toggleOn(kButtonsToggle), c.buttonsOn);
  EXPECT_EQ(toggleOn(kSteeringToggle), c.steeringOn);
  EXPECT_EQ(toggleOn(kTiltToggle), c.tiltOn);
  EXPECT_EQ(getInt(keys::Buttons), 0);
  EXPECT_EQ(getInt(keys::Steering), 0);
  EXPECT_EQ(getInt(keys::Tilt), c.keyTilt);
}

// Buttons win over steering and steering over tilt when several keys are set. A key counts only
// when it is exactly 1: with 2, 5 and 1 the first two are passed over and tilt is used.
INSTANTIATE_TEST_SUITE_P(
    Saved, SchemeRestore,
    ::testing::Values(SchemeCase{"Buttons", 1, 0, 0, 0, true, false, false, 0},
                      SchemeCase{"SteeringFreshInstall", 0, 1, 0, 2, false, true, false, 0},
                      SchemeCase{"Tilt", 0, 0, 1, 1, false, false, true, 1},
                      SchemeCase{"None", 0, 0, 0, 9, false, false, false, 0},
                      SchemeCase{"ButtonsBeatSteeringAndTilt", 1, 1, 1, 0, true, false, false, 0},
                      SchemeCase{"SteeringBeatsTilt", 0, 1, 1, 2, false, true, false, 0},
                      SchemeCase{"OnlyExactlyOneCounts", 2, 5, 1, 1, false, false, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SetupTest, AJoystickChoiceIsUsedInEveryGameplaySceneAndKeptWhileTheThreeKeysStayZero) {
  for (const char* scene : {"GamePlay", "GamePlayFreeRide"}) {
    firstRunKeys(kCareer, 0);
    // The first-run keys choose the steering wheel, so that choice is removed to leave the
    // joystick as the only one saved.
    setInt(keys::Steering, 0);
    setInt(keys::Joystick, 1);
    // Starts from buttons, so that finding 3 afterwards proves the scene start made the switch. It
    // is repeated for each scene because the scheme carries over from one load to the next.
    VehicleControls::setScheme(0);
    load(scene);
    frames(2);
    EXPECT_EQ(VehicleControls::scheme(), 3) << scene;
    EXPECT_TRUE(toggleOn(kJoystickToggle)) << scene;
    EXPECT_FALSE(toggleOn(kButtonsToggle) || toggleOn(kSteeringToggle) || toggleOn(kTiltToggle)) << scene;
    EXPECT_EQ(getInt(keys::Joystick), 1) << scene;
    EXPECT_EQ(getInt(keys::Buttons) + getInt(keys::Steering) + getInt(keys::Tilt), 0) << scene;
  }
  // Chosen on the gameplay panel, in place of tilt: the keys as the panel writes them.
  setInt(keys::Joystick, 0);
  setInt(keys::Tilt, 1);
  load("GamePlay");
  frames(2);
  ASSERT_EQ(getInt(keys::Tilt), 1);
  // The toggle is set directly because the settings panel is not open for a click. Its change
  // handler still has to switch the scheme, clear the tilt key and turn the tilt toggle off.
  component<Toggle>(kJoystickToggle).setIsOn(true);
  frames(1);
  EXPECT_EQ(VehicleControls::scheme(), 3);
  EXPECT_EQ(getInt(keys::Tilt), 0);
  EXPECT_EQ(getInt(keys::Joystick), 1);
  EXPECT_FALSE(toggleOn(kTiltToggle));
}

// Follows from the key rewriting at scene start: the first load uses the wheel and sets its key
// back to 0, so the second load finds no choice and leaves the scheme alone.
TEST_F(SetupTest, AfterTheFreshInstallSceneTheNextSceneSwitchesNothing) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  frames(2);
  ASSERT_EQ(VehicleControls::scheme(), 2);
  // A value the first start did not choose; if the second load restored the wheel again, it would
  // read 2 instead of 3.
  VehicleControls::setScheme(3);
  load("GamePlay");
  frames(2);
  EXPECT_EQ(VehicleControls::scheme(), 3);
  EXPECT_FALSE(toggleOn(kSteeringToggle));
}

// ---- the settings panel's handlers ----

TEST_F(SetupTest, SteeringToggleOnSwitchesToTheWheelAndClearsTheOtherToggles) {
  firstRunKeys(kCareer, 0);
  setInt(keys::Steering, 0);
  // The scene start sets this key back to 0 but leaves the buttons toggle on, which gives the
  // steering click below something to turn off.
  setInt(keys::Buttons, 1);
  load("GamePlay");
  closeBriefing();
  ASSERT_TRUE(click("Canvas/Controls Hint/Box/OK"));  // the first briefing's hint covers the screen
  ASSERT_TRUE(click("Canvas/GameUI/Settings"));
  ASSERT_TRUE(active("Canvas/SettingPanel"));
  ASSERT_TRUE(toggleOn(kButtonsToggle));
  ASSERT_TRUE(click(kSteeringToggle));
  EXPECT_EQ(VehicleControls::scheme(), 2);
  EXPECT_EQ(getInt(keys::Buttons), 0);
  // Unlike the scene start, a click on the panel leaves the chosen scheme's key at 1. The next two
  // clicks pass the choice on to tilt and then to buttons, each clearing the one before.
  EXPECT_EQ(getInt(keys::Steering), 1);
  EXPECT_EQ(getInt(keys::Tilt), 0);
  EXPECT_FALSE(toggleOn(kButtonsToggle));
  EXPECT_FALSE(toggleOn(kTiltToggle));

  ASSERT_TRUE(click(kTiltToggle));
  EXPECT_EQ(VehicleControls::scheme(), 1);
  EXPECT_EQ(getInt(keys::Steering), 0);
  EXPECT_EQ(getInt(keys::Tilt), 1);
  EXPECT_FALSE(toggleOn(kSteeringToggle));

  ASSERT_TRUE(click(kButtonsToggle));
  EXPECT_EQ(VehicleControls::scheme(), 0);
  EXPECT_EQ(getInt(keys::Buttons), 1);
  EXPECT_EQ(getInt(keys::Tilt), 0);
  EXPECT_FALSE(toggleOn(kTiltToggle));
}

TEST_F(SetupTest, TurningTheOnlySchemeOffClearsAllKeysAndKeepsTheScheme) {
  firstRunKeys(kCareer, 0);
  setInt(keys::Steering, 0);
  setInt(keys::Tilt, 1);
  load("GamePlay");
  closeBriefing();
  ASSERT_TRUE(click("Canvas/Controls Hint/Box/OK"));
  ASSERT_TRUE(click("Canvas/GameUI/Settings"));
  ASSERT_EQ(VehicleControls::scheme(), 1);
  // Tilt is already on, so this click turns it off with nothing chosen in its place. All three
  // keys end at 0, while the driving controls stay on tilt.
  ASSERT_TRUE(click(kTiltToggle));
  EXPECT_FALSE(toggleOn(kTiltToggle));
  EXPECT_EQ(getInt(keys::Buttons), 0);
  EXPECT_EQ(getInt(keys::Steering), 0);
  EXPECT_EQ(getInt(keys::Tilt), 0);
  EXPECT_EQ(VehicleControls::scheme(), 1);
}

// The tilt key is left at 1 as a witness: the calls change the scheme in use but must not touch
// the saved choice. Numbers outside 0 to 3, here 7 and -1, leave the scheme as it was.
TEST_F(SetupTest, SetMobileControllerForwardsOnlyTheFourSchemesAndWritesNoKey) {
  firstRunKeys(kCareer, 0);
  setInt(keys::Steering, 0);
  setInt(keys::Tilt, 1);
  load("GamePlay");
  frames(1);
  gm().SetMobileController(3);
  EXPECT_EQ(VehicleControls::scheme(), 3);
  gm().SetMobileController(7);
  EXPECT_EQ(VehicleControls::scheme(), 3);
  gm().SetMobileController(-1);
  EXPECT_EQ(VehicleControls::scheme(), 3);
  EXPECT_EQ(getInt(keys::Tilt), 1);
  EXPECT_EQ(getInt(keys::Buttons), 0);
  EXPECT_EQ(getInt(keys::Steering), 0);
}

// ---- audio ----

struct AudioCase {
  // One saved value is written to both keys, while the expected volumes are separate because the
  // two sources start from different scene values.
  const char* name;
  float saved;       // "Sound Value" and "Music Value" at scene start
  float click, music;  // volumes once the scene started (scene values: 1 and 0.6)
};

class AudioAtStart : public SetupTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(AudioAtStart, VolumesFollowOnlyExactlyOnOrOff) {
  const AudioCase& c = GetParam();
  firstRunKeys(kCareer, 0);
  setFloat(keys::SoundValue, c.saved);
  setFloat(keys::MusicValue, c.saved);
  load("GamePlay");
  // The click the manager plays is the source it ends up with after its
  // second start step (its own object's), and that must carry the preference.
  ASSERT_TRUE(gm().ClickSound);
  EXPECT_FLOAT_EQ(gm().ClickSound->volume(), c.click);
  EXPECT_FLOAT_EQ(gm().MenuMusic->volume(), c.music);
}

// Only 1 and 0 are obeyed. With 0.5 neither source is touched, so the click stays at 1 and the
// music at 0.6.
INSTANTIATE_TEST_SUITE_P(Saved, AudioAtStart,
                         ::testing::Values(AudioCase{"On", 1.0f, 1.0f, 1.0f}, AudioCase{"Off", 0.0f, 0.0f, 0.0f},
                                           AudioCase{"Other", 0.5f, 1.0f, 0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The steps depend on their order. After 0 has silenced both sources, 0.25 must leave them silent;
// after 1 has turned them up, 3 must leave them at 1. Each value that is not obeyed thus shows the
// previous volume.
TEST_F(SetupTest, GameSoundAndGameMusicRereadTheValuesAndWriteNothing) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  AudioSource& click = *gm().ClickSound;
  AudioSource& music = *gm().MenuMusic;

  struct Step {
    float value, clickAfter, musicAfter;
  } steps[] = {{0.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {3.0f, 1.0f, 1.0f}};
  for (const Step& s : steps) {
    store->setFloat(keys::SoundValue, s.value);
    store->setFloat(keys::MusicValue, s.value);
    gm().GameSound();
    gm().GameMusic();
    EXPECT_FLOAT_EQ(click.volume(), s.clickAfter) << s.value;
    EXPECT_FLOAT_EQ(music.volume(), s.musicAfter) << s.value;
    EXPECT_FLOAT_EQ(getFloat(keys::SoundValue), s.value);
    EXPECT_FLOAT_EQ(getFloat(keys::MusicValue), s.value);
  }
}

// ---- first start step ----

TEST_F(SetupTest, FirstStartLogsTheSavedValuesAndActivatesTheCareerLevel) {
  firstRunKeys(kCareer, 0);
  setFloat(keys::SoundValue, 0.0f);
  load("GamePlay");
  EXPECT_TRUE(log.contains("Sound Value 0"));
  EXPECT_TRUE(log.contains("Level Number 0"));
  EXPECT_TRUE(log.contains("level number0"));
  EXPECT_FALSE(log.contains("Level Number Free0"));
  EXPECT_TRUE(active("Levels/Level 0"));
  // Level 0's time in Career. Both the running clock and the total start from it, and it stays
  // untouched while the briefing is open.
  EXPECT_FLOAT_EQ(gm().gameTime, 150);
  EXPECT_FLOAT_EQ(gm().totaltime, 150);
  EXPECT_EQ(text("Canvas/GameUI/TimerPlate/Timer"), "150");
  EXPECT_EQ(gm().playerScript.get(), &truck());
  EXPECT_FALSE(active("Loading"));
  EXPECT_TRUE(active("Canvas/Objective"));
  EXPECT_FALSE(active("Driving Controls"));
  EXPECT_TRUE(gm().isObjective);
  EXPECT_FLOAT_EQ(gm().ParkingTime, 4);
  EXPECT_FALSE(gm().gameOver || gm().isMissionCompleted || gm().timeOver || gm().isPause);
  // Comparing the whole list also rules out a second start event, which a search for the one name
  // would let through.
  EXPECT_EQ(analytics->events(), std::vector<std::string>{"level_started_LevelLoaded_GamePlay __0"});
}

TEST_F(SetupTest, FreeRideLogsItsLevelNumberAndSendsTheCareerNumberToAnalytics) {
  firstRunKeys(kFreeRide, 0);
  setFloat(keys::SoundValue, 1.0f);
  setInt(keys::LevelNumber, 4);  // the start event carries the Career number in both modes
  load("GamePlayFreeRide");
  EXPECT_TRUE(log.contains("Sound Value 1"));
  EXPECT_TRUE(log.contains("Level Number Free0"));
  EXPECT_FALSE(log.contains("Level Number 4"));
  EXPECT_TRUE(active("Levels/Level 0"));
  // The free ride scene has its own times: 60 for its first level against 150 in Career.
  EXPECT_FLOAT_EQ(gm().gameTime, 60);
  EXPECT_EQ(analytics->events(), std::vector<std::string>{"level_started_LevelLoaded_GamePlay __4"});
}

TEST_F(SetupTest, ASecondManagerGoesAtTheEndOfTheFrameAndTheFirstStaysInstance) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  // Kept as a plain pointer to compare addresses: the instance must be this same object after the
  // copy has come and gone.
  gameManager* first = gameManager::instance.get();
  ASSERT_NE(first, nullptr);
  // The first manager logged the same lines when it started. Without clearing them, the check for
  // "Sound Value 1" could not tell whether the copy ran.
  log.clear();
  // A copy of the manager's object, made while the scene runs: it has its
  // own first start step.
  SceneObject& copy = rt.create("Game Manager 2");
  // Kept inactive while its fields are filled in. Its first start step runs on activation and
  // needs the level list and times to be there by then.
  copy.setActive(false);
  gameManager& second = copy.add<gameManager>();
  second.Levels = first->Levels;
  second.GameTime = first->GameTime;
  second.MenuMusic = first->MenuMusic;
  // Switched off so that finding it active again is proof that the copy's first start step ran.
  first->Levels[0]->setActive(false);
  copy.setActive(true);
  rt.frame(kDt);
  // It still ran its first start step: the level was activated again and the values logged.
  EXPECT_TRUE(first->Levels[0]->activeSelf());
  EXPECT_TRUE(log.contains("Sound Value 1"));
  EXPECT_TRUE(rt.find("Game Manager 2") == nullptr);
  EXPECT_EQ(gameManager::instance.get(), first);
  EXPECT_NE(rt.find("Game Manager"), nullptr);
}

// With no mode the clock stays at 0. That does not fail the level while the briefing is open; once
// it closes, the time counts as run out and the usual failure follows, with its panel after two
// seconds.
TEST_F(SetupTest, WithoutAModeNoLevelShowsAndTheLevelFailsOnceTheBriefingCloses) {
  firstRunKeys(kCareer, 0);
  setInt(keys::Modes, 0);
  load("GamePlay");
  frames(2);
  EXPECT_FALSE(active("Levels/Level 0"));
  EXPECT_FLOAT_EQ(gm().gameTime, 0);
  EXPECT_EQ(text("Canvas/GameUI/TimerPlate/Timer"), "120");
  EXPECT_FALSE(gm().timeOver);
  closeBriefing();
  EXPECT_TRUE(gm().timeOver);
  EXPECT_TRUE(gm().gameOver);
  EXPECT_EQ(text("Canvas/GameUI/TimerPlate/Timer"), "00:00:00");
  run(2.1);
  EXPECT_TRUE(active("Canvas/ObjectiveFailed"));
}

struct MissingLevelCase {
  const char* name;
  const char* scene;
  int mode, level;
  const char* grid;
};

class MissingLevel : public SetupTest, public ::testing::WithParamInterface<MissingLevelCase> {};

// A level number outside the list must not crash or start anything. The manager logs a single
// error and sends the player to the level grid that belongs to the mode.
TEST_P(MissingLevel, LogsOneErrorAndGoesToTheModesGrid) {
  const MissingLevelCase& c = GetParam();
  firstRunKeys(c.mode, c.level);
  load(c.scene);
  // Counts every error line, so a second error caused by going on without a level would fail the
  // test too.
  int errors = 0;
  for (const LogLine& l : log.lines())
    if (l.level == LogLevel::Error) ++errors;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(log.contains("no level object for level number " + std::to_string(c.level)));
  EXPECT_TRUE(runUntilScene(c.grid, 2)) << rt.activeSceneName();
  // A level that never starts sends no start event.
  for (const std::string& e : analytics->events()) EXPECT_THAT(e, ::testing::Not(::testing::HasSubstr("level_started"))) << e;
  EXPECT_FALSE(log.contains("level number" + std::to_string(c.level)));
}

// The Career levels end at 15, so 16 is the first number past them; -1 covers the lower end.
INSTANTIATE_TEST_SUITE_P(Modes, MissingLevel,
                         ::testing::Values(MissingLevelCase{"CareerPastTheLast", "GamePlay", kCareer, 16, "CareerLevels"},
                                           MissingLevelCase{"CareerNegative", "GamePlay", kCareer, -1, "CareerLevels"},
                                           MissingLevelCase{"FreeRidePastTheLast", "GamePlayFreeRide", kFreeRide, 7, "FreeLevels"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The level-specific openings follow the Career number, in the Free ride scene too.
TEST_F(SetupTest, FreeRideWithCareerNumberElevenSteersAsAShipAndShowsTheControlsAfterTwoSeconds) {
  firstRunKeys(kFreeRide, 0);
  setInt(keys::LevelNumber, 11);
  load("GamePlayFreeRide");
  Image& wheel = component<Image>("Driving Controls/Wheel/Picture");
  EXPECT_EQ(wheel.sprite, gm().ship_steering);
  EXPECT_TRUE(log.contains("ship"));
  EXPECT_FALSE(active("Driving Controls"));
  // The scene has no ship start camera: lend it one; the sequence reads it after its wait.
  SceneObject& startCam = rt.create("Ship Start Camera");
  gm().Level_12_StartCam = &startCam;
  // The checks at 1.9 s and 2.1 s bracket the two-second wait, after which the controls appear and
  // the start camera goes off together.
  run(1.9);
  EXPECT_FALSE(active("Driving Controls"));
  EXPECT_TRUE(startCam.activeSelf());
  run(0.2);
  EXPECT_TRUE(active("Driving Controls"));
  EXPECT_FALSE(startCam.activeSelf());
}

// Play time adds up as 2 s before the pause and 1.9 s after it, so at 3.9 s the start camera is
// still on; 0.2 s more passes the four seconds. The 5 s spent paused must not count, or the
// hand-over would already have happened.
TEST_F(SetupTest, CareerNumberSixHandsTheStartCameraOverAfterFourSecondsOfPlayTime) {
  firstRunKeys(kFreeRide, 0);
  setInt(keys::LevelNumber, 6);
  load("GamePlayFreeRide");
  SceneObject& startCam = rt.create("Level 7 Start Camera");
  SceneObject& followCam = rt.create("Level 7 Follow Camera");
  followCam.setActive(false);
  gm().Level_7_StartCam = &startCam;
  gm().Level_7_DrvCam = &followCam;
  run(2);
  gm().Pause();  // scaled time: a pause holds the hand-over
  run(5);
  EXPECT_TRUE(startCam.activeSelf());
  gm().Resume();
  run(1.9);
  EXPECT_TRUE(startCam.activeSelf());
  EXPECT_FALSE(followCam.activeSelf());
  run(0.2);
  EXPECT_FALSE(startCam.activeSelf());
  EXPECT_TRUE(followCam.activeSelf());
}

TEST_F(SetupTest, PositionPutsTheTruckOnTheLevelsMarkerAndLogs) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  closeBriefing();
  // The truck is first moved away and turned by 90 degrees, so that both its position and its
  // rotation have to be corrected by Position().
  placeTruck({10, 0.5f, 40});
  truck().object().transform().setRotation(Quat::euler(0, 90, 0));
  frames(2);
  log.clear();
  gm().Position();
  Vec3 marker = positionOf("Levels/Level 0/Start Marker");
  EXPECT_LT(distance(truck().transform().position(), marker), 0.01f);
  EXPECT_LT(angleBetween(truck().transform().rotation(), at("Levels/Level 0/Start Marker").transform().rotation()),
            0.1f);
  // The log was cleared just before the call, so this requires exactly these two lines in this
  // order.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"player position change", "level 0"}));
}

}  // namespace
}  // namespace ih::testing
