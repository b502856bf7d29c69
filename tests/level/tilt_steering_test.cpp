// Career level 0 under the tilt scheme, driven as a player would: a finger on
// the gas pedal through the window's own event translation and the UI, and the
// steering from the device's accelerometer or, on a device without one, from
// a second finger on the open screen.
#include <numbers>

#include "level/gameplay_fixture.hpp"
#include "platform/render/sdl_input.hpp"

namespace ih::testing {
namespace {

class TiltSteeringTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    firstRunKeys(kCareer, 0);
    setInt(keys::Steering, 0);
    setInt(keys::Tilt, 1);
    setInt(keys::Controlls, 2);  // the controls hint was seen on an earlier level
    load("GamePlay");
    const Screen& s = rt.screen();
    tr.setSizes(s.width, s.height, s.width, s.height);
    closeBriefing();
    run(2.5);  // the driving controls show 2 s after the briefing
    ASSERT_FALSE(active("Canvas/Controls Hint"));
  }
  void TearDown() override {
    rt.input().releaseAll();
    GameplayTest::TearDown();
  }
  // A finger at screen pixels (origin bottom-left), as SDL reports it.
  void finger(Uint32 type, SDL_FingerID id, Vec2f at) {
    const Screen& s = rt.screen();
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / static_cast<float>(s.width);
    e.tfinger.y = 1 - at.y / static_cast<float>(s.height);
    tr.handle(e, rt);
  }
  Vec2f centreOf(const std::string& path) {
    auto p = services->ui().pressPoint(at(path));
    if (!p) throw std::runtime_error(path + " takes no presses");
    return *p;
  }
  // A point of the screen (fractions from the bottom left) that no widget takes.
  Vec2f bare(float fx, float fy) {
    const Screen& s = rt.screen();
    Vec2f p{fx * static_cast<float>(s.width), fy * static_cast<float>(s.height)};
    EXPECT_EQ(services->ui().pressTargetAt(p.x, p.y), nullptr) << fx << ", " << fy << " is on a widget";
    return p;
  }
  // The device on its side as the game is held, rolled clockwise by `degrees`.
  void roll(float degrees) {
    const float r = degrees * std::numbers::pi_v<float> / 180, g = SDL_STANDARD_GRAVITY;
    SDL_Event e{};
    e.type = SDL_SENSORUPDATE;
    e.sensor.which = kSensor;
    e.sensor.data[0] = std::cos(r) * g;  // its own x points up the screen
    e.sensor.data[1] = std::sin(r) * g;  // and its y to the screen's left
    tr.handle(e, rt);
  }
  // Degrees clockwise from +z, seen from above.
  float heading() {
    Vec3 f = truck().transform().forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
  }
  // How far the truck turns in `seconds` (clockwise positive).
  float turnOver(double seconds) {
    const float before = heading();
    run(seconds);
    return heading() - before;
  }

  static constexpr SDL_SensorID kSensor = 3;
  SdlInputTranslator tr;
};

TEST_F(TiltSteeringTest, TheDevicesTiltTurnsTheTruckBothWaysWhileAFingerHoldsTheGas) {
  ASSERT_EQ(VehicleControls::scheme(), 1);
  ASSERT_TRUE(active("Driving Controls/Tilt"));
  EXPECT_TRUE(active("Driving Controls/Tilt/Touch Hint")) << "no sensor yet: the fingers steer";
  tr.useAccelerometer(kSensor);
  roll(0);
  finger(SDL_FINGERDOWN, 1, centreOf("Driving Controls/Pedals/Gas"));
  frames(1);
  EXPECT_TRUE(active("Driving Controls/Tilt/Hint"));
  EXPECT_FALSE(active("Driving Controls/Tilt/Touch Hint"));
  EXPECT_NEAR(turnOver(1.5), 0, 2) << "held level, the truck runs straight";
  EXPECT_GT(truck().speedKmh(), 7);

  roll(20);
  EXPECT_GT(turnOver(1.5), 15) << "right side down: it turns right";
  roll(-20);
  EXPECT_LT(turnOver(2), -15) << "left side down: it turns left";
  roll(2);  // within the dead zone
  const float drift = turnOver(1);
  EXPECT_LT(std::fabs(drift), 6) << "a hand's slight lean steers nothing";
}

TEST_F(TiltSteeringTest, WithoutASensorASecondFingerSteersWhileTheFirstHoldsTheGas) {
  ASSERT_FALSE(rt.input().hasTiltSensor());
  EXPECT_EQ(text("Driving Controls/Tilt/Touch Hint"), "Hold a side to steer");
  EXPECT_FALSE(active("Driving Controls/Tilt/Hint")) << "nothing here to tilt";
  const Vec2f gas = centreOf("Driving Controls/Pedals/Gas");
  finger(SDL_FINGERDOWN, 1, gas);
  EXPECT_NEAR(turnOver(1.5), 0, 2) << "the finger on the gas, at the right, does not steer";
  EXPECT_GT(truck().speedKmh(), 7);

  finger(SDL_FINGERDOWN, 2, bare(0.08f, 0.55f));
  EXPECT_LT(turnOver(1.5), -15) << "a thumb on the left of the open screen turns left";
  finger(SDL_FINGERUP, 2, bare(0.08f, 0.55f));
  finger(SDL_FINGERDOWN, 3, bare(0.85f, 0.6f));
  EXPECT_GT(turnOver(2), 15) << "on the right, right";
  EXPECT_EQ(truck().lastInput().throttle, 1) << "the gas stays held throughout";
  finger(SDL_FINGERUP, 3, bare(0.85f, 0.6f));
  frames(2);
  EXPECT_EQ(VehicleControls::playerInput(rt).steer, 0) << "lifted, nothing steers";
  finger(SDL_FINGERUP, 1, gas);
}

}  // namespace
}  // namespace ih::testing
