// The scene props, frame by frame on real scenes: the turntable with the
// pointer injected, the spinners, scrolling textures, timed and keyed props.
#include "mechanics/scene_props.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/components.hpp"
#include "platform/render/frame_scene.hpp"

#include "level/gameplay_fixture.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

// The fixture measures the turntable from outside: a test injects a pointer move, runs one frame
// and compares the yaw before and after. Tests further down that just need a loaded scene use this
// fixture too, and the turntable then merely turns in the background.
class SpinLogicTest : public testing::RuntimeTest {
 protected:
  SpinLogic* spin = nullptr;
  // Kept from call to call because moves are injected as absolute positions, while the axis comes
  // from the difference between two of them.
  float pointerX = 100;

  void SetUp() override {
    loadNow("Props", [this](Runtime& r) { spin = &r.create("Turntable").add<SpinLogic>(); });
  }
  // Heading from the forward vector: 0 along +Z, 90 along +X. The result lies between -180 and
  // 180, so two readings can't simply be subtracted.
  float yaw() const {
    Vec3 f = spin->transform().forward();
    return std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
  }
  // Degrees turned in one frame; `axis` is the horizontal pointer axis it reads.
  float frameTurning(float axis = 0) {
    pointerX += axis * 10;  // the axis is a tenth of the pixels moved
    rt.input().injectPointerMove(pointerX, 200);
    float before = yaw();
    frames(1);
    float d = yaw() - before;
    // Undoes the jump at the half turn: going from 179.8 to -179.7 gives -359.5, which becomes
    // 0.5. This holds as long as one frame turns less than 180 degrees.
    return d > 180 ? d - 360 : d < -180 ? d + 360 : d;
  }
  void press() { rt.input().injectPointerButton(PointerButton::Left, true); }
  void release() { rt.input().injectPointerButton(PointerButton::Left, false); }
};

TEST_F(SpinLogicTest, WithNoInputItTurnsHalfADegreeAFrameInThePositiveDirection) {
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(frameTurning(), 0.5f, 1e-3f) << i;
}

// With an axis of 1.5 the expected turns are 0 in the press frame, then -1.5, then -3 for as long
// as the drag is steady, and -2.95 in the first frame after release.
TEST_F(SpinLogicTest, ASteadyDragTurnsByTheAxisThenTwiceTheAxisAndCoastsBackTheSameWay) {
  const float a = 1.5f;
  press();
  EXPECT_NEAR(frameTurning(a), 0, 1e-4f) << "no turn in the frame of the press";
  EXPECT_EQ(spin->f_difX, 0);
  EXPECT_NEAR(frameTurning(a), -a, 1e-3f);
  EXPECT_EQ(spin->i_direction, -1);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(frameTurning(a), -2 * a, 1e-3f) << "held frame " << i;

  release();
  EXPECT_NEAR(frameTurning(), -(2 * a - 0.05f), 1e-3f) << "coasting loses 0.05 a frame";
  // At 0.05 a frame, falling from 2.95 to 0.5 takes 49 frames, so 100 are more than enough. The
  // tolerance below is one such loss wide, because the speed need not come to rest exactly on 0.5.
  for (int i = 0; i < 100; ++i) frameTurning();
  EXPECT_NEAR(frameTurning(), -0.5f, 0.051f) << "settles near half a degree, still negative";
}

