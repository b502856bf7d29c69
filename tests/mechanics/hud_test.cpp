// The driving HUD of both gameplay scenes: the speed readout follows the
// truck, whole km/h, and reads 0 standing still.
#include "level/gameplay_fixture.hpp"
#include "mechanics/speedometer.hpp"

namespace ih::testing {
namespace {

class Hud : public GameplayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(Hud, TheSpeedReadoutFollowsTheTruck) {
  const bool free = std::string(GetParam()) == "GamePlayFreeRide";
  firstRunKeys(free ? kFreeRide : kCareer, 0);
  load(GetParam());
  closeBriefing();
  run(0.5);
  EXPECT_EQ(text("Canvas/GameUI/Speed/Value"), "0");
  rt.input().injectKey(Key::Up, true);
  run(6);
  int kmh = static_cast<int>(std::lround(truck().speedKmh()));
  ASSERT_GT(kmh, 20);
  EXPECT_NEAR(std::stoi(text("Canvas/GameUI/Speed/Value")), kmh, 1);
  rt.input().injectKey(Key::Up, false);
}

INSTANTIATE_TEST_SUITE_P(Scenes, Hud, ::testing::Values("GamePlay", "GamePlayFreeRide"));

}  // namespace
}  // namespace ih::testing
