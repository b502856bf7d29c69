// Bodies drawn between physics steps: at any frame rate the drawn motion of
// a body at constant speed advances by speed × frame time, never in the
// jumps of the 50 Hz step; a placement is drawn at once; and the stepped
// motion is exactly what it would be without drawing in between.
#include <gmock/gmock.h>

#include <cmath>

#include "physics_fixture.hpp"

namespace ih::testing {
namespace {

class Interpolation : public PhysicsTest, public ::testing::WithParamInterface<int> {};

constexpr float kSpeed = 21;  // m/s, about 75 km/h

TEST_P(Interpolation, DrawnMotionAdvancesBySpeedTimesFrameTime) {
  const double dt = 1.0 / GetParam();
  RigidBody* b = nullptr;
  loadNow("S", [&](Runtime& r) {
    b = &body(box(r, "Puck", {0, 10, 0}, {1, 1, 1}), 1, false);
    b->useGravity = false;
    b->setVelocity({kSpeed, 0, 0});
  });
  frames(5, dt);
  float last = b->transform().position().x, worst = 0;
  for (int i = 0; i < GetParam(); ++i) {
    rt.frame(dt);
    float x = b->transform().position().x;
    worst = std::max(worst, std::fabs((x - last) - kSpeed * static_cast<float>(dt)));
    last = x;
  }
  // Each frame's step is the distance the speed allows in that frame, to a
  // few millimetres, where the bare 50 Hz pose would jump by 0.42 m or stand.
  EXPECT_LT(worst, 0.005f) << "at " << GetParam() << " frames a second";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, Interpolation, ::testing::Values(30, 50, 60, 75, 90, 120, 144));

TEST_F(PhysicsTest, APlacementIsDrawnAtOnceAndSteppedMotionIsUnchanged) {
  RigidBody *drawn = nullptr, *plain = nullptr;
  loadNow("S", [&](Runtime& r) {
    drawn = &body(box(r, "Drawn", {0, 10, 0}, {1, 1, 1}), 1, false);
    plain = &body(box(r, "Plain", {0, 10, 20}, {1, 1, 1}), 1, false);
    plain->interpolate = false;
    for (RigidBody* x : {drawn, plain}) x->setVelocity({5, 2, 0});
  });
  for (int i = 0; i < 100; ++i) rt.frame(1.0 / 60);
  // The drawn body trails the stepped one by less than a step, and both
  // move the same way (the drawing never feeds back into the simulation).
  for (int i = 0; i < 3; ++i) rt.frame(0.02 / 3);  // no step: only the drawing moves
  Vec3 a = drawn->transform().position(), p = plain->transform().position();
  EXPECT_LT(length(a - (p - Vec3{0, 0, 20})), length(drawn->velocity()) * 0.02f + 1e-3f);
  EXPECT_EQ(drawn->velocity(), plain->velocity());
  drawn->transform().setPosition({-40, 10, 0});
  rt.frame(1.0 / 60);
  EXPECT_LT(distance(drawn->transform().position(), Vec3{-40, 10, 0}), 0.2f);
}

}  // namespace
}  // namespace ih::testing
