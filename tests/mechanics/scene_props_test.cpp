// The turntable prop, frame by frame, with the pointer injected.
#include "mechanics/scene_props.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

class SpinLogicTest : public testing::RuntimeTest {
 protected:
  SpinLogic* spin = nullptr;
  float pointerX = 100;

  void SetUp() override {
    loadNow("Props", [this](Runtime& r) { spin = &r.create("Turntable").add<SpinLogic>(); });
  }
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
    return d > 180 ? d - 360 : d < -180 ? d + 360 : d;
  }
  void press() { rt.input().injectPointerButton(PointerButton::Left, true); }
  void release() { rt.input().injectPointerButton(PointerButton::Left, false); }
};

TEST_F(SpinLogicTest, WithNoInputItTurnsHalfADegreeAFrameInThePositiveDirection) {
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(frameTurning(), 0.5f, 1e-3f) << i;
}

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
  for (int i = 0; i < 100; ++i) frameTurning();
  EXPECT_NEAR(frameTurning(), -0.5f, 0.051f) << "settles near half a degree, still negative";
}

TEST_F(SpinLogicTest, HeldWithTheAxisBackAtZeroItTurnsOnceMoreThenStandsStill) {
  const float a = 2;
  press();
  frameTurning(a);
  frameTurning(a);
  frameTurning(a);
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
  spin->f_difX = 0.52f;
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(frameTurning(), 0.52f, 1e-3f) << i;
}

}  // namespace
}  // namespace ih
