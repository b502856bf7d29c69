// The player's driving input (keys, gamepad buttons, the on-screen controls)
// reaches the truck only while the level is being played: not during the
// briefing, behind the pause or settings panel, or once the level is decided.
#include "level/gameplay_fixture.hpp"

namespace ih::testing {
namespace {

class DrivingInputTest : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    firstRunKeys(kCareer, 0);
    setInt(keys::Steering, 0);
    setInt(keys::Buttons, 1);  // the on-screen buttons, so the gas button can be held too
    load("GamePlay");
  }
  void TearDown() override {
    rt.input().releaseAll();
    GameplayTest::TearDown();
  }
  ControlButtons& buttons() { return component<ControlButtons>("Driving Controls/Buttons"); }
  float travelled(Vec3 from) {
    Vec3 d = truck().transform().position() - from;
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
  void holdUp(bool down) { rt.input().injectKey(Key::Up, down); }
};

TEST_F(DrivingInputTest, KeysHeldThroughTheBriefingDriveNothingUntilPlay) {
  frames(2);
  ASSERT_EQ(rt.time().timeScale, 1.0) << "the briefing runs the world";
  Vec3 start = truck().transform().position();
  holdUp(true);
  run(4);
  EXPECT_LT(travelled(start), 0.2f);
  EXPECT_EQ(truck().lastInput().throttle, 0);
  EXPECT_FALSE(VehicleControls::drivingLive());
  EXPECT_EQ(text("Canvas/GameUI/TimerPlate/Timer"), "150");

  closeBriefing();
  run(2);
  EXPECT_TRUE(VehicleControls::drivingLive());
  EXPECT_EQ(truck().lastInput().throttle, 1);
  EXPECT_GT(travelled(start), 1.0f);
}

struct HeldStateCase {
  const char* name;
  std::function<void(gameManager&)> enter;
};

class DrivingHeld : public DrivingInputTest, public ::testing::WithParamInterface<HeldStateCase> {};

TEST_P(DrivingHeld, NeitherKeysNorTheOnScreenGasReachTheTruck) {
  closeBriefing();
  run(2.5);  // the on-screen controls show 2 s after the briefing
  ASSERT_TRUE(active("Driving Controls/Buttons/Gas"));
  holdUp(true);
  buttons().ThrottleDown();
  frames(2);
  ASSERT_EQ(VehicleControls::playerInput(rt).throttle, 1);

  GetParam().enter(gm());
  frames(2);
  EXPECT_FALSE(VehicleControls::drivingLive());
  EXPECT_FALSE(VehicleControls::playerInput(rt).any());
  // Where time still runs (an outcome's first second), the truck gets nothing.
  if (rt.time().timeScale > 0) {
    run(0.5);
    EXPECT_EQ(truck().lastInput().throttle, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, DrivingHeld,
    ::testing::Values(HeldStateCase{"PausePanel", [](gameManager& g) { g.Pause(); }},
                      HeldStateCase{"SettingsPanel", [](gameManager& g) { g.Setting(); }},
                      HeldStateCase{"SettingsOverPause",
                                    [](gameManager& g) {
                                      g.Pause();
                                      g.Setting();
                                      g.Setting_OK();
                                    }},
                      HeldStateCase{"CompletionUnderWay", [](gameManager& g) { g.LevelCompleted(); }},
                      HeldStateCase{"FailureUnderWay", [](gameManager& g) { g.LevelFailed(); }},
                      HeldStateCase{"TimeOver", [](gameManager& g) { g.gameTime = -1; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrivingInputTest, ResumeGivesTheControlsBackOnceThePauseHasCleared) {
  closeBriefing();
  gm().Pause();
  holdUp(true);
  frames(2);
  EXPECT_FALSE(VehicleControls::drivingLive());
  gm().Resume();
  run(0.2);
  EXPECT_TRUE(VehicleControls::drivingLive());
  EXPECT_EQ(truck().lastInput().throttle, 1);
}

}  // namespace
}  // namespace ih::testing
