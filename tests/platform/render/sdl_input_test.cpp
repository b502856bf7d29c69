// SDL events into the runtime's input, without opening a window.
#include "platform/render/sdl_input.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/sdl_calls.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

// A virtual game controller attached through SDL: its device index, or -1.
int attachVirtualPad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  return SDL_JoystickAttachVirtualEx(&desc);
}

class SdlInputTest : public testing::RuntimeTest {
 protected:
  SdlInputTranslator tr;
  void SetUp() override {
    loadNow("Empty", [](Runtime&) {});
    tr.setSizes(640, 360, 1280, 720);  // a dense screen: two pixels per point
  }
  void send(SDL_Event e) {
    tr.handle(e, rt);
  }
  static SDL_Event key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
  }
  static SDL_Event mouseButton(int x, int y, bool down, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
  }
  static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
};

TEST(SdlKeys, MapToRuntimeKeys) {
  struct Case {
    SDL_Keycode sdl;
    Key key;
  } cases[] = {
      {SDLK_a, Key::A},         {SDLK_z, Key::Z},          {SDLK_0, Key::Num0},       {SDLK_9, Key::Num9},
      {SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape}, {SDLK_AC_HOME, Key::Home}, {SDLK_HOME, Key::Home},
      {SDLK_UP, Key::Up},       {SDLK_RETURN, Key::Enter}, {SDLK_F1, Key::F1},        {SDLK_RSHIFT, Key::RightShift},
      {SDLK_F7, Key::None},
  };
  for (const Case& c : cases) EXPECT_EQ(keyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST_F(SdlInputTest, KeysArePressedForOneFrameAndHeldUntilReleased) {
  send(key(SDLK_AC_BACK, true));
  frames(1);
  EXPECT_TRUE(rt.input().pressed(Key::Escape));
  frames(1);
  EXPECT_FALSE(rt.input().pressed(Key::Escape));
  EXPECT_TRUE(rt.input().held(Key::Escape));
  send(key(SDLK_AC_BACK, false));
  frames(1);
  EXPECT_TRUE(rt.input().released(Key::Escape));
}

TEST_F(SdlInputTest, GamepadButtonsPressKeys) {
  struct Case {
    Uint8 button;
    Key key;
  } cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left}, {SDL_CONTROLLER_BUTTON_A, Key::Enter},
               {SDL_CONTROLLER_BUTTON_START, Key::Escape}, {SDL_CONTROLLER_BUTTON_B, Key::Escape},
               {SDL_CONTROLLER_BUTTON_Y, Key::V}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = c.button;
    send(e);
    frames(1);
    EXPECT_TRUE(rt.input().pressed(c.key)) << static_cast<int>(c.button);
    e.type = SDL_CONTROLLERBUTTONUP;
    send(e);
    frames(1);
    EXPECT_FALSE(rt.input().held(c.key));
  }
  EXPECT_EQ(keyFromGamepad(SDL_CONTROLLER_BUTTON_LEFTSTICK), Key::None);
}

TEST_F(SdlInputTest, GamepadStickAndTriggersReachTheAxes) {
  auto axis = [&](Uint8 a, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = a;
    e.caxis.value = v;
    send(e);
  };
  axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed away from the player: up
  axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384);
  axis(SDL_CONTROLLER_AXIS_RIGHTX, -32768);
  frames(1);
  EXPECT_FLOAT_EQ(rt.input().padAxis(PadAxis::RightX), -1);  // a stick, not a trigger: it goes below 0
  EXPECT_FLOAT_EQ(rt.input().padAxis(PadAxis::LeftX), 1);
  EXPECT_FLOAT_EQ(rt.input().padAxis(PadAxis::LeftY), 1);
  EXPECT_NEAR(rt.input().padAxis(PadAxis::RightTrigger), 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(rt.input().padAxis(PadAxis::LeftTrigger), 0);
}

