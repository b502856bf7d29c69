// The helicopter's flight numbers on a real scene through the frame loop:
// lift against height, the engine-force steps of buttons and keys, rotors and
// rotor sound, input before the first lift-off, the chase camera and the
// camera switch.
#include "mechanics/helicopter.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

// Runs the real controller in frames of exactly one physics step, so expected values can be worked
// out by hand as per-step sums. The helicopter tests build a small scene in code, run a first
// frame so that the components start, then set state directly or inject input and check it after a
// counted number of frames. The camera tests follow the same pattern with a target and a follower,
// and the last one switches between two plain objects. Changing the step length or adding a frame
// shifts the numbers in these tests.
constexpr double kStep = 0.02;  // one frame, one physics step

// The pointers refer to components owned by the scene and stay null until build() has run, so a
// test calls build() before it touches any of them.
class HelicopterTest : public testing::RuntimeTest {
 protected:
  PhysicsWorld world{rt};
  MobileHelicopterController* heli = nullptr;
  ControlPanel* panel = nullptr;
  RigidBody* body = nullptr;
  HeliRotorController *mainRotor = nullptr, *tailRotor = nullptr;
  AudioSource* sound = nullptr;
  AudioSource* music = nullptr;

  // Places the helicopter with its box centred on `at`. The box is 1 high, so a height of 0.5 with
  // ground rests it exactly on the surface.
  void build(Vec3 at, bool ground) {
    loadNow("Heli", [&](Runtime& r) {
      if (ground) {
        auto& g = r.create("Ground");
        // Centred half its thickness below zero, which puts the top face at height 0.
        g.transform().setPosition({0, -0.5f, 0});
        g.add<BoxCollider>().size = {50, 1, 50};
      }
      auto& h = r.create("Helicopter");
      h.transform().setPosition(at);
      h.add<BoxCollider>().size = {2, 1, 4};
      body = &h.add<RigidBody>();
      // A mass other than 1 makes scaling visible: a force not multiplied by the mass would give
      // half the expected velocity.
      body->mass = 2;
      sound = &h.add<AudioSource>();
      mainRotor = &r.create("MainRotor", &h).add<HeliRotorController>();
      tailRotor = &r.create("TailRotor", &h).add<HeliRotorController>();
      tailRotor->RotateAxis = HeliRotorController::Axis::X;
      auto& p = r.create("Panel");
      music = &p.add<AudioSource>();
      panel = &p.add<ControlPanel>();
      panel->MusicSound = Ref<AudioSource>(music);
      heli = &h.add<MobileHelicopterController>();
      // The references are filled in before any test runs its first frame, because the controller
      // drives the body, rotors and sound through them.
      heli->HelicopterModel = Ref<RigidBody>(body);
      heli->ControlPanel = Ref<ControlPanel>(panel);
      heli->HelicopterSound = Ref<AudioSource>(sound);
      heli->MainRotorController = Ref<HeliRotorController>(mainRotor);
      heli->SubRotorController = Ref<HeliRotorController>(tailRotor);
    });
    // Must equal the frame length passed to frames(), or the number of physics steps per frame is
    // no longer one.
    rt.time().fixedDuration = static_cast<float>(kStep);
  }
  // A key injected as down stays held over the following frames until it is injected as up.
  void key(Key k, bool down) { rt.input().injectKey(k, down); }
};

// Each pair holds a height and the share of full lift expected there.
class LiftTest : public HelicopterTest, public ::testing::WithParamInterface<std::pair<float, float>> {};

TEST_P(LiftTest, LiftPerUnitOfMassFallsWithHeightToNoneAtTheEffectiveHeight) {
  const auto [height, share] = GetParam();
  // Without gravity the vertical velocity after one step comes from lift alone.
  world.setGravity({0, 0, 0});
  build({0, height, 0}, /*ground=*/false);
  frames(1, kStep);  // starts everything
  // Drops whatever motion the starting frame left, so exactly one step of lift is measured. At
  // height 50 that is 10 * 0.5 * 0.02 = 0.1 m/s.
  body->setVelocity({0, 0, 0});
  heli->setEngineForce(10);
  frames(1, kStep);
  EXPECT_NEAR(body->velocity().y, 10 * share * kStep, 1e-4) << "at height " << height;
}

