// Script fingers and gamepad: each command becomes SDL events handed to the
// window's translator, and the widgets hear them through real frames.
#include "app/script_devices.hpp"

#include <gmock/gmock.h>

#include "app/script.hpp"
#include "platform/sdl/sdl_calls.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/widgets.hpp"
#include "support/runtime_fixture.hpp"

namespace ih::app {
namespace {

using ::testing::HasSubstr;

// Counts frames, not events: a key pressed once and kept down adds one to enterPressed, while
// escapeHeld grows by one per frame. The pad test relies on this to tell two taps apart and to
// measure the length of a hold.
struct EnterWatcher : Behaviour {
  IH_COMPONENT(EnterWatcher)
  int enterPressed = 0, escapeHeld = 0;
  void onFrame() override {
    enterPressed += input().pressed(Key::Enter) ? 1 : 0;
    escapeHeld += input().held(Key::Escape) ? 1 : 0;
  }
};

// A canvas with a button, two hold controls side by side, a hidden button
// and one under a cover; the runner wired to the UI and the devices as the
// game wires them.
class ScriptDevicesTest : public testing::RuntimeTest {
 protected:
  UiSystem ui{rt};
  // One instance serves the whole test while run() makes a new runner per script, so a pad plugged
  // in by one script is still there for the next.
  ScriptDevices devices{rt};
  std::vector<std::string> clicks;
  // Plain pointers into the loaded scene, set by the builder in SetUp. They hold only while that
  // scene stays loaded.
  PointerEvents *gas = nullptr, *wheel = nullptr;
  EnterWatcher* watcher = nullptr;
  std::unique_ptr<ScriptRunner> runner;

  void SetUp() override {
    // Round sizes make the "at" fractions easy to check by hand: 0.3 of the width is 300 pixels
    // and 0.5 of the height is 250.
    rt.screen().width = 1000;
    rt.screen().height = 500;
    rt.addSystem(&ui);
    loadNow("S", [this](Runtime& r) {
      SceneObject& canvas = r.create("Canvas");
      canvas.add<Canvas>();
      // An Image is enough to take the pointer, which is how Cover blocks Under without being a
      // button itself. The boxes are 100 units square and, apart from that pair, are placed clear
      // of one another.
      auto box = [&](const std::string& name, float x, float y) -> SceneObject& {
        SceneObject& o = r.create(name, &canvas);
        o.add<UiRect>().place({0, 0}, {x, y}, {100, 100});
        o.add<Image>();
        return o;
      };
      box("Go", 100, 400).add<Button>().addListener([this] { clicks.push_back("Go"); });
      gas = &box("Gas", 900, 100).add<PointerEvents>();
      wheel = &box("Wheel", 100, 100).add<PointerEvents>();
      // Hidden still exists at its path, so a script that touches it fails as inactive and not as
      // a missing object.
      SceneObject& hidden = box("Hidden", 500, 400);
      hidden.add<Button>();
      hidden.setActive(false);
      box("Under", 500, 250).add<Button>().addListener([this] { clicks.push_back("Under"); });
      box("Cover", 500, 250);  // drawn above Under, takes the pointer
      watcher = &r.create("W").add<EnterWatcher>();
    });
  }

  // Runs the script to its end; returns its failure, empty when it passed.
  std::string run(const std::string& text) {
    std::vector<ScriptCommand> cmds;
    // A returned value is the parse error. Unknown button names, wrong argument counts and numbers
    // out of range still parse; they fail when the runner reaches their line, which lets the
    // failure test use this same helper.
    EXPECT_FALSE(parseScript(text, cmds));
    ScriptHooks h;
    // These two hooks answer questions about a widget, what lies over it and where to press it;
    // the ones below carry the resulting finger, pad and tilt input to the devices.
    h.pointerObstacle = [this](SceneObject& o) { return ui.pointerObstacle(o); };
    h.touchPoint = [this](SceneObject& o) { return ui.pressPoint(o); };
    h.finger = [this](long long id, float x, float y, bool down) { devices.finger(id, x, y, down); };
    h.fingerMove = [this](long long id, float x, float y) { devices.fingerMove(id, x, y); };
    h.plugPad = [this] { return devices.plugPad(); };
    h.padButton = [this](int b, bool down) { devices.padButton(b, down); };
    h.padAxis = [this](int a, float v) { devices.padAxis(a, v); };
    h.tilt = [this](float d) { devices.tilt(d); };
    h.padTilt = [this](float d) { devices.padTilt(d); };
    // Kept in a member so that the runner outlives run(). The next call replaces it, and the new
    // runner starts with no finger on its books: a script may touch a spot that the script before
    // it left held.
    runner = std::make_unique<ScriptRunner>(rt, h, cmds, kDt);
    // beforeFrame() goes first so that the frame after it sees the input it sent. It returns false
    // at the end of the script or on a failure, and the count stops a script that would never
    // finish.
    for (int n = 0; runner->beforeFrame() && n < 10000; ++n) rt.frame(kDt);
    return runner->failure();
  }

