// The helicopter level on the real Free ride scene through the frame loop:
// its autopilot flies every ring in order to the helipad within the clock, a
// player who flies gets the flight buttons and neither a fuel gauge nor
// driving controls, and flight input counts only while the level is played.
#include "level/gameplay_fixture.hpp"
#include "mechanics/checkpoints.hpp"
#include "mechanics/flight.hpp"
#include "mechanics/helicopter.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih::testing {
namespace {

constexpr const char* kLevel = "Levels/Level 6";

class FlightLevelTest : public GameplayTest {
 protected:
  void loadLevel(int level) {
    firstRunKeys(kFreeRide, level);
    setInt(keys::LevelCompletedFree, level + 1);
    setInt(keys::Controlls, 2);  // the one-time hint seen already
    load("GamePlayFreeRide");
  }
  MobileHelicopterController& heli() {
    return component<MobileHelicopterController>(std::string(kLevel) + "/Helicopter");
  }
  CheckpointManager& rings() { return component<CheckpointManager>(std::string(kLevel) + "/Checkpoints"); }
  int errorLines() {
    int n = 0;
    for (const LogLine& l : log.lines()) n += l.level == LogLevel::Error;
    return n;
  }
};

TEST_F(FlightLevelTest, TheAutopilotFliesEveryRingInOrderToTheHelipadWithinTheClock) {
  loadLevel(6);
  closeBriefing();
  Autopilot::setEnabledGlobally(rt, true);
  const float startClock = gm().gameTime;
  int seen = 0, bonuses = 0;
  float highest = 0;
  bool bonusWasUp = false;
  double flown = 0;
  ASSERT_TRUE(runUntil(
      [&] {
        flown += kDt;
        // One ring at a time, in order: the chain never skips one.
        EXPECT_LE(rings().currentCheckpoint - seen, 1);
        seen = rings().currentCheckpoint;
        const bool up = active("Canvas/Bonus Free");
        bonuses += up && !bonusWasUp;
        bonusWasUp = up;
        highest = std::max(highest, heli().HelicopterModel->transform().position().y);
        return active("Canvas/ObjectiveComplete");
      },
      150))
      << "rings passed: " << rings().currentCheckpoint << ", clock " << gm().gameTime;
  EXPECT_EQ(seen, 10);
  EXPECT_EQ(bonuses, 10);  // every ring showed the +15 s notice
  EXPECT_FALSE(gm().timeOver);
  EXPECT_LT(flown, startClock + 10 * 15) << "flew longer than the clock allows";
  EXPECT_GT(highest, 25.0f);  // up to the high rings, below the lift's ceiling
  EXPECT_LT(highest, heli().EffectiveHeight);
  EXPECT_TRUE(active("Canvas/GameCompleted"));  // the last Free ride level
  EXPECT_EQ(getInt(keys::LevelCompletedFree), 8);
  EXPECT_EQ(errorLines(), 0);
}

TEST_F(FlightLevelTest, AfterMissingARingTheAutopilotComesRoundAndFliesThroughIt) {
  loadLevel(6);
  closeBriefing();
  Autopilot::setEnabledGlobally(rt, true);
  RigidBody& body = *heli().HelicopterModel;
  ASSERT_TRUE(runUntil([&] { return body.transform().position().y > 10; }, 20));
  ASSERT_EQ(rings().currentCheckpoint, 0);
  // Past the first ring's plane, well to its side, still flying on.
  const Vec3 ring = at(std::string(kLevel) + "/Checkpoints/Checkpoint 0").transform().position();
  body.teleport(ring + Vec3{14, 0, 6}, body.transform().rotation());
  body.setVelocity({0, 0, 8});
  run(0.5);
  EXPECT_EQ(rings().currentCheckpoint, 0);
  EXPECT_TRUE(runUntil([&] { return rings().currentCheckpoint == 1; }, 60)) << "never came round to the first ring";
  // and flies on to the next.
  EXPECT_TRUE(runUntil([&] { return rings().currentCheckpoint == 2; }, 60)) << "stuck after the first ring";
}

TEST_F(FlightLevelTest, AFlyingPlayerHasFlightButtonsButNoFuelGaugeOrDrivingControls) {
  struct Case {
    int level;
    bool flies;
  };
  for (Case c : {Case{5, false}, Case{6, true}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    gameManager::instance.reset();
    loadLevel(c.level);
    EXPECT_EQ(gm().playerScript.get() == nullptr, c.flies);
    for (int scheme = 0; scheme < 4; ++scheme) {
      VehicleControls::setScheme(rt, scheme);
      closeBriefing();
      frames(2);
      bool anyDrivingControl = false;
      for (const char* p : {"Buttons", "Pedals", "Wheel", "Tilt", "Joystick"})
        anyDrivingControl |= active(std::string("Driving Controls/") + p);
      EXPECT_EQ(anyDrivingControl, !c.flies) << "scheme " << scheme;
    }
    EXPECT_EQ(active("Canvas/GameUI/Fuel"), !c.flies);
    if (c.flies) {
      EXPECT_TRUE(active(std::string(kLevel) + "/Flight Controls/Pad"));
      // The speed readout follows the helicopter.
      heli().setEngineForce(20);
      run(1.5);
      EXPECT_NE(text("Canvas/GameUI/Speed/Value"), "0");
    }
    run(2);
    EXPECT_EQ(errorLines(), 0);
    rt.loadScene("MainMenu");
    frames(2);
  }
}

TEST_F(FlightLevelTest, FlightInputCountsOnlyWhileTheLevelIsPlayedAndHeldButtonsLetGo) {
  loadLevel(6);
  const std::string pad = std::string(kLevel) + "/Flight Controls/Pad";
  ControlPanel& panel = *heli().ControlPanel;
  // The briefing: the pad is hidden and a held Space lifts nothing.
  EXPECT_FALSE(active(pad));
  rt.input().injectKey(Key::Space, true);
  run(1);
  EXPECT_EQ(heli().EngineForce(), 0);
  closeBriefing();
  run(1);
  EXPECT_GT(heli().EngineForce(), 4);
  rt.input().injectKey(Key::Space, false);
  frames(1);
  // The on-screen turn buttons hold the turn keys; the up button raises the force.
  EXPECT_TRUE(active(pad));
  component<FlightPad>(std::string(kLevel) + "/Flight Controls").TurnLeftDown();
  EXPECT_EQ(panel.heldCodes(), std::vector<PressedKeyCode>{PressedKeyCode::TurnLeftPressed});
  ASSERT_TRUE(services->ui().pointerDown(at(pad + "/Up")));
  frames(1);
  EXPECT_TRUE(heli().isUp);
  // Paused: the pad goes, the held button and the turn are let go, keys count for nothing.
  gm().Pause();
  frames(2);
  EXPECT_FALSE(active(pad));
  EXPECT_FALSE(heli().isUp);
  EXPECT_TRUE(panel.heldCodes().empty());
  rt.input().injectKey(Key::W, true);
  frames(2);
  EXPECT_TRUE(panel.heldCodes().empty());
  gm().Resume();
  run(0.2);
  EXPECT_TRUE(active(pad));
  EXPECT_EQ(panel.heldCodes(), std::vector<PressedKeyCode>{PressedKeyCode::ForwardPressed});
}

TEST_F(FlightLevelTest, TheCameraButtonAndKeySwitchBetweenTheChaseAndCockpitCameras) {
  loadLevel(6);
  closeBriefing();
  const std::string chase = std::string(kLevel) + "/Main Camera";
  const std::string cockpit = std::string(kLevel) + "/Helicopter/Cockpit Camera";
  EXPECT_TRUE(active(chase));
  EXPECT_FALSE(active(cockpit));
  EXPECT_TRUE(click(std::string(kLevel) + "/Flight Controls/Pad/Camera"));
  EXPECT_FALSE(active(chase));
  EXPECT_TRUE(active(cockpit));
  press(Key::V);
  EXPECT_TRUE(active(chase));
  EXPECT_FALSE(active(cockpit));
}

// From the pilot's seat the main rotor's blades pass just over the eyes: drawn,
// one would sweep a black bar across the top of the view.
TEST_F(FlightLevelTest, TheCockpitCameraShowsNoRotorBladeAndTheChaseCameraShowsThemAll) {
  loadLevel(6);
  closeBriefing();
  SceneObject& rotor = at(std::string(kLevel) + "/Helicopter/Main Rotor");
  auto drawnParts = [&] {
    int n = 0;
    for (int i = 0; i < rotor.childCount(); ++i) {
      SceneObject* part = rotor.child(i);
      n += part->activeInHierarchy() && part->get<MeshRenderer>() && part->name() != "Hub";
    }
    return n;
  };
  ASSERT_EQ(drawnParts(), 4);  // two blades, two tips
  EXPECT_TRUE(click(std::string(kLevel) + "/Flight Controls/Pad/Camera"));
  EXPECT_EQ(drawnParts(), 0);
  press(Key::V);
  EXPECT_EQ(drawnParts(), 4);
  press(Key::V);
  EXPECT_EQ(drawnParts(), 0);
}

}  // namespace
}  // namespace ih::testing