// The share falls in a straight line, 1 - height / 100. The point at 140 checks that it stops at
// zero and does not turn into a downward pull.
INSTANTIATE_TEST_SUITE_P(Heights, LiftTest,
                         ::testing::Values(std::pair{0.0f, 1.0f}, std::pair{50.0f, 0.5f}, std::pair{100.0f, 0.0f},
                                           std::pair{140.0f, 0.0f}));

TEST_F(HelicopterTest, EngineForceSixtyCapsTheMainRotorAndSetsTheTailRotorAndSoundPitch) {
  build({0, 5, 0}, false);
  frames(1, kStep);
  struct Case {
    float force, mainSpeed, tailSpeed, pitch;
  };
  // The main rotor gets 50 times the force and the tail rotor 40 times, both capped at 3000; the
  // pitch is force / 40, capped at 1.2. Force 100 would give 5000 and 4000, so only there do both
  // rotors hit the cap.
  for (Case c : {Case{60, 3000, 2400, 1.2f}, Case{48, 2400, 1920, 1.2f}, Case{20, 1000, 800, 0.5f},
                 Case{100, 3000, 3000, 1.2f}}) {
    // No frame runs before the checks: setting the force has to update rotors and sound at once.
    heli->setEngineForce(c.force);
    EXPECT_FLOAT_EQ(mainRotor->RotarSpeed(), c.mainSpeed) << c.force;
    EXPECT_FLOAT_EQ(tailRotor->RotarSpeed(), c.tailSpeed) << c.force;
    EXPECT_FLOAT_EQ(sound->pitch(), c.pitch) << c.force;
  }
}

TEST_F(HelicopterTest, RotorsTurnAtTheirSpeedAboutTheirAxisWithinAFullTurn) {
  build({0, 5, 0}, false);
  frames(1, kStep);
  heli->setEngineForce(6);  // main 300, tail 240 degrees a second
  // Ten frames are 0.2 s, hence 300 * 0.2 = 60 and 240 * 0.2 = 48 degrees.
  frames(10, kStep);
  EXPECT_NEAR(mainRotor->rotateDegree, 60, 1e-3);
  EXPECT_NEAR(tailRotor->rotateDegree, 48, 1e-3);
  frames(50, kStep);  // 1.2 s: main at 360 -> 0
  // Only the range is checked, since rounding may leave the angle just under 360 or just past 0.
  EXPECT_GE(mainRotor->rotateDegree, 0);
  EXPECT_LT(mainRotor->rotateDegree, 360);
  EXPECT_NEAR(tailRotor->transform().localEulerAngles().x, tailRotor->rotateDegree, 0.05);
}

TEST_F(HelicopterTest, TheDownButtonAtEightPointOhFiveLowersOnceThenStopsTheDirectionButtons) {
  world.setGravity({0, 0, 0});
  build({0, 5, 0}, false);
  frames(1, kStep);
  // Cleared by hand because this scene has no ground to leave, and directions are ignored while
  // the flag is set.
  heli->IsOnGround = false;
  heli->setEngineForce(8.05f);
  heli->MyDownPointerDown();
  frames(1, kStep);
  // One step of the button takes off 0.12: 8.05 - 0.12 = 7.93. The value then stays there although
  // the button is still held for five more frames.
  EXPECT_NEAR(heli->EngineForce(), 7.93f, 1e-5);
  heli->MyForwardPointerDown();
  heli->MyRightPointerDown();
  frames(5, kStep);
  EXPECT_NEAR(heli->EngineForce(), 7.93f, 1e-5);
  EXPECT_NEAR(heli->hMove.y, 0, 1e-6) << "forward did nothing while down is held";
  EXPECT_NEAR(heli->hMove.x, 0, 1e-6);
  heli->MyDownPointerUp();
  frames(1, kStep);
  EXPECT_GT(heli->hMove.y, 0) << "once down is let go the buttons act";
}

