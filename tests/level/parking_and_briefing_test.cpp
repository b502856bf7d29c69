// Parking completion (the manager's countdown and FinishTrigger) and the
// objective briefing with its companions TextTyper, Timer and FadeUi.
#include "level/finish_trigger.hpp"
#include "level/gameplay_fixture.hpp"

namespace ih::testing {
namespace {

constexpr const char* kParkingLabel = "Canvas/Parking Timer";
constexpr const char* kBriefingText = "Canvas/Objective/Dialog/Text";

// Parking tests drive the manager's countdown by hand; the subclass further down reuses play()
// with a real trigger zone instead.
class ParkingTest : public GameplayTest {
 protected:
  // The keys go in before load() because the scene reads them as it starts. The briefing is closed
  // so that the level is under way when a test begins.
  void play() {
    firstRunKeys(kCareer, 0);
    load("GamePlay");
    closeBriefing();
  }
  // Calls ParkingTimeCounter once per frame, as a parking spot would.
  void park(double seconds) {
    // The frame runs first because the counter takes off the time of the frame just run. Rounding
    // turns the seconds into whole calls: park(0.15) makes 9, and park(kDt) exactly one.
    for (int i = 0; i < std::lround(seconds / kDt); ++i) {
      rt.frame(kDt);
      gm().ParkingTimeCounter();
    }
  }
};

TEST_F(ParkingTest, CounterShowsFourDownToZeroThenTheCompletionCameraThenCompletion) {
  play();
  rt.frame(kDt);
  gm().ParkingTimeCounter();
  EXPECT_TRUE(active(kParkingLabel));
  // One call has taken 1/60 s off 4, and the 3.98 left rounds back up to 4.
  EXPECT_EQ(text(kParkingLabel), "4");
  std::vector<std::string> shown{"4"};
  // With the call above, this spends about 3.92 of the 4 seconds, so the loop ends just short of
  // zero with the countdown still open.
  for (int i = 0; i < 3.9 / kDt; ++i) {
    rt.frame(kDt);
    gm().ParkingTimeCounter();
    // Only changes are recorded, so the list below proves the order of the numbers and that none
    // is skipped or comes back.
    if (text(kParkingLabel) != shown.back()) shown.push_back(text(kParkingLabel));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  EXPECT_FALSE(active("Levels/Level 0/Complete Camera"));
  EXPECT_FALSE(gm().isPause);
  // Nine more calls carry the countdown past zero, at most a few frames beyond it.
  park(0.15);
  EXPECT_TRUE(gm().IsParkingTimeCompleted);
  EXPECT_TRUE(active("Levels/Level 0/Complete Camera"));
  EXPECT_FALSE(active(kParkingLabel));
  EXPECT_TRUE(gm().isPause);  // the level countdown holds
  float held = gm().gameTime;
  // The counter is still called after completion, as with a truck left on the spot. This ends
  // about 1.87 s after zero, just before the 2 s wait is over.
  park(1.8);
  EXPECT_FLOAT_EQ(gm().gameTime, held);
  EXPECT_FALSE(gm().isMissionCompleted);
  park(1.3);  // 2 s to start the completion sequence, 1 s more to its panel
  EXPECT_TRUE(gm().isMissionCompleted);
  EXPECT_TRUE(active("Canvas/ObjectiveComplete"));
  // firstRunKeys left this at 1; finishing level 0 raises it to 2.
  EXPECT_EQ(getInt(keys::LevelCompleted), 2);
}

TEST_F(ParkingTest, ResetHidesTheLabelAndTheNextCallStartsAgainFromFour) {
  play();
  // 168 calls take 2.8 s off 4 and leave 1.2, well inside the countdown, so the reset is seen to
  // undo real progress.
  park(2.8);
  ASSERT_NEAR(gm().ParkingTime, 1.2, 0.05);
  gm().ParkingTimeReset();
  EXPECT_FLOAT_EQ(gm().ParkingTime, 4);
  EXPECT_FALSE(active(kParkingLabel));
  // A single call: 3.98 s are left, shown as 4. Had the old 1.2 s been kept, the label would read
  // 1.
  park(kDt);
  EXPECT_TRUE(active(kParkingLabel));
  EXPECT_EQ(text(kParkingLabel), "4");
}

TEST_F(ParkingTest, WhileIsParkingTheCounterDoesNotRun) {
  play();
  gm().IsParking = true;
  // Five seconds is longer than the whole countdown, so a counter that ignored the flag would have
  // completed by now.
  park(5);
  EXPECT_FLOAT_EQ(gm().ParkingTime, 4);
  EXPECT_FALSE(active(kParkingLabel));
  EXPECT_FALSE(gm().IsParkingTimeCompleted);
}

TEST_F(ParkingTest, TheLabelRoundsHalvesToTheEvenNeighbour) {
  const struct {
    float left;
    const char* shown;
  } cases[] = {{3.5f, "4"}, {2.5f, "2"}, {1.5f, "2"}, {0.5f, "0"}, {2.4f, "2"}, {2.6f, "3"}, {3.75f, "4"}};
  play();
  for (const auto& c : cases) {
    rt.frame(0.25);  // a frame time the countdown takes off exactly
    // The quarter second added here is what the call takes off again: 2.5 is set as 2.75 and comes
    // back as 2.5. Setting the time afresh keeps the cases independent, and none of them reaches
    // zero.
    gm().ParkingTime = c.left + 0.25f;
    gm().ParkingTimeCounter();
    // Compared exactly, since a value a hair off the half would no longer test the tie.
    ASSERT_EQ(gm().ParkingTime, c.left);
    EXPECT_EQ(text(kParkingLabel), c.shown) << c.left << " s left";
  }
}

TEST_F(ParkingTest, OnLevelSixTheTruckAndFollowCameraGoBeforeTheCompletionCamera) {
  play();
  // The scene holds level 0 only: give the manager level 6's objects.
  SceneObject& truck6 = rt.create("Level 7 Truck");
  SceneObject& follow = rt.create("Level 7 Follow Camera");
  SceneObject& camera = rt.create("Level 7 Complete Camera");
  // Starts switched off, so finding it active at the end proves that the manager turned it on.
  camera.setActive(false);
  gm().Level7_Truck = &truck6;
  gm().Level_7_DrvCam = &follow;
  // The camera is picked by CurrentLevel, which counts from 0, so index 6 needs seven entries.
  gm().LevelCompleteCameras.resize(7);
  gm().LevelCompleteCameras[6] = &camera;
  gm().CurrentLevel = 6;
  park(4.1);
  EXPECT_TRUE(gm().IsParkingTimeCompleted);
  EXPECT_FALSE(truck6.activeSelf());
  EXPECT_FALSE(follow.activeSelf());
  EXPECT_TRUE(camera.activeSelf());
  // Level 0 is the level really loaded, yet its camera stays off: CurrentLevel decides which one
  // is used.
  EXPECT_FALSE(active("Levels/Level 0/Complete Camera"));
}

// A FinishTrigger zone put where the truck can be moved in and out of it.
class FinishTriggerTest : public ParkingTest {
 protected:
  // Inside this class the name hides the fixture header's free addZone. The returned reference
  // belongs to an object in the scene, so it lasts only as long as the scene does.
  FinishTrigger& addZone(float stayTime) {
    SceneObject& zone = rt.create("Parking Spot", &at("Levels/Level 0"));
    // Kept inactive until the box and StayTime are set, so that the components do not start half
    // configured.
    zone.setActive(false);
    zone.transform().setPosition(kSpot);
    BoxCollider& box = zone.add<BoxCollider>();
    box.size = {8, 4, 10};
    box.center = {0, 2, 0};
    box.isTrigger = true;
    FinishTrigger& f = zone.add<FinishTrigger>();
    f.StayTime = stayTime;
    zone.setActive(true);
    return f;
  }
  // The zone reaches 4 to each side of kSpot in x, 5 in z, and from 0 to 4 in height. A truck set
  // down 0.3 up is inside it, and one moved 40 along z is far outside.
  void enter() { placeTruck(kSpot + Vec3{0, 0.3f, 0}); }
  void leave() { placeTruck(kSpot + Vec3{0, 0.3f, 40}); }
  static constexpr Vec3 kSpot{-40, 0, 20};
};

// The stay time goes 3, down to 1 after two seconds inside, back to 3 on leaving, then to about
// 0.2 and finally about -0.1, where completion is asked for.
TEST_F(FinishTriggerTest, LeavingAddsTwoSecondsAndCompletionIsAskedOnce) {
  play();
  FinishTrigger& zone = addZone(3);
  // Lets the trigger start and find its manager before the truck arrives.
  frames(2);
  ASSERT_EQ(zone.manager.get(), &gm());
  enter();
  run(2);
  EXPECT_NEAR(zone.StayTime, 1, 0.1);
  leave();
  // Physics needs a few frames to notice the move; the 0.1 s tolerances here cover that lag.
  frames(3);
  EXPECT_NEAR(zone.StayTime, 3, 0.1);
  EXPECT_EQ(log.count("levelCompelte: 2"), 0);
  enter();
  run(2.8);
  EXPECT_GT(zone.StayTime, 0);
  run(0.3);
  EXPECT_LT(zone.StayTime, 0);
  float after = zone.StayTime;
  // The truck is still inside, but the stay time no longer falls once completion has been asked
  // for. The wait also covers the second the completion sequence takes.
  run(1.2);
  EXPECT_FLOAT_EQ(zone.StayTime, after);
  EXPECT_TRUE(gm().isMissionCompleted);
  EXPECT_EQ(getInt(keys::LevelCompleted), 2);
  run(0.5);
  // Counted after a further half second on the spot, so a repeated request would show up as a
  // second line.
  EXPECT_EQ(log.count("Mission Completed Manager"), 1);
}

TEST_F(FinishTriggerTest, WithoutAGameManagerObjectTheStayTimeRunsDownAndNothingHappens) {
  play();
  // The trigger looks its manager up by object name when it starts, so the rename must come after
  // the scene loads and before the zone is added. gm() still works because it goes through
  // gameManager::instance.
  at("Game Manager").setName("Level Manager");
  FinishTrigger& zone = addZone(1);
  frames(2);
  ASSERT_FALSE(zone.manager);
  enter();
  run(2);
  // With no manager to ask, the time keeps falling past zero, here to about -1, unlike the zone
  // above that stops.
  EXPECT_LT(zone.StayTime, -0.5f);
  EXPECT_FALSE(gm().isMissionCompleted);
  run(1.5);
  EXPECT_FALSE(gm().isMissionCompleted);
  EXPECT_FALSE(active("Canvas/ObjectiveComplete"));
}

// ---- the briefing ----

struct ObjectiveCase {
  int mode, level;
  const char* text;  // nullptr: left as it was
};

// Needs no scene, since both lookups are static. The texts are compared letter for letter, odd
// spacing and spelling included. The cases take in both ends of levels that share a text (4 and 5,
// 12 and 15) and the numbers just outside each table, which give nullptr.
TEST(ObjectiveTexts, CareerAndFreeRideTables) {
  const char* parking = "Park army vehicle on the parking point";
  const char* cargo = "Drive army vehicle to load on the cargo truck and avoid road hurdles";
  const char* free04 = "Drive army vehicle and Collect checkpoints from the specific way point and avoid road hurdles";
  ObjectiveCase cases[] = {
      {kCareer, 0, "Drive Army vehicle to Pick the solider from the Army Base and avoid road hurdles"},
      {kCareer, 1, "Drive the army vehicle to pick up the howitzer gun  and avoid road hurdles"},
      {kCareer, 4, cargo},
      {kCareer, 5, cargo},
      {kCareer, 8, "Drive army vehicle to park  on specific point and avoid road hurdles"},
      {kCareer, 10, "Park army vehicle on the ship"},
      {kCareer, 11, "Drive the ship to moving the vehicles another point"},
      {kCareer, 12, parking},
      {kCareer, 15, parking},
      {kCareer, 16, nullptr},
      {kCareer, -1, nullptr},
      {kFreeRide, 0, free04},
      {kFreeRide, 4, free04},
      {kFreeRide, 5, " Drive army vehicle andCollect checkpoints from the specific way point and avoid road hurdles"},
      {kFreeRide, 6, nullptr},
      {kFreeRide, -1, nullptr},
  };
  for (const ObjectiveCase& c : cases) {
    const char* got =
        c.mode == kCareer ? Level_Objective::careerObjective(c.level) : Level_Objective::freeRideObjective(c.level);
    if (!c.text)
      EXPECT_EQ(got, nullptr) << c.mode << "/" << c.level;
    else
      EXPECT_STREQ(got, c.text) << c.mode << "/" << c.level;
  }
  // The length matters because the briefing types 0.1 s per character: 93 of them make the 9.3 s
  // expected in the timing test below.
  EXPECT_EQ(std::string(Level_Objective::freeRideObjective(5)).size(), 93u);
}

class BriefingTest : public GameplayTest {};

TEST_F(BriefingTest, TypesOntoTheSceneTextWithSoundThenShowsPlay) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  // Read before typing begins, because the briefing adds to the text the scene already holds
  // instead of replacing it.
  std::string sceneText = text(kBriefingText);
  const std::string objective = "Drive Army vehicle to Pick the solider from the Army Base and avoid road hurdles";
  EXPECT_TRUE(log.contains("level in object 0"));
  EXPECT_EQ(rt.time().timeScale, 1.0);
  EXPECT_FALSE(active("Driving Controls"));
  EXPECT_FALSE(active("Canvas/Objective/Dialog/Play"));
  // Typing starts after 0.2 s. Counting the frame load() ran, this stops at about 0.17 s, and the
  // next step reaches 0.27 s: past the first letter but short of the second at 0.3 s.
  run(0.15);
  EXPECT_EQ(text(kBriefingText), sceneText);
  run(0.1);
  EXPECT_EQ(text(kBriefingText), sceneText + "D");
  // The 80 characters take 0.2 + 8 = 8.2 s, so the 10 s limit leaves room.
  ASSERT_TRUE(runUntil([&] { return active("Canvas/Objective/Dialog/Play"); }, 10));
  EXPECT_EQ(text(kBriefingText), sceneText + objective);
  // One sound per character, spaces included.
  EXPECT_EQ(component<AudioSource>("Canvas/Objective").playCount(), static_cast<int>(objective.size()));
  EXPECT_TRUE(gm().isObjective);
}

TEST_F(BriefingTest, SoundOffTypesSilently) {
  firstRunKeys(kCareer, 0);
  // Must follow firstRunKeys, which sets the sound to 1, and come before the load.
  setFloat(keys::SoundValue, 0);
  load("GamePlay");
  ASSERT_TRUE(runUntil([&] { return active("Canvas/Objective/Dialog/Play"); }, 10));
  EXPECT_EQ(component<AudioSource>("Canvas/Objective").playCount(), 0);
}

TEST_F(BriefingTest, FreeRideLevelFiveTypesNinetyThreeLettersInAboutNinePointThreeSeconds) {
  firstRunKeys(kFreeRide, 5);
  // The Free ride scene has only level 0: give it the level-5 text through its own data.
  setInt(keys::LevelNumberFree, 0);
  load("GamePlayFreeRide");
  EXPECT_TRUE(log.contains("level in object free 0"));
  auto& briefing = component<Level_Objective>("Canvas/Objective");
  // Typing has not begun (0.2 s): swap in level 5's text the way the start step would.
  briefing.objective_text = Level_Objective::freeRideObjective(5);
  std::string before = text(kBriefingText);
  double t = 0;
  // The 12 s cap ends the loop if the button never appears, and the time check below then fails.
  while (!active("Canvas/Objective/Dialog/Play") && t < 12) {
    rt.frame(kDt);
    t += kDt;
  }
  EXPECT_NEAR(t, 0.2 + 9.3, 0.15);
  EXPECT_EQ(text(kBriefingText), before + briefing.objective_text);
  EXPECT_EQ(briefing.objective_text[0], ' ');
}

TEST_F(BriefingTest, AnUnknownLevelTypesWhateverTheTextHeldAndShowsPlayAfterAFifthOfASecond) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  auto& briefing = component<Level_Objective>("Canvas/Objective");
  std::string before = text(kBriefingText);
  // Run the start step again as for level 16: no text is chosen, the old one stays.
  setInt(keys::LevelNumber, 16);
  briefing.objective_text.clear();
  at("Canvas/Objective/Dialog/Play").setActive(false);
  // Called directly to read the level key again. The key is changed only after the load, so the
  // scene itself is still built for level 0.
  briefing.onStart();
  EXPECT_TRUE(log.contains("level in object 16"));
  run(0.15);
  EXPECT_FALSE(active("Canvas/Objective/Dialog/Play"));
  // Nothing to type, so the button comes right after the 0.2 s delay: absent at 0.15 s, there at
  // 0.25 s.
  run(0.1);
  EXPECT_TRUE(active("Canvas/Objective/Dialog/Play"));
  EXPECT_EQ(briefing.objective_text, "");
  EXPECT_EQ(text(kBriefingText), before);
}

TEST_F(BriefingTest, PlayStartsTheCountdownAndShowsTheHintOncePerInstall) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  // Long enough for a few letters only, so the briefing is closed in the middle of typing.
  run(0.5);
  closeBriefing();
  EXPECT_FALSE(active("Canvas/Objective/Dialog"));
  EXPECT_TRUE(active("Driving Controls"));
  EXPECT_FALSE(gm().isObjective);
  EXPECT_TRUE(active("Canvas/Controls Hint"));
  EXPECT_EQ(getInt(keys::Controlls), 2);
  float t = gm().gameTime;
  run(0.5);
  // Half a second of play must cost the countdown more than 0.4 s; the slack allows for frame
  // rounding.
  EXPECT_LT(gm().gameTime, t - 0.4f);