TEST_F(SpinLogicTest, HeldWithTheAxisBackAtZeroItTurnsOnceMoreThenStandsStill) {
  const float a = 2;
  press();
  frameTurning(a);
  frameTurning(a);
  frameTurning(a);
  // The frame after the axis returns to zero still turns by half of the steady -2a, here -2
  // instead of -4. The frames after it must show that nothing more is carried over.
  EXPECT_NEAR(frameTurning(0), -a, 1e-3f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(frameTurning(0), 0, 1e-4f) << i;
}

TEST_F(SpinLogicTest, ADragToTheLeftTurnsThePositiveWay) {
  press();
  frameTurning(-1);
  EXPECT_NEAR(frameTurning(-1), 1, 1e-3f);
  EXPECT_EQ(spin->i_direction, 1);
}

TEST_F(SpinLogicTest, ASpeedJustAboveHalfADegreeStaysWhereItIs) {
  // Set directly, without a drag. One more loss of 0.05 would take 0.52 to 0.47, under the half
  // degree, so the speed has to be left alone instead of being lowered or snapped to 0.5.
  spin->f_difX = 0.52f;
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(frameTurning(), 0.52f, 1e-3f) << i;
}

// Spinners ---------------------------------------------------------------------

class SpinnerTest : public testing::RuntimeTest, public ::testing::WithParamInterface<double> {};

// Ninety degrees in 1.5 s is 60 degrees a second: one spinner counts up from 10 to 100, the other
// down from 200 to 110. Neither range crosses 0 or 360, so the angles compare directly.
TEST_P(SpinnerTest, AfterOneAndAHalfSecondsZHasTurnedNinetyDegreesEachWayAtAnyFrameRate) {
  antiClockRotation* up = nullptr;
  rotateImages* down = nullptr;
  loadNow("Props", [&](Runtime& r) {
    up = &r.create("Anti").add<antiClockRotation>();
    up->rotationEuler = {0, 0, 10};
    down = &r.create("Loading").add<rotateImages>();
    down->rotationEuler = {0, 0, 200};
  });
  const double dt = GetParam();
  // Gives 45, 90 or 216 frames, which all add up to 1.5 s. Rounding matters because a quotient a
  // hair under the whole number would otherwise be cut to one frame too few.
  const int n = static_cast<int>(std::lround(1.5 / dt));
  frames(n, dt);
  EXPECT_NEAR(up->rotationEuler.z, 100, 1e-2f);
  EXPECT_NEAR(down->rotationEuler.z, 110, 1e-2f);
  EXPECT_NEAR(up->transform().eulerAngles().z, 100, 1e-2f) << "the object's world rotation follows";
  EXPECT_NEAR(down->transform().eulerAngles().z, 110, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, SpinnerTest, ::testing::Values(1.0 / 30, 1.0 / 60, 1.0 / 144));

TEST_F(SpinLogicTest, SpinnersStandStillWhileTheTimeScaleIsZero) {
  auto* a = &rt.create("Anti").add<antiClockRotation>();
  frames(2);
  // Read after two running frames, so that whatever the component does on starting is already in
  // the baseline.
  const float z = a->rotationEuler.z;
  rt.time().timeScale = 0;
  frames(30);
  EXPECT_FLOAT_EQ(a->rotationEuler.z, z);
}

// Scrolling textures -----------------------------------------------------------

TEST_F(SpinLogicTest, WaterTenSecondsAfterStartIsOffsetFiveByFiveAndDoesNotWrap) {
  auto& water = rt.create("Water");
  auto& r = water.add<MeshRenderer>();
  water.add<waterMove>();
  frames(600);
  // Checked first because the offsets below depend on it: 5 after 10 s is 0.5 a second on both
  // axes. A wrapped offset would read near 0 or 1.
  ASSERT_NEAR(rt.time().time, 10, 1e-6);
  EXPECT_NEAR(r.material.mainTextureOffset.x, 5, 1e-3f);
  EXPECT_NEAR(r.material.mainTextureOffset.y, 5, 1e-3f);
}

class MonitorTest : public testing::RuntimeTest {
 protected:
  MeshRenderer* screen = nullptr;
  MeshRenderer* borrower = nullptr;
  MonitorController* monitor = nullptr;
  void SetUp() override {
    loadNow("Props", [this](Runtime& r) {
      screen = &r.create("Screen").add<MeshRenderer>();
      // Both start away from zero so the two rules can be told apart: x must be added to, y must
      // be cleared.
      screen->material.mainTextureOffset = {0.3f, 0.7f};
      borrower = &r.create("Screen2").add<MeshRenderer>();
      // The second renderer draws with the first one's material, yet still has a material of its
      // own that a wrong write would change.
      borrower->materialFrom = Ref<MeshRenderer>(screen);
      monitor = &r.create("Monitor").add<MonitorController>();
      monitor->speed = 0.2f;
      // The empty second entry makes the test that keeps this list also show that a missing
      // renderer does not stop the scrolling.
      monitor->Monitor = {Ref<MeshRenderer>(screen), Ref<MeshRenderer>()};
    });
  }
};

TEST_F(MonitorTest, EachPhysicsStepMovesXByDtTimesSpeedAndResetsY) {
  rt.time().fixedDuration = 0.02f;
  // The expected offset is built from the steps really taken, since frames and physics steps need
  // not match one to one. A step adds 0.02 * 0.2 = 0.004, so ten steps would take x from 0.3 to
  // 0.34.
  long long steps0 = rt.time().physicsStepCount;
  frames(10, 0.02);
  long long steps = rt.time().physicsStepCount - steps0;
  ASSERT_GT(steps, 0);
  EXPECT_NEAR(screen->material.mainTextureOffset.x, 0.3f + 0.004f * steps, 1e-5f);
  EXPECT_EQ(screen->material.mainTextureOffset.y, 0) << "a scene's y offset goes at the first step";
}

TEST_F(MonitorTest, ARendererBorrowingAMaterialScrollsTheOneItDrawsWith) {
  monitor->Monitor = {Ref<MeshRenderer>(borrower)};
  frames(10, 0.02);
  EXPECT_GT(screen->material.mainTextureOffset.x, 0.3f);
  EXPECT_EQ(borrower->material.mainTextureOffset.x, 0);
}

// Timed, pushed and keyed props -----------------------------------------------

TEST_F(SpinLogicTest, TireSmokeHidesTheFirstThreeChildrenAfterOneAndAHalfSeconds) {
  auto& smoke = rt.create("Smoke");
  std::vector<SceneObject*> kids;
  for (const char* n : {"A", "B", "C", "D"}) kids.push_back(&rt.create(n, &smoke));
  smoke.add<TurnOffTireSmoke>();
  frames(88);  // 1.47 s
  for (auto* k : kids) EXPECT_TRUE(k->activeSelf()) << k->name();
  // Brings the total to 92 frames, about 1.53 s, just past the limit. The fourth child shows that
  // hiding stops after three.
  frames(4);
  EXPECT_FALSE(kids[0]->activeSelf());
  EXPECT_FALSE(kids[1]->activeSelf());
  EXPECT_FALSE(kids[2]->activeSelf());
  EXPECT_TRUE(kids[3]->activeSelf());
}

TEST_F(SpinLogicTest, TireSmokeWithFewerThanThreeChildrenHidesWhatThereIs) {
  auto& smoke = rt.create("Smoke");
  auto& a = rt.create("A", &smoke);
  smoke.add<TurnOffTireSmoke>();
  // About 1.67 s, past the moment of hiding, with two of the three children absent.
  frames(100);
  EXPECT_FALSE(a.activeSelf());
}

TEST_F(SpinLogicTest, AnimSensorSwitchesTheAnimatorAndLogs) {
  auto& o = rt.create("Barrier");
  auto& anim = o.add<Animator>();
  auto& s = o.add<anim_sensor>();
  LogCapture log;
  s.StopAnim();
  EXPECT_FALSE(anim.enabled());
  s.StartAnim();
  EXPECT_TRUE(anim.enabled());
  EXPECT_TRUE(log.contains("stop"));
  EXPECT_TRUE(log.contains("start"));
}

class PushedTest : public testing::RuntimeTest {
 protected:
  // Declared in the derived fixture, so it is built after the base's runtime and destroyed before
  // it.
  PhysicsWorld world{rt};
};

TEST_F(PushedTest, ForceOnStartPushesInWorldAndBodyAxesDuringTheFirstStepOnly) {
  RigidBody* body = nullptr;
  loadNow("Props", [&](Runtime& r) {
    // Without gravity the push is what sets the velocity, so the figures below can be exact.
    world.setGravity({0, 0, 0});
    auto& barrel = r.create("Barrel");
    barrel.transform().setEulerAngles({0, 90, 0});  // its forward is world +X
    body = &barrel.add<RigidBody>();
    body->mass = 2;
    body->angularDrag = 0;
    auto& push = barrel.add<ForceOnStart>();
    push.force = {10, 0, 0};
    push.relativeForce = {0, 0, 10};
  });
  rt.time().fixedDuration = 0.02f;
  frames(3, 0.02);
  // 20 N on 2 kg for one 0.02 s step.
  EXPECT_NEAR(body->velocity().x, 0.2f, 1e-3f);
  // Tells the two kinds of force apart: were the relative one applied along world axes, x and z
  // would both be 0.1.
  EXPECT_NEAR(body->velocity().z, 0, 1e-3f);
  frames(10, 0.02);
  EXPECT_NEAR(body->velocity().x, 0.2f, 1e-3f) << "no further push";
}

TEST_F(SpinLogicTest, EntityByButtonTogglesOncePerPressHoweverLongHeld) {
  auto& lamp = rt.create("Headlights");
  auto& e = rt.create("Switch").add<EntityByButton>();
  e.key = Key::L;
  e.target = Ref<SceneObject>(&lamp);
  frames(1);
  rt.input().injectKey(Key::L, true);
  frames(5);
  EXPECT_FALSE(lamp.activeSelf());
  rt.input().injectKey(Key::L, false);
  // A frame with the key up has to pass, so that the next injection counts as a new press and not
  // as the old one still held.
  frames(1);
  rt.input().injectKey(Key::L, true);
  frames(1);
  EXPECT_TRUE(lamp.activeSelf()) << "pressed twice, back as it was";
}

class PoliceLightsTest : public testing::RuntimeTest {
 protected:
  static constexpr double kStep = 0.0125;  // a quarter of a light step, exact in binary
  PoliceLights* bar = nullptr;
  AudioSource* sirenSound = nullptr;
  PointLight *red = nullptr, *blue = nullptr;
  std::unique_ptr<SavedSettings> store = SavedSettings::inMemory();
  void SetUp() override {
    // Written before the scene loads, so the siren finds the value from its first frame.
    store->setFloat(keys::SoundValue, 1);  // the siren is a sound effect
    loadNow("Props", [this](Runtime& r) {
      auto& car = r.create("PoliceCar");
      red = &r.create("Red", &car).add<PointLight>();
      blue = &r.create("Blue", &car).add<PointLight>();
      sirenSound = &car.add<AudioSource>();
      bar = &car.add<PoliceLights>();
      bar->RedLights = {Ref<PointLight>(red)};
      bar->BlueLights = {Ref<PointLight>(blue)};
    });
  }
  // Runs the frame that sees the press, then lets go without running another. A frame must
  // therefore pass before the next call, or the key would not be seen up in between.
  void pressH() {
    rt.input().injectKey(Key::H, true);
    frames(1, kStep);
    rt.input().injectKey(Key::H, false);
  }
  // The step of the pattern and what the bar shows, 'R', 'B' or '.'.
  char shown() const { return red->enabled() ? 'R' : blue->enabled() ? 'B' : '.'; }
};

TEST_F(PoliceLightsTest, InactiveAtFirstTheBarAndSirenAreOff) {
  frames(3, kStep);
  EXPECT_FALSE(red->enabled());
  EXPECT_FALSE(blue->enabled());
  EXPECT_FALSE(sirenSound->enabled());
}

TEST_F(PoliceLightsTest, OnePressRunsTheTwelveStepPatternAtFiveHundredthsOfASecondAStep) {
  pressH();
  EXPECT_EQ(bar->lightNum, 1) << "the first active frame is step 1";
  EXPECT_EQ(shown(), 'R');
  EXPECT_TRUE(sirenSound->enabled());
  // Frames of 0.0125 s: a step every four frames, one cycle in 0.6 s.
  std::string pattern(1, shown());
  // The press frame is the first of step 1, so three more frames stay in a step and the fourth
  // enters the next. Going on to 13 records the wrap: red at 1 and 3, blue at 5 and 7, dark from 8
  // to 12, then red again.
  for (int step = 2; step <= 13; ++step) {
    frames(3, kStep);
    EXPECT_EQ(bar->lightNum, step - 1) << "still step " << step - 1 << " for 0.05 s";
    frames(1, kStep);
    pattern += shown();
  }
  EXPECT_EQ(bar->lightNum, 1) << "after twelve steps it starts again";
  EXPECT_EQ(pattern, "R.R.B.B.....R");
}

TEST_F(PoliceLightsTest, ASecondPressSwitchesSirenAndEveryLightOffAtOnce) {
  pressH();
  // With the press frame this makes 18, and step 5 covers frames 17 to 20. The second press falls
  // on frame 19, where the bar would still be blue if it ran on, so darkness there comes from the
  // switch.
  frames(17, kStep);  // into step 5, blue
  EXPECT_EQ(shown(), 'B');
  pressH();
  EXPECT_EQ(bar->lightsMode, LightsMode::Inactive);
  EXPECT_EQ(shown(), '.');
  EXPECT_FALSE(sirenSound->enabled());
}

}  // namespace
}  // namespace ih