TEST_F(HelicopterTest, HoldingCAtFivePointOhFourLowersOnceThenFreezesEveryKeyAndTheDecay) {
  world.setGravity({0, 0, 0});
  build({0, 5, 0}, false);
  frames(1, kStep);
  heli->IsOnGround = false;
  // One step of the key takes off 0.09, giving 4.95, after which the held key changes nothing
  // more.
  heli->setEngineForce(5.04f);
  key(Key::C, true);
  frames(1, kStep);
  EXPECT_NEAR(heli->EngineForce(), 4.95f, 1e-5);
  // Starting from non-zero inputs lets the test catch both a key that still acts and a decay that
  // still runs.
  heli->hMove = {0.5f, 0.5f};
  key(Key::W, true);
  key(Key::D, true);
  frames(5, kStep);
  EXPECT_FLOAT_EQ(heli->hMove.x, 0.5f);
  EXPECT_FLOAT_EQ(heli->hMove.y, 0.5f);
  EXPECT_NEAR(heli->EngineForce(), 4.95f, 1e-5);
  key(Key::C, false);
  key(Key::W, false);
  key(Key::D, false);
  frames(1, kStep);
  // The decay is one step length per frame, so 0.5 becomes 0.48.
  EXPECT_NEAR(heli->hMove.y, 0.5f - kStep, 1e-5) << "with no key held the inputs decay a step";
}

TEST_F(HelicopterTest, BeforeTheFirstLiftOffDirectionsDoNothingWhileEngineForceChanges) {
  build({0, 0.5f, 0}, /*ground=*/true);
  // Gives the body time to make contact, so the flag checked next reflects a helicopter standing
  // on the ground.
  frames(5, kStep);
  ASSERT_TRUE(heli->IsOnGround);
  key(Key::W, true);
  key(Key::A, true);
  key(Key::E, true);
  heli->MyForwardPointerDown();
  heli->MyLeftPointerDown();
  heli->MyUpPointerDown();
  key(Key::Space, true);
  frames(10, kStep);
  EXPECT_EQ(heli->hMove.x, 0);
  EXPECT_EQ(heli->hMove.y, 0);
  // A force of 2 is far below what is needed to carry the weight, so the helicopter stays grounded
  // during all ten frames.
  EXPECT_NEAR(heli->EngineForce(), 2.0f, 1e-4) << "0.1 from the button and 0.1 from the key, ten frames";
  EXPECT_NEAR(body->angularVelocity().y, 0, 1e-3) << "no yaw torque";
}

TEST_F(HelicopterTest, LiftingOffEndsTheFirstContactAndThenDirectionsAct) {
  build({0, 0.5f, 0}, /*ground=*/true);
  frames(5, kStep);
  // Must exist before the lift-off, or the message logged at that moment would be missed.
  LogCapture log;
  heli->setEngineForce(30);  // three times gravity at the ground
  // Stops at the frame that clears the flag; the limit of 100 frames, two seconds, keeps a failed
  // lift-off from looping forever.
  for (int i = 0; i < 100 && heli->IsOnGround; ++i) frames(1, kStep);
  EXPECT_FALSE(heli->IsOnGround);
  EXPECT_TRUE(log.contains("Is Not On Grond"));
  key(Key::W, true);
  frames(3, kStep);
  // A held key adds one step length per frame, so three frames give 0.06.
  EXPECT_NEAR(heli->hMove.y, 3 * kStep, 1e-5);
}

TEST_F(HelicopterTest, FullForwardThrustsAndPitchesDownTowardTwentyDegreesFullBackOnlyPitches) {
  world.setGravity({0, 0, 0});
  build({0, 50, 0}, false);
  frames(1, kStep);
  heli->IsOnGround = false;
  // One step at 10 m/s2 adds about 0.2 m/s, so the check for more than 0.1 leaves a margin.
  body->setVelocity({0, 0, 0});
  heli->hMove = {0, 1};
  frames(1, kStep);
  // Thrust ForwardForce x mass: 10 m/s2 along the nose.
  EXPECT_GT(body->velocity().z, 0.1);
  for (int i = 0; i < 400; ++i) {
    // Written again before each frame because the inputs decay when no key is held. The 400
    // frames, eight seconds, let the tilt settle.
    heli->hMove = {0, 1};
    frames(1, kStep);
  }
  EXPECT_NEAR(heli->hTilt.y, 20, 0.5);
  for (int i = 0; i < 400; ++i) {
    heli->hMove = {0, -1};
    frames(1, kStep);
  }
  EXPECT_NEAR(heli->hTilt.y, -20, 0.5);
}