// A pad plugged in and out while the game runs, through SDL's own virtual
// controller: its stick moves the axes, and unplugging it lets go of them.
TEST_F(SdlInputTest, AGamepadPluggedInDrivesAndUnpluggedLetsGo) {
  ASSERT_TRUE(sdl::load());  // as the window does before any gamepad can be seen
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  int device = attachVirtualPad();
  ASSERT_GE(device, 0) << SDL_GetError();
  auto pump = [&] {
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) send(e);
    frames(1);
  };
  pump();
  EXPECT_EQ(rt.input().padCount(), 1);
  SDL_Joystick* stick = SDL_JoystickFromPlayerIndex(0);
  if (!stick) stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 1);
  pump();
  EXPECT_FLOAT_EQ(rt.input().padAxis(PadAxis::LeftX), -1);
  EXPECT_TRUE(rt.input().held(Key::Escape));  // Start pauses
  SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_START, 0);
  pump();
  SDL_JoystickDetachVirtual(device);
  pump();
  EXPECT_EQ(rt.input().padCount(), 0);
  EXPECT_FLOAT_EQ(rt.input().padAxis(PadAxis::LeftX), 0);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// A device rolled a little to the right (its right side down) reads, in the
// device's own axes, the push that holds it up: mostly along the axis that
// points up the screen, and a little towards the side that is up.
TEST(SdlTilt, GravityIsTurnedToTheScreensOrientation) {
  const float g = SDL_STANDARD_GRAVITY;
  struct Case {
    SDL_DisplayOrientation orientation;
    float reading[3];
  } cases[] = {
      {SDL_ORIENTATION_PORTRAIT, {-0.3f * g, 0.95f * g, 0}},
      {SDL_ORIENTATION_LANDSCAPE, {0.95f * g, 0.3f * g, 0}},           // right side up: x points up the screen
      {SDL_ORIENTATION_LANDSCAPE_FLIPPED, {-0.95f * g, -0.3f * g, 0}},  // left side up
      {SDL_ORIENTATION_PORTRAIT_FLIPPED, {0.3f * g, -0.95f * g, 0}},
      {SDL_ORIENTATION_UNKNOWN, {-0.3f * g, 0.95f * g, 0}},            // taken as the device's own way
  };
  for (const Case& c : cases) {
    float out[3];
    ASSERT_TRUE(gravityOnScreen(c.reading, c.orientation, out)) << c.orientation;
    const float len = std::sqrt(0.3f * 0.3f + 0.95f * 0.95f);
    EXPECT_NEAR(out[0], 0.3f / len, 1e-4f) << "rolled right: gravity pulls to the screen's right, " << c.orientation;
    EXPECT_NEAR(out[1], -0.95f / len, 1e-4f) << "and down the screen, " << c.orientation;
    EXPECT_NEAR(out[2], 0, 1e-4f);
  }
  // Lying on its back, gravity goes into the screen; a weak reading (falling) tells nothing.
  float out[3];
  const float flat[3] = {0, 0, g};
  ASSERT_TRUE(gravityOnScreen(flat, SDL_ORIENTATION_LANDSCAPE, out));
  EXPECT_NEAR(out[2], -1, 1e-4f);
  const float falling[3] = {0.5f, -0.3f, 1.0f};
  EXPECT_FALSE(gravityOnScreen(falling, SDL_ORIENTATION_LANDSCAPE, out));
}

namespace {
SDL_Event sensorReading(SDL_SensorID id, float x, float y, float z) {
  SDL_Event e{};
  e.type = SDL_SENSORUPDATE;
  e.sensor.which = id;
  e.sensor.data[0] = x;
  e.sensor.data[1] = y;
  e.sensor.data[2] = z;
  return e;
}
}  // namespace