  // The next level's briefing does not show it again.
  load("GamePlay");
  closeBriefing();
  EXPECT_FALSE(active("Canvas/Controls Hint"));
  EXPECT_EQ(getInt(keys::Controlls), 2);
}

// The key counts the showings: the scene start takes it from 0 to 1, and closing the briefing at 1
// shows the hint once more and sets 2, after which it stays away.
TEST_F(BriefingTest, ControllsZeroShowsTheHintAtSceneStartAndAgainWhenTheBriefingCloses) {
  firstRunKeys(kCareer, 0);
  setInt(keys::Controlls, 0);
  load("GamePlay");
  EXPECT_TRUE(active("Canvas/Controls Hint"));
  EXPECT_EQ(getInt(keys::Controlls), 1);
  // Goes through the UI routing; a click that missed is caught by the assertion that follows.
  click("Canvas/Controls Hint/Box/OK");
  ASSERT_FALSE(active("Canvas/Controls Hint"));
  closeBriefing();
  EXPECT_TRUE(active("Canvas/Controls Hint"));
  EXPECT_EQ(getInt(keys::Controlls), 2);
}

// A hint the player never closed stays below every panel that follows it:
// the outcome's and the pause panel's buttons take the presses.
struct PanelOverHintCase {
  const char* name;
  std::function<void(gameManager&)> open;
  std::vector<const char*> buttons;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the type. It
// prints the case name in place of raw bytes.
void PrintTo(const PanelOverHintCase& c, std::ostream* os) { *os << c.name; }

class PanelOverHint : public BriefingTest, public ::testing::WithParamInterface<PanelOverHintCase> {};

TEST_P(PanelOverHint, ThePanelsButtonsAreOnTopOfTheHint) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  closeBriefing();
  ASSERT_TRUE(active("Canvas/Controls Hint"));
  GetParam().open(gm());
  // The completion panel appears only after its sequence has run, so give every panel time to
  // open.
  run(2.5);
  // Without the hint still open, the presses below would prove nothing about which is on top.
  ASSERT_TRUE(active("Canvas/Controls Hint")) << "left open";
  for (const char* path : GetParam().buttons) {
    ASSERT_TRUE(active(path)) << path;
    const ScreenRect& r = component<UiRect>(path).screenRect();
    // The topmost widget at the button's centre must be the button object itself.
    EXPECT_EQ(services->ui().pressTargetAt(r.centerX(), r.centerY()), &at(path)) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Panels, PanelOverHint,
    ::testing::Values(
        PanelOverHintCase{"Complete",
                          [](gameManager& g) { g.LevelCompleted(); },
                          {"Canvas/ObjectiveComplete/Box/Next", "Canvas/ObjectiveComplete/Box/Restart",
                           "Canvas/ObjectiveComplete/Box/Main Menu"}},
        PanelOverHintCase{"Failed",
                          [](gameManager& g) { g.LevelFailed(); },
                          {"Canvas/ObjectiveFailed/Box/Restart", "Canvas/ObjectiveFailed/Box/Main Menu"}},
        PanelOverHintCase{"Pause",
                          [](gameManager& g) { g.Pause(); },
                          {"Canvas/PausePanel/Box/Resume", "Canvas/PausePanel/Box/Restart",
                           "Canvas/PausePanel/Box/Main Menu"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- companions ----

TEST(TimerFormat, LeadingZeroMinutesAndTwoDigitSeconds) {
  // Minutes get a leading zero whatever their length, so 725 s, 12 minutes and 5 seconds, reads
  // 012:05. Seconds are cut, not rounded (59.9 gives 59), and an hour stays 60 minutes.
  struct {
    float t;
    const char* text;
  } cases[] = {{0, "00:00"}, {59.9f, "00:59"}, {60.1f, "01:00"}, {69, "01:09"}, {725, "012:05"}, {3600, "060:00"}};
  for (auto& c : cases) EXPECT_EQ(Timer::format(c.t), c.text) << c.t;
}

class CompanionTest : public GameplayTest {
 protected:
  // The base set-up must come first, as it installs the store and the scene files. The briefing is
  // left open.
  void SetUp() override {
    GameplayTest::SetUp();
    firstRunKeys(kCareer, 0);
    load("GamePlay");
  }
};

TEST_F(CompanionTest, TimerStartsFromTheSavedValueAndSavesOnBackAndHome) {
  // Written before the timer's object is activated, because the timer takes its starting value
  // from this key.
  setFloat(keys::TimerValue, 59.5f);
  SceneObject& o = rt.create("Play Time");
  o.setActive(false);
  Timer& timer = o.add<Timer>();
  o.setActive(true);
  run(0.6);
  EXPECT_NEAR(timer.gameplaytime, 60.1, 0.02);
  EXPECT_EQ(timer.strtime, "01:00");
  EXPECT_TRUE(log.contains("strtime: 01:00"));
  EXPECT_FLOAT_EQ(getFloat(keys::TimerValue), 59.5f);  // written only on the keys
  press(Key::Home);
  EXPECT_NEAR(getFloat(keys::TimerValue), 59.5 + 0.6 + kDt, 0.05);
  // Makes sure the next second counts, whatever the key press did to the time scale.
  rt.time().timeScale = 1;
  run(1);
  press(Key::Escape);
  EXPECT_NEAR(getFloat(keys::TimerValue), timer.gameplaytime, 0.05);
  // Home saved about 60.1, so a larger value shows that Escape wrote a new one.
  EXPECT_GT(getFloat(keys::TimerValue), 60.5f);
}

// The HUD's counter: leaving play by the pause button keeps the time too, and
// the pause panel's label shows it.
TEST_F(CompanionTest, TheHudTimerSavesWhenHiddenAndShowsTimePlayed) {
  Timer& timer = component<Timer>("Canvas/GameUI");
  // Hiding the HUD saves its timer over the key, so it has to happen before 100 is written;
  // showing it again then picks up the 100.
  at("Canvas/GameUI").setActive(false);
  setFloat(keys::TimerValue, 100);
  at("Canvas/GameUI").setActive(true);
  rt.time().timeScale = 1;
  run(2);
  at("Canvas/GameUI").setActive(false);
  EXPECT_NEAR(getFloat(keys::TimerValue), timer.gameplaytime, 0.001);
  EXPECT_GT(getFloat(keys::TimerValue), 101.9f);
  EXPECT_EQ(component<Label>("Canvas/PausePanel/Box/Time Played").text, "Time played " + Timer::format(timer.gameplaytime));
  // Shown again, it goes on from the kept value rather than an older one.
  at("Canvas/GameUI").setActive(true);
  frames(1);
  EXPECT_GT(timer.gameplaytime, 101.9f);
}

// Unlike the briefing, this replaces the label's old text. The first letter comes on the first
// frame and each later one after a full letterPause.
TEST_F(CompanionTest, TextTyperClearsItsLabelAndTypesOneLetterPerPause) {
  SceneObject& o = rt.create("Typed", &at("Canvas"));
  o.setActive(false);
  Label& label = o.add<Label>();
  label.text = "old";
  TextTyper& typer = o.add<TextTyper>();
  typer.objective_text = "abc";
  typer.letterPause = 0.5f;
  o.setActive(true);
  frames(1);
  EXPECT_EQ(label.text, "a");
  run(0.5);
  EXPECT_EQ(label.text, "ab");
  run(0.5);
  EXPECT_EQ(label.text, "abc");
  // Two more pauses' worth of time, to show that typing ends with the text.
  run(1);
  EXPECT_EQ(label.text, "abc");
}

TEST_F(CompanionTest, FadeUiTakesAboutOneSecondAndKeepsTheLastNonNegativeAlpha) {
  SceneObject& o = rt.create("Fader", &at("Canvas"));
  Image& img = o.add<Image>();
  FadeUi& fade = o.add<FadeUi>();
  fade.img = &img;
  fade.OnButtonClick();
  EXPECT_FLOAT_EQ(img.color.a, 1);
  run(0.5);
  EXPECT_NEAR(img.color.a, 0.5, 0.05);
  run(0.55);
  float last = img.color.a;
  EXPECT_GE(last, 0);
  // Each frame takes its own duration off the alpha, and a step that would go below zero is not
  // written. The last value is therefore less than one frame's step and need not be exactly 0.
  EXPECT_LT(last, kDt + 0.001);
  run(0.5);
  EXPECT_FLOAT_EQ(img.color.a, last);
  EXPECT_FLOAT_EQ(img.color.r, 1);
}

}  // namespace
}  // namespace ih::testing
