// Control schemes and the on-screen controls' logic.
#include <gmock/gmock.h>

#include "platform/vehicle/autopilot.hpp"
#include "truck_fixture.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih::testing {
namespace {

using ::testing::ElementsAreArray;

// Checks how on-screen widgets, keys, pad, touch and tilt merge into one DriveInput, and in some
// tests how the truck answers it. Schemes 0 to 3 each show their own subset of the five widgets
// that buildCanvas makes, and the Controls fixture puts those in a scene with ground and a truck.
// A test works a widget directly or injects raw input into the runtime, runs a frame where the
// input needs one, then reads the result through player(). The chosen scheme belongs to the
// runtime, not to a canvas.
struct Canvas {
  VehicleControls* controls = nullptr;
  ControlButtons* buttons = nullptr;
  DrivePedals* pedals = nullptr;
  TiltControl* tilt = nullptr;
  SteeringWheelControl* wheel = nullptr;
  JoystickControl* stick = nullptr;
};

// The five widgets are siblings under one canvas, created in the order in which shown() is
// expected to list them. The pointers returned do not own anything: the components live on scene
// objects of the runtime.
Canvas buildCanvas(Runtime& r) {
  Canvas c;
  SceneObject& canvas = r.create("DrivingControls");
  c.controls = &canvas.add<VehicleControls>();
  c.buttons = &r.create("Buttons", &canvas).add<ControlButtons>();
  c.pedals = &r.create("Pedals", &canvas).add<DrivePedals>();
  c.tilt = &r.create("Tilt", &canvas).add<TiltControl>();
  c.wheel = &r.create("Wheel", &canvas).add<SteeringWheelControl>();
  c.stick = &r.create("Stick", &canvas).add<JoystickControl>();
  return c;
}

// Reads each child's own active flag, so a widget would still be listed if the canvas above it
// were switched off. The scheme test therefore checks the canvas itself separately.
std::vector<std::string> shown(const Canvas& c) {
  std::vector<std::string> out;
  for (auto& child : c.controls->object().children())
    if (child->activeSelf()) out.push_back(child->name());
  return out;
}

class Controls : public DrivingTest {
 protected:
  Canvas canvas;
  TruckParts truck;
  void SetUp() override {
    loadNow("Drive", [&](Runtime& r) {
      buildGround(r);
      truck = buildTruck(r, {0, 0.2f, 0});
      canvas = buildCanvas(r);
    });
    // The truck is built at height 0.2, so it gets a second to settle before a test reads its
    // speed or steering.
    seconds(1);
  }
  // Takes the input as it stands and runs no frame. A widget press shows up at once, while tests
  // that inject keys, pad or touches run a frame first.
  DriveInput player() { return VehicleControls::playerInput(rt); }
};

struct SchemeCase {
  int scheme;
  std::vector<std::string> shown;
};

class SchemeSwitch : public Controls, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemeSwitch, ShowsOnlyThatSchemesControls) {
  VehicleControls::setScheme(GetParam().scheme);
  EXPECT_EQ(VehicleControls::scheme(), GetParam().scheme);
  // ElementsAreArray compares order as well as names, so {"Pedals", "Tilt"} would fail if the
  // widgets were created the other way round.
  EXPECT_THAT(shown(canvas), ElementsAreArray(GetParam().shown));
  EXPECT_TRUE(canvas.controls->object().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Schemes, SchemeSwitch,
                         ::testing::Values(SchemeCase{0, {"Buttons"}}, SchemeCase{1, {"Pedals", "Tilt"}},
                                           SchemeCase{2, {"Pedals", "Wheel"}}, SchemeCase{3, {"Pedals", "Stick"}}),
                         [](const auto& info) { return "Scheme" + std::to_string(info.param.scheme); });

TEST_F(Controls, AnIndexOutsideTheSchemesChangesNothing) {
  // Starts from 3 because the default is 0: a reset to the default, or -1 clamped to 0, would then
  // be noticed.
  VehicleControls::setScheme(3);
  VehicleControls::setScheme(7);
  VehicleControls::setScheme(-1);
  EXPECT_EQ(VehicleControls::scheme(), 3);
  EXPECT_THAT(shown(canvas), ElementsAreArray({"Pedals", "Stick"}));
}

TEST_F(Controls, TheSchemeHoldsIntoTheNextScene) {
  VehicleControls::setScheme(2);
  Canvas next;
  // A second canvas is built with no further setScheme call, so its widgets must pick up scheme 2
  // by themselves.
  loadNow("Next", [&](Runtime& r) { next = buildCanvas(r); });
  EXPECT_THAT(shown(next), ElementsAreArray({"Pedals", "Wheel"}));
}

TEST_F(Controls, TheSchemeAndTheAutopilotSwitchAreTheRunsOwn) {
  VehicleControls::setScheme(2);
  Autopilot::setEnabledGlobally(true);
  {
    // Calls that take no runtime now act on this one, which must start from the defaults. The
    // inner block ends its life before the fixture's runtime is checked again.
    Runtime another;  // current while it lives
    EXPECT_EQ(VehicleControls::scheme(), 0);
    EXPECT_FALSE(Autopilot::enabledGlobally());
    // Writes a third value, so that a scheme shared between runtimes would turn the 2 expected
    // below into 1.
    VehicleControls::setScheme(another, 1);
  }
  EXPECT_EQ(VehicleControls::scheme(rt), 2);
  EXPECT_TRUE(Autopilot::enabledGlobally(rt));
}

TEST_F(Controls, ButtonsDriveAndSteerTheTruck) {
  canvas.buttons->ThrottleDown();
  canvas.buttons->RightDown();
  seconds(3);
  EXPECT_GT(truck.controller->speedKmh(), 10.0f);
  EXPECT_GT(truck.controller->steerAngle(), 5.0f);
  canvas.buttons->ThrottleUp();
  canvas.buttons->RightUp();
  canvas.buttons->BrakeDown();
  int steps = 0;
  // Stops as soon as the truck is almost still, since a brake held at a standstill puts it into
  // reverse. The cap of 250 steps ends the loop if braking fails, and the check after it then
  // reports that.
  while (truck.controller->speedKmh() > 0.5f && steps < 250) {
    frames(1, kStep);
    ++steps;
  }
  canvas.buttons->BrakeUp();
  EXPECT_LT(steps, 250);
  seconds(1);
  EXPECT_NEAR(truck.controller->speedKmh(), 0.0f, 0.5f);
}

TEST_F(Controls, HiddenSchemesControlsAreLetGoAndIgnored) {
  canvas.buttons->ThrottleDown();
  VehicleControls::setScheme(1);
  // Switching the scheme must clear the press itself, or the throttle would come back when scheme
  // 0 is shown again.
  EXPECT_FALSE(canvas.buttons->throttle);
  // Sets the field directly, bypassing ThrottleDown, to show that a hidden widget's state is left
  // out even when it is set.
  canvas.buttons->throttle = true;  // a stale press on a hidden control
  EXPECT_EQ(player().throttle, 0.0f);
}

TEST_F(Controls, KeyboardDrivesWhateverTheScheme) {
  for (int s = 0; s < 4; ++s) {
    VehicleControls::setScheme(s);
    hold(Key::W);
    hold(Key::A);
    hold(Key::Space);
    frames(1, kStep);
    DriveInput in = player();
    EXPECT_EQ(in.throttle, 1.0f) << s;
    EXPECT_EQ(in.steer, -1.0f) << s;
    EXPECT_TRUE(in.handbrake) << s;
    releaseAll();
    hold(Key::Down);
    frames(1, kStep);
    EXPECT_EQ(player().brake, 1.0f) << s;
    releaseAll();
    // Lets the release take effect before the next scheme is tried, so no key carries over from
    // one pass to the next.
    frames(1, kStep);
  }
}

// A stand-in for whatever runs the game around the vehicle (a level).
class Referee : public Behaviour {
 public:
  IH_COMPONENT(Referee)
  bool live = false;
};

TEST_F(Controls, AGateHoldsEveryDrivingInputAndLapsesWithItsOwner) {
  // The button and both keys stay held through every gate change below, so whatever stops or
  // starts the truck is the gate and not a new press.
  canvas.buttons->ThrottleDown();
  hold(Key::Up);
  hold(Key::Left);
  frames(1, kStep);
  ASSERT_TRUE(VehicleControls::drivingLive()) << "no gate: a bare vehicle is driveable";
  ASSERT_EQ(player().throttle, 1.0f);

  SceneObject& referee = rt.create("Referee");
  Referee& r = referee.add<Referee>();
  Ref<Referee> ref(&r);
  // The lambda answers false once the owner is gone. Driving that is live again after the destroy
  // therefore proves that the gate was dropped, not merely asked again.
  VehicleControls::setDrivingGate(r, [ref] { return ref && ref->live; });
  seconds(2);
  EXPECT_FALSE(VehicleControls::drivingLive());
  EXPECT_FALSE(player().any());
  EXPECT_FALSE(truck.controller->lastInput().any());
  EXPECT_LT(truck.controller->speedKmh(), 1.0f);

  r.live = true;
  seconds(2);
  EXPECT_GT(truck.controller->speedKmh(), 5.0f);

  r.live = false;
  frames(1, kStep);
  EXPECT_FALSE(truck.controller->lastInput().any());
  rt.destroy(referee);  // gone at the end of the frame
  // The referee goes at the end of the first frame. The second lets the controller take input with
  // no gate, which lastInput then shows.
  frames(2, kStep);
  EXPECT_TRUE(VehicleControls::drivingLive()) << "the gate went with its owner";
  EXPECT_EQ(truck.controller->lastInput().throttle, 1.0f);
  canvas.buttons->ThrottleUp();
}

TEST_F(Controls, EverySchemeHasABrakeOnScreen) {
  VehicleControls::setScheme(0);
  canvas.buttons->BrakeDown();
  EXPECT_EQ(player().brake, 1.0f);
  canvas.buttons->BrakeUp();
  for (int s : {1, 2, 3}) {
    VehicleControls::setScheme(s);
    canvas.pedals->BrakeDown();
    EXPECT_EQ(player().brake, 1.0f) << s;
    canvas.pedals->BrakeUp();
  }
  VehicleControls::setScheme(3);
  canvas.stick->center = {200, 200};
  ASSERT_TRUE(canvas.stick->pointerDown({200, 200}));
  // 120 units below the centre with no sideways offset, so the stick gives full brake and no
  // throttle. The radius is left at its default here.
  canvas.stick->drag({200, 80});  // pulled all the way back
  EXPECT_EQ(player().brake, 1.0f);
  EXPECT_EQ(player().throttle, 0.0f);
}

TEST_F(Controls, TiltSteersFromTheSensorOrElseThePointerWhileItIsHeldOffTheWidgets) {
  VehicleControls::setScheme(1);
  // Fixes the width so the pointer cases work out: x 500 is the middle and steers 0, while 0 and
  // 1000 are full left and right.
  rt.screen().width = 1000;
  struct Case {
    bool sensor;
    float tiltX, pointerX;
    bool pointerDown, onGas;
    float steer;
  };
  // Pointer steering is not plainly proportional. At x 762.5 the offset is 262.5 / 500 = 0.525,
  // yet 0.5 is expected, which fits a dead zone of 0.05 with the rest rescaled: (0.525 - 0.05) /
  // 0.95 = 0.5.
  const Case cases[] = {
      {true, 0.45f, 0, false, false, 1},     {true, -0.9f, 0, false, false, -1},
      {true, 0.01f, 0, false, false, 0},     {true, 0.45f, 900, true, true, 1},  // the sensor steers, the gas held
      {false, 0, 1000, true, false, 1},      {false, 0, 0, true, false, -1},
      {false, 0, 500, true, false, 0},       {false, 0, 762.5f, true, false, 0.5f},
      {false, 0, 0, false, false, 0},        // a resting mouse at the left edge: no lock
      {false, 0, 900, true, true, 0},        // pressing the gas pedal on the right: no steering
  };
  for (const Case& c : cases) {
    rt.input().injectTilt(c.tiltX, -1, 0, c.sensor);
    rt.input().injectPointerMove(c.pointerX, 300);
    rt.input().injectPointerButton(PointerButton::Left, c.pointerDown);
    if (c.onGas) canvas.pedals->ThrottleDown(); else canvas.pedals->ThrottleUp();
    frames(1, kStep);
    // Set after the frame that takes in the press and before player() reads it, so a press on the
    // pedal is already known not to steer.
    rt.input().markOnWidget(true, 0, c.onGas);  // as the UI marks a press it routed to the pedal
    EXPECT_NEAR(player().steer, c.steer, 0.01f) << c.sensor << " " << c.tiltX << " " << c.pointerX << " held "
                                                << c.pointerDown << " gas " << c.onGas;
  }
}

TEST_F(Controls, TiltWithoutASensorSteersFromTheLastBareFingerWhateverHoldsThePedals) {
  VehicleControls::setScheme(1);
  rt.screen().width = 1000;
  Input& in = rt.input();
  // The first finger is the pointer, on the gas pedal.
  in.injectPointerMove(900, 200);
  in.injectPointerButton(PointerButton::Left, true);
  frames(1, kStep);
  in.markOnWidget(true, 0, true);
  canvas.pedals->ThrottleDown();
  struct Finger {
    long long id;
    float x;
    bool down, onWidget;
  };
  struct Case {
    const char* what;
    std::vector<Finger> fingers;
    float steer;
  };
  // The cases run in sequence and build on each other, as a finger stays down until a later case
  // lifts it. Finger 2 is still on the brake while finger 3 steers and while 4 and 5 are down.
  const Case cases[] = {
      {"a second finger on the left", {{1, 0, true, false}}, -1},
      {"slid to the right", {{1, 1000, true, false}}, 1},
      {"lifted", {{1, 1000, false, false}}, 0},
      {"a finger on the brake beside the gas", {{2, 700, true, true}}, 0},
      {"and a third on the open screen", {{3, 237.5f, true, false}}, -0.5f},
      {"the third lifted, the brake still held", {{3, 237.5f, false, false}}, 0},
      {"two bare fingers: the later one", {{4, 1000, true, false}, {5, 0, true, false}}, -1},
  };
  for (const Case& c : cases) {
    for (const Finger& f : c.fingers) in.injectTouch(f.id, f.x, 300, f.down);
    frames(1, kStep);
    // Only the widget mark is set for finger 2; the brake pedal itself is never pressed. That is
    // why full throttle is expected in every case.
    for (const Finger& f : c.fingers) in.markOnWidget(false, f.id, f.onWidget);
    DriveInput d = player();
    EXPECT_NEAR(d.steer, c.steer, 0.01f) << c.what;
    EXPECT_EQ(d.throttle, 1) << c.what;
  }
  // The pointer lifts off the pedal: a new press of it off the widgets steers.
  in.injectTouch(4, 0, 0, false);
  in.injectTouch(5, 0, 0, false);
  in.injectTouch(2, 0, 0, false);
  in.injectPointerButton(PointerButton::Left, false);
  frames(1, kStep);
  EXPECT_EQ(player().steer, 0);
  in.injectPointerMove(1000, 200);
  in.injectPointerButton(PointerButton::Left, true);
  frames(1, kStep);
  EXPECT_NEAR(player().steer, 1, 0.01f) << "the pointer's widget mark lifted with it";
}

// The stick is left at 0.6 while keys and button come and go, so a source that took over without
// moving would show up at once.
TEST_F(Controls, TheSourceMovedLastSteersAndAnIdleOneNeverOverrides) {
  VehicleControls::setScheme(0);
  Input& in = rt.input();
  auto step = [&] { frames(1, kStep); return player(); };
  in.injectPadAxis(PadAxis::LeftX, 0.6f);
  EXPECT_NEAR(step().steer, (0.6f - 0.15f) / 0.85f, 1e-3f);  // past the stick's dead zone
  in.injectKey(Key::Left, true);
  EXPECT_EQ(step().steer, -1);  // the keys, touched last
  canvas.buttons->RightDown();
  EXPECT_EQ(step().steer, 1);  // then the on-screen button
  canvas.buttons->RightUp();
  EXPECT_EQ(step().steer, -1);  // let go: the key still held steers, the stick does not jump in
  in.injectKey(Key::Left, false);
  EXPECT_NEAR(step().steer, (0.6f - 0.15f) / 0.85f, 1e-3f);  // and now the stick, still held
  // 0.05 lies inside the stick's dead zone of 0.15, so it counts as centred.
  in.injectPadAxis(PadAxis::LeftX, 0.05f);
  EXPECT_EQ(step().steer, 0);  // a resting stick's drift steers nothing
  // Pedals from every source: the strongest counts.
  in.injectPadAxis(PadAxis::RightTrigger, 0.5f);
  // The trigger has a smaller dead zone than the stick: 0.5 becomes 0.45 / 0.95, about 0.47.
  EXPECT_NEAR(step().throttle, (0.5f - 0.05f) / 0.95f, 1e-3f);
  in.injectKey(Key::Up, true);
  EXPECT_EQ(step().throttle, 1);
  in.injectKey(Key::Up, false);
  in.injectPadAxis(PadAxis::RightTrigger, 0);
  in.injectPadAxis(PadAxis::LeftTrigger, 1);
  DriveInput d = step();
  EXPECT_EQ(d.throttle, 0);
  EXPECT_EQ(d.brake, 1);
  in.injectPadAxis(PadAxis::LeftTrigger, 0);
}

TEST_F(Controls, SteeringWheelTurnsWithTheDragAndSpringsBack) {
  VehicleControls::setScheme(2);
  SteeringWheelControl& w = *canvas.wheel;
  w.center = {300, 300};
  w.radius = 150;
  w.maxAngle = 180;
  EXPECT_FALSE(w.pointerDown({600, 600}));  // outside the wheel
  ASSERT_TRUE(w.pointerDown({300, 400}));  // top of the wheel
  w.drag({400, 300});                       // round to the right: a quarter turn
  EXPECT_NEAR(w.angle(), 90.0f, 0.01f);
  EXPECT_NEAR(player().steer, 0.5f, 0.01f);
  w.drag({300, 200});
  // The raw turn would now be 270 degrees, but the angle stops at maxAngle, 180.
  w.drag({200, 300});  // on round, past the bottom, to full lock
  EXPECT_NEAR(w.angle(), 180.0f, 0.01f);
  w.drag({300, 400});  // further still: held at full lock
  EXPECT_NEAR(w.angle(), 180.0f, 0.01f);
  // Turning back takes effect at once. The turn beyond the lock is not stored up, so a quarter
  // back from 180 gives 90.
  w.drag({200, 300});  // back a quarter
  EXPECT_NEAR(w.angle(), 90.0f, 0.01f);
  w.pointerUp();
  // After 0.1 s the wheel must be on its way back, neither still at 90 nor already home. 0.5 s
  // later it must be at exactly zero.
  frames(6, 1.0 / 60.0);
  EXPECT_GT(w.angle(), 0.0f);
  EXPECT_LT(w.angle(), 90.0f);
  frames(30, 1.0 / 60.0);
  EXPECT_EQ(w.angle(), 0.0f);
  w.setPicture("ship_steering");
  EXPECT_EQ(w.picture, "ship_steering");
}

TEST_F(Controls, JoystickSteersAndDrives) {
  VehicleControls::setScheme(3);
  JoystickControl& s = *canvas.stick;
  s.center = {200, 200};
  s.radius = 100;
  // The offset from the centre is (50, 80), about 94 long and so inside the rim of 100. Divided by
  // the radius, it gives steer 0.5 and throttle 0.8.
  ASSERT_TRUE(s.pointerDown({250, 280}));
  DriveInput in = player();
  EXPECT_NEAR(in.steer, 0.5f, 1e-4f);
  EXPECT_NEAR(in.throttle, 0.8f, 1e-4f);
  s.drag({600, 200});  // beyond the rim: full right
  EXPECT_NEAR(player().steer, 1.0f, 1e-4f);
  s.pointerUp();
  EXPECT_EQ(player().steer, 0.0f);
  EXPECT_EQ(player().throttle, 0.0f);
}

}  // namespace
}  // namespace ih::testing