TEST_F(HelicopterTest, SidewaysWhileFlyingForwardYawsAtHalfTheHoveringTarget) {
  build({0, 50, 0}, false);
  frames(1, kStep);
  // Calls MoveProcess directly, without frames, until the turn value has converged. Resetting
  // hTurn first keeps one measurement from influencing the next.
  auto settledTurn = [&](Vec2 move) {
    heli->hTurn = 0;
    for (int i = 0; i < 300; ++i) {
      heli->hMove = move;
      heli->MoveProcess();
    }
    return heli->hTurn;
  };
  EXPECT_NEAR(settledTurn({1, 1}), 1.5f, 1e-3);
  EXPECT_NEAR(settledTurn({1, 0}), 3.0f, 1e-3);
}

TEST_F(HelicopterTest, HoldingMSetsTheMusicToFullVolumeAndPlaysItOnce) {
  build({0, 5, 0}, false);
  // Has to start below full volume, because holding M at volume 1 does nothing.
  music->setVolume(0.5f);
  key(Key::M, true);
  frames(1, kStep);
  EXPECT_FLOAT_EQ(music->volume(), 1);
  EXPECT_EQ(music->playCount(), 1);
  frames(5, kStep);
  EXPECT_EQ(music->playCount(), 1) << "at volume 1 holding M does nothing";
}

TEST_F(HelicopterTest, TheKeyListIsTheHeldKeysInOrderAndComesEvenEmpty) {
  build({0, 5, 0}, false);
  std::vector<std::vector<PressedKeyCode>> seen;
  panel->KeyPressed.push_back([&](const std::vector<PressedKeyCode>& k) { seen.push_back(k); });
  // E goes down before Space, yet the speed-up code is expected first: the list follows a fixed
  // order and not the order of pressing.
  key(Key::E, true);
  key(Key::Space, true);
  frames(1, kStep);
  key(Key::E, false);
  key(Key::Space, false);
  frames(1, kStep);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::vector{PressedKeyCode::SpeedUpPressed, PressedKeyCode::TurnRightPressed}));
  EXPECT_TRUE(seen[1].empty());
}

TEST_F(HelicopterTest, AGamepadAndOnScreenHoldsReportAsTheKeysTheyStandFor) {
  build({0, 5, 0}, false);
  struct Case {
    PadAxis axis;
    float value;
    PressedKeyCode code;
  };
  for (Case c : {Case{PadAxis::RightTrigger, 0.8f, PressedKeyCode::SpeedUpPressed},
                 Case{PadAxis::LeftTrigger, 0.8f, PressedKeyCode::SpeedDownPressed},
                 Case{PadAxis::LeftY, 0.7f, PressedKeyCode::ForwardPressed},
                 Case{PadAxis::LeftY, -0.7f, PressedKeyCode::BackPressed},
                 Case{PadAxis::LeftX, -0.7f, PressedKeyCode::LeftPressed},
                 Case{PadAxis::LeftX, 0.7f, PressedKeyCode::RightPressed},
                 Case{PadAxis::RightX, -0.7f, PressedKeyCode::TurnLeftPressed},
                 Case{PadAxis::RightX, 0.7f, PressedKeyCode::TurnRightPressed}}) {
    rt.input().injectPadAxis(c.axis, c.value);
    frames(1, kStep);
    EXPECT_EQ(panel->heldCodes(), std::vector{c.code}) << static_cast<int>(c.axis) << " at " << c.value;
    // A stick barely moved is not a press.
    rt.input().injectPadAxis(c.axis, c.value * 0.3f);
    // Dropping the axis to 0.3 of its value, 0.24 or 0.21, also releases it for the next case,
    // which expects exactly one code.
    frames(1, kStep);
    EXPECT_TRUE(panel->heldCodes().empty()) << static_cast<int>(c.axis) << " at " << c.value * 0.3f;
  }
  // An on-screen hold and a key together come once each, in order.
  panel->holdCode(PressedKeyCode::TurnRightPressed, true);
  key(Key::W, true);
  frames(1, kStep);
  EXPECT_EQ(panel->heldCodes(), (std::vector{PressedKeyCode::ForwardPressed, PressedKeyCode::TurnRightPressed}));
  // Clears the on-screen holds only. W is still down on the keyboard, so its code remains, and no
  // frame is needed for the change to show.
  panel->releaseCodes();
  EXPECT_EQ(panel->heldCodes(), std::vector{PressedKeyCode::ForwardPressed});
}