TEST_F(SdlInputTest, TheDevicesAccelerometerTiltsInTheScreensOrientation) {
  const float g = SDL_STANDARD_GRAVITY;
  send(sensorReading(5, g, 0.5f * g, 0));  // no sensor in use yet: not ours
  frames(1);
  EXPECT_FALSE(rt.input().hasTiltSensor());

  tr.useAccelerometer(5);
  EXPECT_EQ(tr.orientation(), SDL_ORIENTATION_LANDSCAPE) << "the game is held sideways until told otherwise";
  send(sensorReading(6, g, -0.5f * g, 0));  // another sensor's reading
  send(sensorReading(5, g, 0.5f * g, 0));   // on its side, right side up, its right side lowered
  frames(1);
  EXPECT_TRUE(rt.input().hasTiltSensor());
  EXPECT_NEAR(rt.input().tiltX(), 0.5f / std::sqrt(1.25f), 1e-4f);

  // Turned round: the same reading now lowers the screen's left side.
  SDL_Event turned{};
  turned.type = SDL_DISPLAYEVENT;
  turned.display.event = SDL_DISPLAYEVENT_ORIENTATION;
  turned.display.data1 = SDL_ORIENTATION_LANDSCAPE_FLIPPED;
  send(turned);
  EXPECT_EQ(tr.orientation(), SDL_ORIENTATION_LANDSCAPE_FLIPPED);
  send(sensorReading(5, g, 0.5f * g, 0));
  frames(1);
  EXPECT_NEAR(rt.input().tiltX(), -0.5f / std::sqrt(1.25f), 1e-4f);
  // A reading with next to no pull keeps the last tilt.
  send(sensorReading(5, 0.1f, 0, 0));
  frames(1);
  EXPECT_NEAR(rt.input().tiltX(), -0.5f / std::sqrt(1.25f), 1e-4f);
}

// A virtual pad plugged in and its arrival handed to the translator.
class SdlMotionPadTest : public SdlInputTest {
 protected:
  int plugPad() {
    int device = attachVirtualPad();
    EXPECT_GE(device, 0) << SDL_GetError();
    pump();
    return device;
  }
  void pump() {
    SDL_GameControllerUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) send(e);
    frames(1);
  }
};

