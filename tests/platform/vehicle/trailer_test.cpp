// A trailer towed on a locked joint: its wheels roll freely while the
// trailer behaviour is on and brake while it is off; switched-off wheels
// carry nothing.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "truck_fixture.hpp"
#include "platform/physics/configurable_joint.hpp"
#include "platform/vehicle/trailer.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih::testing {
namespace {

struct TrailerParts {
  SceneObject* root = nullptr;
  Trailer* trailer = nullptr;
  ConfigurableJoint* joint = nullptr;
  std::vector<RollingWheel*> wheels;
};

// `towed`: wheels at the back and a joint at the front; else wheels at both ends.
TrailerParts buildTrailer(Runtime& r, Vec3 at, bool towed = true) {
  TrailerParts t;
  t.root = &r.create("Trailer");
  t.root->transform().setLocalPosition(at);
  auto& b = t.root->add<RigidBody>();
  b.mass = 2500;
  b.centerOfMass = {0, 0.9f, 0};
  SceneObject& bed = r.create("Bed", t.root);
  bed.transform().setLocalPosition({0, 1.3f, 0});
  bed.add<BoxCollider>().size = {2.4f, 0.8f, 6};
  t.trailer = &t.root->add<Trailer>();
  SceneObject& holder = r.create("Wheel Colliders", t.root);
  for (float z : towed ? std::vector<float>{-1.6f, -2.6f} : std::vector<float>{2.1f, -2.1f})
    for (float x : {-1.05f, 1.05f}) {
      SceneObject& w = r.create("Wheel", &holder);
      w.transform().setLocalPosition({x, 0.95f, z});
      auto& rw = w.add<RollingWheel>();
      rw.suspensionDistance = 0.4f;
      t.wheels.push_back(&rw);
    }
  if (towed) {
    t.joint = &t.root->add<ConfigurableJoint>();
    t.joint->anchor = {0, 1.0f, 4.5f};
    t.joint->lockLinear();
  }
  return t;
}

class Towing : public DrivingTest {
 protected:
  TruckParts truck;
  TrailerParts trailer;
  void SetUp() override {
    loadNow("Yard", [&](Runtime& r) {
      buildGround(r);
      truck = buildTruck(r, {0, 0.2f, 20}, 0, 6);
      trailer = buildTrailer(r, {0, 0.2f, 11});
      trailer.joint->connectedBody = truck.body;
    });
    seconds(1);
  }
  float gap() const { return distance(truck.root->transform().position(), trailer.root->transform().position()); }
};

TEST_F(Towing, TrailerFollowsOnItsOwnRollingWheels) {
  float start = gap();
  for (RollingWheel* w : trailer.wheels) EXPECT_TRUE(w->grounded());
  EXPECT_EQ(trailer.trailer->wheels().size(), 4u);
  hold(Key::Up);
  float worstTilt = 1;
  for (int i = 0; i < 500; ++i) {
    frames(1, kStep);
    worstTilt = std::min(worstTilt, trailer.root->transform().up().y);
    if (std::getenv("TRACE") && i % 25 == 0) {
      Vec3 p = trailer.root->transform().position();
      std::printf("%d trailer %.2f %.2f %.2f truck z %.2f kmh %.1f\n", i, p.x, p.y, p.z, truck.root->transform().position().z, truck.controller->speedKmh());
    }
  }
  EXPECT_GT(truck.controller->speedKmh(), 40.0f);
  EXPECT_NEAR(gap(), start, 0.1f);
  EXPECT_GT(worstTilt, 0.98f);
  EXPECT_NEAR(trailer.root->transform().position().x, 0.0f, 0.3f);
  for (RollingWheel* w : trailer.wheels) {
    EXPECT_TRUE(w->grounded());
    EXPECT_GT(w->load(), 2000.0f);
  }
  float spin = trailer.wheels[0]->spin();
  frames(1, kStep);
  EXPECT_NE(trailer.wheels[0]->spin(), spin);
}

TEST_F(Towing, WheelsSwitchedOffLetTheTrailersBackDownOnItsBed) {
  auto rear = [&] { return trailer.root->transform().transformPoint({0, 0, -3}).y; };
  float y = rear();
  trailer.trailer->setWheelsEnabled(false);
  seconds(2);
  for (RollingWheel* w : trailer.wheels) EXPECT_FALSE(w->isActiveAndEnabled());
  EXPECT_LT(rear(), y - 0.5f);  // the front still hangs on the truck
}

// Coupling as the game does it: a parked (kinematic, switched-off) trailer is
// snapped to the tow point, parented to the truck, made dynamic and jointed;
// detaching reverses it and leaves the trailer standing where it is.
TEST_F(DrivingTest, CoupledAsAChildOfTheTruckItIsTowedAndDetachedItStays) {
  TruckParts truck;
  TrailerParts t;
  loadNow("Yard", [&](Runtime& r) {
    buildGround(r);
    truck = buildTruck(r, {0, 0.2f, 20}, 0, 6);
    t = buildTrailer(r, {0.5f, -0.1f, 10});
    t.root->get<RigidBody>()->kinematic = true;
    t.trailer->setEnabled(false);
    t.trailer->setWheelsEnabled(false);
  });
  seconds(1);
  EXPECT_EQ(t.root->transform().position(), Vec3(0.5f, -0.1f, 10));  // parked: kinematic
  // Couple.
  t.root->transform().setPosition({0, -0.1f, 11});
  t.trailer->setEnabled(true);
  t.root->transform().setParent(&truck.root->transform());
  RigidBody& tb = *t.root->get<RigidBody>();
  tb.clearFreezes();
  tb.kinematic = false;
  t.joint->connectedBody = truck.body;
  t.trailer->setWheelsEnabled(true);
  hold(Key::Up);
  seconds(8);
  releaseAll();
  float gap = distance(truck.root->transform().position(), t.root->transform().position());
  EXPECT_GT(t.root->transform().position().z, 40.0f);
  EXPECT_NEAR(gap, 9.0f, 0.2f);
  EXPECT_GT(t.root->transform().up().y, 0.98f);
  brakeToStop(*truck.controller);
  // Detach.
  t.trailer->setEnabled(false);
  t.joint->connectedBody = nullptr;
  tb.kinematic = true;
  t.trailer->setWheelsEnabled(false);
  t.root->transform().setParent(nullptr);
  Vec3 left = t.root->transform().position();
  hold(Key::Up);
  seconds(4);
  EXPECT_EQ(t.root->transform().position(), left);
  EXPECT_GT(distance(truck.root->transform().position(), left), gap + 10);
}

// A trailer on its own, pushed to 10 m/s: rolls on, or brakes to a stop.
class LooseTrailer : public DrivingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LooseTrailer, RollsFreelyWhenOnAndBrakesWhenOff) {
  bool on = GetParam();
  TrailerParts t;
  loadNow("Yard", [&](Runtime& r) {
    buildGround(r);
    t = buildTrailer(r, {0, 0.2f, 0}, false);
  });
  seconds(1);
  t.trailer->setEnabled(on);
  t.root->get<RigidBody>()->setVelocity({0, 0, 10});
  seconds(3);
  float v = t.root->get<RigidBody>()->velocity().z;
  if (on)
    EXPECT_GT(v, 8.5f);
  else
    EXPECT_LT(v, 0.5f);
  EXPECT_NEAR(t.root->transform().position().x, 0.0f, 0.2f);
  EXPECT_GT(t.root->transform().up().y, 0.98f);
}

INSTANTIATE_TEST_SUITE_P(TrailerBehaviour, LooseTrailer, ::testing::Bool());

}  // namespace
}  // namespace ih::testing