// Cameras -----------------------------------------------------------------------

class CameraTest : public testing::RuntimeTest {
 protected:
  FollowTargetCamera* cam = nullptr;
  SceneObject* target = nullptr;
  // The target stands 10 along x from a camera left at its default position, which makes a tenth
  // of the distance exactly 1.
  void SetUp() override {
    loadNow("Cams", [this](Runtime& r) {
      target = &r.create("Target");
      target->transform().setPosition({10, 0, 0});
      cam = &r.create("Camera").add<FollowTargetCamera>();
      cam->Target = Ref<SceneObject>(target);
    });
    rt.time().fixedDuration = static_cast<float>(kStep);
  }
  // The z component of a unit forward vector is the cosine of its angle to world forward. Clamping
  // keeps a rounding error just outside -1 to 1 from making acos return NaN.
  float angleToWorldForward() const {
    Vec3 f = cam->transform().forward();
    return std::acos(std::clamp(f.z, -1.0f, 1.0f)) * 180.0f / 3.14159265f;
  }
};

TEST_F(CameraTest, WithTheDefaultsEachStepClosesATenthOfTheDistanceAndTheTurn) {
  target->transform().setEulerAngles({0, 90, 0});
  frames(1, kStep);
  // The first step covers 10 * 0.1 = 1 and turns 90 * 0.1 = 9 degrees. The second covers a tenth
  // of the remaining 9, ending at 1.9.
  EXPECT_NEAR(cam->transform().position().x, 1, 1e-4);
  Vec3 f = cam->transform().forward();
  EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, 9, 1e-2);
  frames(1, kStep);
  EXPECT_NEAR(cam->transform().position().x, 1.9f, 1e-4);
}

TEST_F(CameraTest, ATargetFacingStraightUpOrDownTurnsItTowardWorldForward) {
  for (float pitch : {-90.0f, 90.0f}) {
    // A vertical target has no horizontal heading to follow. Both pitches start again from 120
    // degrees, and one step toward world forward leaves 120 * 0.9 = 108.
    cam->transform().setEulerAngles({0, 120, 0});
    target->transform().setEulerAngles({pitch, 0, 0});
    const float before = angleToWorldForward();
    frames(1, kStep);
    EXPECT_LT(angleToWorldForward(), before) << pitch;
    EXPECT_NEAR(angleToWorldForward(), before * 0.9f, 0.5) << pitch;
  }
}

TEST_F(CameraTest, ChangeCamTwiceReturnsToTheOutsideCamera) {
  auto& outside = rt.create("Outside");
  auto& cockpit = rt.create("Cockpit");
  auto& c = rt.create("Switch").add<HelicameraController>();
  c.cam1 = Ref<SceneObject>(&outside);
  c.camcockpit2 = Ref<SceneObject>(&cockpit);
  // The switch must have started before changeCam is called, and its start is what hides the
  // cockpit object. Both references are therefore set before this frame.
  frames(1);
  EXPECT_FALSE(cockpit.activeSelf()) << "the cockpit camera starts hidden";
  c.changeCam();
  EXPECT_TRUE(cockpit.activeSelf());
  EXPECT_FALSE(outside.activeSelf());
  c.changeCam();
  EXPECT_TRUE(outside.activeSelf());
  EXPECT_FALSE(cockpit.activeSelf());
}

}  // namespace
}  // namespace ih