TEST_F(SdlMotionPadTest, AGamepadsAccelerometerTiltsAloneWhileItIsPluggedIn) {
  ASSERT_TRUE(sdl::load());
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  const int device = plugPad();
  ASSERT_GE(device, 0);
  ASSERT_EQ(rt.input().padCount(), 1);
  const SDL_JoystickID pad = SDL_JoystickGetDeviceInstanceID(device);
  const float g = SDL_STANDARD_GRAVITY;
  auto padReading = [&](SDL_JoystickID which, float x, float y) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERSENSORUPDATE;
    e.csensor.which = which;
    e.csensor.sensor = SDL_SENSOR_ACCEL;
    e.csensor.data[0] = x;
    e.csensor.data[1] = y;
    send(e);
  };
  tr.useAccelerometer(5);
  send(sensorReading(5, g, 0, 0));  // the device stands level on its side
  frames(1);
  EXPECT_NEAR(rt.input().tiltX(), 0, 1e-4f);

  padReading(pad + 100, -0.6f * g, 0.8f * g);  // a pad we never saw plugged in
  frames(1);
  EXPECT_NEAR(rt.input().tiltX(), 0, 1e-4f);
  padReading(pad, -0.6f * g, 0.8f * g);  // held level, rolled right: whatever the screen's orientation
  frames(1);
  EXPECT_NEAR(rt.input().tiltX(), 0.6f, 1e-4f);
  send(sensorReading(5, g, 0, 0));  // the device on its stand is not what the player tilts
  frames(1);
  EXPECT_NEAR(rt.input().tiltX(), 0.6f, 1e-4f);

  SDL_JoystickDetachVirtual(device);
  pump();
  EXPECT_EQ(rt.input().padCount(), 0);
  EXPECT_NEAR(rt.input().tiltX(), 0, 1e-4f) << "unplugged, the pad lets go of the steering";
  EXPECT_TRUE(rt.input().hasTiltSensor()) << "the device's sensor has reported, so it steers on";
  send(sensorReading(5, g, -0.3f * g, 0));
  frames(1);
  EXPECT_LT(rt.input().tiltX(), -0.2f);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(SdlMotionPadTest, AMotionPadUnpluggedFromADeviceWithoutASensorLeavesNoTilt) {
  ASSERT_TRUE(sdl::load());
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
  const int device = plugPad();
  ASSERT_GE(device, 0);
  SDL_Event e{};
  e.type = SDL_CONTROLLERSENSORUPDATE;
  e.csensor.which = SDL_JoystickGetDeviceInstanceID(device);
  e.csensor.sensor = SDL_SENSOR_ACCEL;
  e.csensor.data[0] = 0.4f * SDL_STANDARD_GRAVITY;
  e.csensor.data[1] = SDL_STANDARD_GRAVITY;
  send(e);
  frames(1);
  EXPECT_TRUE(rt.input().hasTiltSensor());
  EXPECT_LT(rt.input().tiltX(), -0.3f);
  SDL_JoystickDetachVirtual(device);
  pump();
  EXPECT_FALSE(rt.input().hasTiltSensor()) << "the fingers steer again";
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(SdlInputTest, MousePositionBecomesDrawablePixelsFromTheBottomLeft) {
  send(mouseButton(100, 60, true));
  frames(1);
  EXPECT_TRUE(rt.input().pointerPressed());
  EXPECT_FLOAT_EQ(rt.input().pointerPosition().x, 200);
  EXPECT_FLOAT_EQ(rt.input().pointerPosition().y, 720 - 120);
}

TEST_F(SdlInputTest, FingersDriveThePointerAndMouseCopiesOfTouchesAreIgnored) {
  send(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
  send(mouseButton(160, 180, true, SDL_TOUCH_MOUSEID));  // SDL's copy of the same tap
  frames(1);
  EXPECT_TRUE(rt.input().pointerPressed());
  EXPECT_EQ(rt.input().touchCount(), 1);
  EXPECT_FLOAT_EQ(rt.input().pointerPosition().x, 320);
  EXPECT_FLOAT_EQ(rt.input().pointerPosition().y, 360);

  // A second finger counts but does not press again or take the pointer.
  send(finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f));
  send(finger(SDL_FINGERMOTION, 8, 0.8f, 0.1f));
  frames(1);
  EXPECT_EQ(rt.input().touchCount(), 2);
  EXPECT_FALSE(rt.input().pointerPressed());
  EXPECT_FLOAT_EQ(rt.input().pointerPosition().x, 320);

  send(finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
  frames(1);
  EXPECT_TRUE(rt.input().pointerReleased());
  EXPECT_EQ(rt.input().touchCount(), 1);
  send(finger(SDL_FINGERUP, 8, 0.8f, 0.1f));
  frames(1);
  EXPECT_EQ(rt.input().touchCount(), 0);
}

TEST_F(SdlInputTest, ClosingTheWindowAsksTheRuntimeToQuit) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  EXPECT_FALSE(rt.quitRequested());
  send(e);
  EXPECT_TRUE(rt.quitRequested());
}

}  // namespace
}  // namespace ih

namespace ih {
namespace {

TEST_F(SdlInputTest, ASecondFingerIsAnExtraTouchInDrawablePixels) {
  send(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
  send(finger(SDL_FINGERDOWN, 8, 0.9f, 0.75f));
  frames(1);
  ASSERT_EQ(rt.input().extraTouches().size(), 1u);
  const TouchPoint& t = rt.input().extraTouches()[0];
  EXPECT_EQ(t.id, 8);
  EXPECT_TRUE(t.pressed);
  EXPECT_FLOAT_EQ(t.position.x, 1152);  // 0.9 of 1280
  EXPECT_FLOAT_EQ(t.position.y, 180);   // a quarter up from the bottom of 720
  // The pointer finger lifts: the pointer passes to finger 8, which stays an
  // extra touch until it lifts too, so its widget is not pressed twice.
  send(finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
  send(finger(SDL_FINGERUP, 8, 0.9f, 0.75f));
  frames(1);
  ASSERT_EQ(rt.input().extraTouches().size(), 1u);
  EXPECT_TRUE(rt.input().extraTouches()[0].released);
  frames(1);
  EXPECT_TRUE(rt.input().extraTouches().empty());
}

}  // namespace
}  // namespace ih