namespace ih {
namespace {

// A scene's own sun and sky, and a level holding the lighting of its night.
class LevelLightingTest : public testing::RuntimeTest {
 protected:
  SunLight* day = nullptr;
  SunLight* moon = nullptr;
  Environment* sky = nullptr;
  Environment* nightSky = nullptr;
  SceneObject* level = nullptr;

  void SetUp() override {
    loadNow("Lit", [this](Runtime& r) {
      day = &r.create("Sun").add<SunLight>();
      sky = &r.create("Environment").add<Environment>();
      level = &r.create("Level");
      // Hidden before the night is added beneath it, so the scene starts under its own sun and
      // sky.
      level->setActive(false);
      SceneObject& night = r.create("Night", level);
      night.add<LevelLighting>();
      moon = &night.add<SunLight>();
      nightSky = &night.add<Environment>();
    });
  }
  // Asks the collected frame, so the tests see which light would be drawn and not just which flags
  // are set.
  const SunLight* drawnSun() { return collectFrameScene(rt).sun; }
  const Environment* drawnSky() { return collectFrameScene(rt).environment; }
};

TEST_F(LevelLightingTest, TheShownLevelsSunAndSkyAreDrawnAndTheScenesComeBackWhenItIsHidden) {
  EXPECT_EQ(drawnSun(), day);
  EXPECT_EQ(drawnSky(), sky);
  level->setActive(true);
  // A frame runs after the level is shown or hidden, before the lights are read, to give the
  // lighting time to change over.
  frames(1);
  EXPECT_EQ(drawnSun(), moon);
  EXPECT_EQ(drawnSky(), nightSky);
  EXPECT_FALSE(day->enabled());
  level->setActive(false);
  frames(1);
  EXPECT_TRUE(day->enabled());
  EXPECT_TRUE(sky->enabled());
  EXPECT_EQ(drawnSun(), day);
}

TEST_F(LevelLightingTest, ASunSwitchedOffBeforeTheLevelStaysOffAfterIt) {
  day->setEnabled(false);
  level->setActive(true);
  frames(1);
  level->setActive(false);
  frames(1);
  // Hiding the level must bring back what it switched off itself and no more: the sky was on and
  // returns, the sun was already off and stays so.
  EXPECT_FALSE(day->enabled());
  EXPECT_TRUE(sky->enabled());
}

// The police car of Career level 13, its light bar going from the start: the
// siren is a sound effect, so it sounds only while "Sound Value" is 1.0; the
// lights flash either way.
class SirenOnALevel : public testing::GameplayTest, public ::testing::WithParamInterface<float> {};

TEST_P(SirenOnALevel, SoundsOnlyWithSoundOnWhileTheLightsFlashEither) {
  const float sound = GetParam();
  firstRunKeys(kCareer, 13);
  setInt(keys::LevelCompleted, 16);
  setFloat(keys::SoundValue, sound);
  load("GamePlay");
  closeBriefing();
  const std::string car = "Levels/Level 13/Police Car";
  bool redSeen = false, blueSeen = false;
  // Sixty frames last about a second, longer than the 0.6 s pattern, so both colours get their
  // turn. The flags accumulate because either colour is lit in just two of the twelve steps.
  for (int i = 0; i < 60; ++i) {
    frames(1);
    redSeen |= component<PointLight>(car + "/Red L").enabled();
    blueSeen |= component<PointLight>(car + "/Blue L").enabled();
  }
  EXPECT_TRUE(redSeen);
  EXPECT_TRUE(blueSeen);
  EXPECT_EQ(component<AudioSource>(car).isPlaying(), sound == 1.0f);
}

// The cases are named by hand because gtest accepts just letters, digits and underscores in a
// name, which rules out a decimal point.
INSTANTIATE_TEST_SUITE_P(SoundValue, SirenOnALevel, ::testing::Values(1.0f, 0.0f),
                         [](const auto& info) { return info.param == 1.0f ? std::string("On") : std::string("Off"); });

}  // namespace
}  // namespace ih
