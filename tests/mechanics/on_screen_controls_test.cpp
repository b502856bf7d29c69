// The on-screen driving controls of the gameplay scene, pressed through the
// UI as a player's finger would: the wheel turns with a drag and steers the
// truck, the pedals drive it.
#include "level/gameplay_fixture.hpp"
#include "platform/ui/ui_rect.hpp"

namespace ih::testing {
namespace {

class OnScreenControls : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    firstRunKeys(kCareer, 0);
    setInt(keys::Controlls, 2);
    load("GamePlay");
    closeBriefing();
  }
  ScreenRect rectOf(const std::string& path) { return component<UiRect>(path).screenRect(); }
  void pointer(float x, float y, std::optional<bool> down = std::nullopt) {
    rt.input().injectPointerMove(x, y);
    if (down) rt.input().injectPointerButton(PointerButton::Left, *down);
    rt.frame(kDt);
  }
};

TEST_F(OnScreenControls, DraggingTheWheelRoundSteersTheTruckAndItSpringsBack) {
  VehicleControls::setScheme(2);
  run(0.2);
  ASSERT_TRUE(active("Driving Controls/Wheel/Picture"));
  ScreenRect r = rectOf("Driving Controls/Wheel/Picture");
  float cx = r.centerX(), cy = r.centerY(), radius = r.width * 0.4f;
  // Grab the top of the wheel and drag it a quarter turn clockwise.
  pointer(cx, cy + radius, true);
  for (int i = 1; i <= 10; ++i) {
    float a = 1.5708f * i / 10;
    pointer(cx + radius * std::sin(a), cy + radius * std::cos(a));
  }
  auto& wheel = component<SteeringWheelControl>("Driving Controls/Wheel");
  EXPECT_NEAR(wheel.angle(), 90, 5);
  // Full lock is a third of a turn away: a quarter turn is three quarters of the lock.
  EXPECT_NEAR(VehicleControls::playerInput(rt).steer, 0.75f, 0.05f);
  // The picture turns with it (clockwise on screen).
  EXPECT_NEAR(at("Driving Controls/Wheel/Picture").transform().localEulerAngles().z, 270, 5);
  pointer(cx + radius, cy, false);
  run(1);
  EXPECT_NEAR(wheel.angle(), 0, 1);
}

TEST_F(OnScreenControls, HoldingTheGasPedalDrivesAndTheBrakeStops) {
  VehicleControls::setScheme(2);
  run(0.2);
  ScreenRect gas = rectOf("Driving Controls/Pedals/Gas");
  Vec3 start = positionOf(kTruck);
  pointer(gas.centerX(), gas.centerY(), true);
  run(3);
  EXPECT_GT(truck().speedKmh(), 10);
  pointer(gas.centerX(), gas.centerY(), false);
  ScreenRect brake = rectOf("Driving Controls/Pedals/Brake");
  pointer(brake.centerX(), brake.centerY(), true);
  ASSERT_TRUE(runUntil([&] { return truck().speedKmh() < 0.5f; }, 10));
  pointer(brake.centerX(), brake.centerY(), false);
  EXPECT_GT(distance(positionOf(kTruck), start), 5);
}

TEST_F(OnScreenControls, TheButtonsSchemeShowsOnlyItsButtons) {
  VehicleControls::setScheme(0);
  run(0.1);
  EXPECT_TRUE(active("Driving Controls/Buttons"));
  EXPECT_FALSE(active("Driving Controls/Wheel"));
  EXPECT_FALSE(active("Driving Controls/Pedals"));
  ScreenRect left = rectOf("Driving Controls/Buttons/Left");
  pointer(left.centerX(), left.centerY(), true);
  EXPECT_LT(VehicleControls::playerInput(rt).steer, 0);
  pointer(left.centerX(), left.centerY(), false);
  EXPECT_EQ(VehicleControls::playerInput(rt).steer, 0);
}

}  // namespace
}  // namespace ih::testing

namespace ih::testing {
namespace {

TEST_F(OnScreenControls, OneFingerOnTheGasAndAnotherTurningTheWheel) {
  VehicleControls::setScheme(2);
  run(0.2);
  ScreenRect gas = rectOf("Driving Controls/Pedals/Gas");
  pointer(gas.centerX(), gas.centerY(), true);
  ScreenRect r = rectOf("Driving Controls/Wheel/Picture");
  float cx = r.centerX(), cy = r.centerY(), radius = r.width * 0.4f;
  rt.input().injectTouch(2, cx, cy + radius, true);
  rt.frame(kDt);
  for (int i = 1; i <= 10; ++i) {
    float a = 1.0f * i / 10;  // about 57 degrees clockwise
    rt.input().injectTouch(2, cx + radius * std::sin(a), cy + radius * std::cos(a), true);
    rt.frame(kDt);
  }
  DriveInput in = VehicleControls::playerInput(rt);
  EXPECT_GT(in.throttle, 0.5f);
  EXPECT_GT(in.steer, 0.1f);
  run(2);
  EXPECT_GT(truck().speedKmh(), 5);
  rt.input().injectTouch(2, cx, cy, false);
  pointer(gas.centerX(), gas.centerY(), false);
  run(1);
  EXPECT_EQ(VehicleControls::playerInput(rt).throttle, 0);
}

TEST_F(OnScreenControls, TheWheelPictureTurnsWithKeyboardSteeringToo) {
  VehicleControls::setScheme(2);
  run(0.2);
  rt.input().injectKey(Key::Right, true);
  run(0.3);
  // A full right lock with the keys shows the wheel at its lock, clockwise.
  float z = at("Driving Controls/Wheel/Picture").transform().localEulerAngles().z;
  EXPECT_NEAR(z, 360 - component<SteeringWheelControl>("Driving Controls/Wheel").maxAngle, 2);
  rt.input().injectKey(Key::Right, false);
  run(0.3);
  z = at("Driving Controls/Wheel/Picture").transform().localEulerAngles().z;
  EXPECT_TRUE(z < 1 || z > 359) << z;
}

TEST_F(OnScreenControls, AFingerSlidingFromLeftToRightPressesRight) {
  VehicleControls::setScheme(0);
  run(0.1);
  ScreenRect left = rectOf("Driving Controls/Buttons/Left"), right = rectOf("Driving Controls/Buttons/Right");
  pointer(left.centerX(), left.centerY(), true);
  EXPECT_EQ(VehicleControls::playerInput(rt).steer, -1);
  // Across the gap between them (still Left), then onto Right.
  pointer((left.x + left.width + right.x) / 2, left.centerY());
  EXPECT_EQ(VehicleControls::playerInput(rt).steer, -1);
  pointer(right.centerX(), right.centerY());
  EXPECT_EQ(VehicleControls::playerInput(rt).steer, 1);
  auto& buttons = component<ControlButtons>("Driving Controls/Buttons");
  EXPECT_FALSE(buttons.left);
  // And back again, then lifted: nothing stays held.
  pointer(left.centerX(), left.centerY());
  EXPECT_EQ(VehicleControls::playerInput(rt).steer, -1);
  pointer(left.centerX(), left.centerY(), false);
  EXPECT_FALSE(buttons.left || buttons.right);
  // A press on the gas never slides onto a steer button.
  ScreenRect gas = rectOf("Driving Controls/Buttons/Gas");
  pointer(gas.centerX(), gas.centerY(), true);
  pointer(right.centerX(), right.centerY());
  EXPECT_TRUE(buttons.throttle);
  EXPECT_FALSE(buttons.right);
  pointer(right.centerX(), right.centerY(), false);
}

}  // namespace
}  // namespace ih::testing