  // Lets the pad tests skip where SDL cannot be loaded or has no game controller support. Loading
  // comes first because the SDL calls go through the loaded library. SDL counts subsystem starts,
  // so the quit balances this trial start and leaves other users alone.
  bool padSupported() {
    if (!sdl::load() || sdl::SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    sdl::SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    return true;
  }
};

TEST_F(ScriptDevicesTest, TapsClickOnceAndTwoHeldFingersHoldTwoControls) {
  // A tap includes its own lift; without it the second tap would find a finger already held on Go
  // and fail.
  EXPECT_EQ(run("tap Canvas/Go\ntap Canvas/Go\n"), "");
  EXPECT_EQ(clicks, (std::vector<std::string>{"Go", "Go"}));
  // The first finger drives the pointer, the second is an extra touch.
  EXPECT_EQ(run("touch Canvas/Gas\ntouch Canvas/Wheel\nwait frames 3\n"), "");
  EXPECT_TRUE(gas->isHeld());
  EXPECT_TRUE(wheel->isHeld());
  // The total includes the finger that drives the pointer, while extraTouches() leaves it out: two
  // fingers give a count of 2 and a list of 1.
  EXPECT_EQ(rt.input().touchCount(), 2);
  EXPECT_EQ(rt.input().extraTouches().size(), 1u);
  auto at = ui.pressPoint(gas->object());
  ASSERT_TRUE(at);
  EXPECT_FLOAT_EQ(rt.input().pointerPosition().x, at->x);
  EXPECT_FLOAT_EQ(rt.input().pointerPosition().y, at->y);
}

// The second finger began as an extra touch. Its hold has to survive the loss of the finger that
// drove the pointer, which leaves one touch and only the wheel held.
TEST_F(ScriptDevicesTest, LiftingTheFirstFingerKeepsTheSecondsHold) {
  EXPECT_EQ(run("touch Canvas/Gas\ntouch Canvas/Wheel\nlift Canvas/Gas\nwait frames 2\n"), "");
  EXPECT_FALSE(gas->isHeld());
  EXPECT_TRUE(wheel->isHeld());
  EXPECT_EQ(rt.input().touchCount(), 1);
}

TEST_F(ScriptDevicesTest, LiftedFingersLetGoAndADraggedOneMovesThePointer) {
  // With both fingers lifted, the next touch is a first finger again and drives the pointer. The
  // script ends on the drag with no wait after it, so the move must have reached the input by the
  // time run() returns.
  EXPECT_EQ(run("touch Canvas/Gas\ntouch Canvas/Wheel\nlift Canvas/Wheel\nlift Canvas/Gas\nwait frames 2\n"
                "touch Canvas/Wheel\ndrag Canvas/Wheel 30 -20\n"),
            "");
  EXPECT_FALSE(gas->isHeld());
  EXPECT_TRUE(wheel->isHeld());
  EXPECT_EQ(rt.input().touchCount(), 1);
  // Pixels, up positive, as the UI lays out.
  auto at = ui.pressPoint(wheel->object());
  ASSERT_TRUE(at);
  // The drag is an offset from the press point, not a position on the screen: 30 to the right and
  // 20 down.
  EXPECT_NEAR(rt.input().pointerPosition().x, at->x + 30, 0.01);
  EXPECT_NEAR(rt.input().pointerPosition().y, at->y - 20, 0.01);
}

// Arguments are counted without the command word, so "drag Canvas/Go 5" has two where three are
// needed. "pad Enter" fails because pad buttons have their own names, even though button A presses
// the Enter key.
TEST_F(ScriptDevicesTest, FingersThatWouldNotReachAWidgetAndBadWordsFailNamingTheLine) {
  struct Case {
    const char* script;
    const char* failure;
  } cases[] = {
      {"tap Canvas/Under\n", "line 1: tap Canvas/Under: covered by Canvas/Cover"},
      {"touch Canvas/Hidden\n", "line 1: touch Canvas/Hidden: the object is inactive"},
      {"tap Canvas/Nowhere\n", "line 1: tap Canvas/Nowhere: no object at this path"},
      {"wait frames 1\nlift Canvas/Go\n", "line 2: lift Canvas/Go: no finger is held there"},
      {"drag Canvas/Go 5 5\n", "line 1: drag Canvas/Go 5 5: no finger is held there"},
      {"touch Canvas/Go\ntouch Canvas/Go\n", "line 2: touch Canvas/Go: a finger is already held there"},
      {"drag Canvas/Go 5\n", "line 1: drag Canvas/Go 5: expected 3 argument(s)"},
      {"pad Z\n", "line 1: pad Z: unknown pad button"},
      {"pad Enter\n", "line 1: pad Enter: unknown pad button"},
      {"padhold A 0\n", "line 1: padhold A 0: expected seconds"},
      {"padhold A\n", "line 1: padhold A: expected 2 argument(s)"},
      {"padaxis Wheel 0\n", "line 1: padaxis Wheel 0: unknown pad axis"},
      {"padaxis LeftX 1.5\n", "line 1: padaxis LeftX 1.5: expected a stick's push from -1 to 1"},
      {"padaxis LeftTrigger -0.5\n", "line 1: padaxis LeftTrigger -0.5: expected a trigger's pull from 0 to 1"},
      {"padaxis RightX much\n", "line 1: padaxis RightX much: expected a stick's push"},
      {"touch at 0.5\n", "line 1: touch at 0.5: expected at and two fractions of the screen"},
      {"touch at 1.5 0.5\n", "line 1: touch at 1.5 0.5: expected two fractions of the screen from 0 to 1"},
      {"touch at 0.2 0.5\ntouch at 0.2 0.5\n", "line 2: touch at 0.2 0.5: a finger is already held there"},
      {"touch at 0.2 0.5\nlift at 0.2 0.6\n", "line 2: lift at 0.2 0.6: no finger is held there"},
      {"tilt\n", "line 1: tilt: expected 1 argument(s)"},
      {"tilt 95\n", "line 1: tilt 95: expected degrees of roll from -90 to 90"},
      {"padtilt left\n", "line 1: padtilt left: expected degrees of roll"},
  };
  // Only part of the message has to match, but a script that wrongly passes returns an empty
  // string and still fails here.
  for (const Case& c : cases) EXPECT_THAT(run(c.script), HasSubstr(c.failure)) << c.script;
  // Go is touched in one of the cases but not lifted there, and the tap on Under is refused, so no
  // listener may have run.
  EXPECT_TRUE(clicks.empty());
}

TEST_F(ScriptDevicesTest, AFingerOnTheOpenScreenIsHeldWhereverItLands) {
  // On a widget it holds it, as any finger would; elsewhere it holds nothing.
  auto gasAt = ui.pressPoint(gas->object());
  ASSERT_TRUE(gasAt);
  // Dividing by the screen size turns pixels into the fractions that "at" expects. The same text
  // is used for the touch and the lift, because a finger is found again by the place it was put
  // down.
  const std::string onGas = "at " + std::to_string(gasAt->x / 1000) + " " + std::to_string(gasAt->y / 500);
  std::vector<ScriptCommand> script;
  ASSERT_FALSE(parseScript("touch " + onGas + "\ntouch at 0.3 0.5\nwait frames 2\n"
                           "lift at 0.3 0.5\nlift " + onGas + "\nwait frames 1\n", script));
  ScriptHooks h;
  // A finger placed by fractions needs no widget lookup, so this one hook is enough for the
  // script.
  h.finger = [this](long long id, float x, float y, bool down) { devices.finger(id, x, y, down); };
  ScriptRunner held(rt, h, script, kDt);
  // The test steps the runner itself because run() would go on through the lifts. The wait
  // accounts for two of the four frames and the touches for the other two; the first lift comes
  // only with the next beforeFrame().
  for (int n = 0; n < 4; ++n) {  // up to the end of the wait
    ASSERT_TRUE(held.beforeFrame()) << held.failure();
    rt.frame(kDt);
  }
  EXPECT_TRUE(gas->isHeld());
  EXPECT_TRUE(rt.input().pointerOnWidget()) << "the first finger's press went to the gas";
  ASSERT_EQ(rt.input().extraTouches().size(), 1u);
  // Refers into the input's own list, so it is read before the loop below runs more frames.
  const TouchPoint& bare = rt.input().extraTouches()[0];
  EXPECT_TRUE(bare.held);
  EXPECT_FALSE(bare.onWidget);
  EXPECT_FLOAT_EQ(bare.position.x, 300);
  EXPECT_FLOAT_EQ(bare.position.y, 250);
  while (held.beforeFrame()) rt.frame(kDt);
  // beforeFrame() also returns false on a failure, so leaving the loop does not yet show that the
  // lifts worked.
  EXPECT_EQ(held.failure(), "");
  EXPECT_FALSE(gas->isHeld());
  EXPECT_EQ(rt.input().touchCount(), 0);
}

TEST_F(ScriptDevicesTest, TiltIsTheDevicesAccelerometerRolledBySomeDegrees) {
  // The sensor counts as present only once a reading has come. The first case then shows that a
  // reading of zero degrees is enough.
  EXPECT_FALSE(rt.input().hasTiltSensor());
  struct Case {
    double degrees;
    // The sine of the roll: 30 degrees gives 0.5 and -90 gives -1.
    float tiltX;
  } cases[] = {{0, 0}, {30, 0.5f}, {-90, -1}, {-30, -0.5f}};
  for (const Case& c : cases) {
    EXPECT_EQ(run("tilt " + std::to_string(c.degrees) + "\nwait frames 1\n"), "");
    EXPECT_TRUE(rt.input().hasTiltSensor());
    EXPECT_NEAR(rt.input().tiltX(), c.tiltX, 1e-4f) << c.degrees;
  }
}

TEST_F(ScriptDevicesTest, PadTiltPlugsThePadInAndRollsIt) {
  if (!padSupported()) GTEST_SKIP() << (sdl::loaded() ? sdl::SDL_GetError() : "no window library");
  // No pad command comes first, so padtilt has to plug the pad in itself.
  EXPECT_EQ(run("padtilt 30\nwait frames 1\n"), "");
  EXPECT_EQ(rt.input().padCount(), 1);
  EXPECT_TRUE(rt.input().hasTiltSensor());
  EXPECT_NEAR(rt.input().tiltX(), 0.5f, 1e-4f);
  // While the pad tilts, the device's own readings do not.
  EXPECT_EQ(run("tilt -30\nwait frames 1\n"), "");
  EXPECT_NEAR(rt.input().tiltX(), 0.5f, 1e-4f);
}

TEST_F(ScriptDevicesTest, PadButtonsPressTheirKeysAndSticksMoveTheAxesWithThePadPluggedIn) {
  if (!padSupported()) GTEST_SKIP() << (sdl::loaded() ? sdl::SDL_GetError() : "no window library");
  // Two taps count as two presses only if A is released between them. Half a second at 60 frames a
  // second is 30 frames of Escape, and the last waited frame shows that it was let go.
  EXPECT_EQ(run("pad A\npad A\npadhold Start 0.5\nwait frames 1\n"), "");
  EXPECT_EQ(watcher->enterPressed, 2);
  EXPECT_EQ(watcher->escapeHeld, 30);
  EXPECT_FALSE(rt.input().held(Key::Escape));
  EXPECT_EQ(rt.input().padCount(), 1);
  struct Case {
    const char* axis;
    float value;
    PadAxis read;
  } cases[] = {{"LeftX", -1, PadAxis::LeftX},         {"LeftY", 1, PadAxis::LeftY},
               {"LeftY", -0.5f, PadAxis::LeftY},       {"RightX", 1, PadAxis::RightX},
               {"RightTrigger", 1, PadAxis::RightTrigger}, {"LeftTrigger", 0.25f, PadAxis::LeftTrigger}};
  for (const Case& c : cases) {
    EXPECT_EQ(run(std::string("padaxis ") + c.axis + " " + std::to_string(c.value) + "\nwait frames 1\n"), "");
    // SDL carries an axis as a 16-bit integer, whose steps are about 0.00003 wide, so the value
    // comes back rounded but well within this tolerance.
    EXPECT_NEAR(rt.input().padAxis(c.read), c.value, 1e-4) << c.axis;
  }
  // Still one pad: plugging in happens once.
  EXPECT_EQ(rt.input().padCount(), 1);
}

TEST_F(ScriptDevicesTest, DistanceAndHeadingExpectationsSayWhatTheySaw) {
  SceneObject& o = rt.create("Truck");
  // The offsets 3 and 4 put the truck exactly 5 metres from the origin, between the limits 4.9 and
  // 5.1. The third case measures from the truck's own position and so sees 0.
  o.transform().setPosition({3, 0, 4});
  o.transform().setEulerAngles({0, 90, 0});
  struct Case {
    const char* expect;
    const char* failure;  // empty: holds
  } cases[] = {
      {"distance Truck 0 0 0 above 4.9", ""},
      {"distance Truck 0 0 0 below 5.1", ""},
      {"distance Truck 3 0 4 above 1", "saw 0 metres"},
      {"heading Truck 85 95", ""},
      {"heading Truck -10 10", "saw 90 degrees"},
      {"heading Truck 10 -10", "expected two angles from -180 to 180, the lower first"},
      {"distance Truck 0 0 above 1", "expected 6 argument(s)"},
      {"distance Truck 0 0 0 beside 1", "expected above or below"},
  };
  for (const Case& c : cases) {
    std::string failure = run(std::string("expect ") + c.expect + "\n");
    if (*c.failure)
      EXPECT_THAT(failure, HasSubstr(c.failure)) << c.expect;
    else
      EXPECT_EQ(failure, "") << c.expect;
  }
}

}  // namespace
}  // namespace ih::app
