// How the truck drives: pulls away, brakes to a stop, turns, climbs a ramp,
// and does the same thing twice from the same inputs.
#include <gmock/gmock.h>

#include "truck_fixture.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih::testing {
namespace {

class Driving : public DrivingTest {
 protected:
  TruckParts truck;
  void SetUp() override {
    loadNow("Flat", [&](Runtime& r) {
      buildGround(r);
      truck = buildTruck(r, {0, 0.2f, 0});
    });
    seconds(1);  // settle on the springs
  }
  Vec3 pos() const { return truck.root->transform().position(); }
};

TEST_F(Driving, SettlesLevelOnItsSprings) {
  float y = pos().y;
  seconds(0.5f);
  EXPECT_NEAR(pos().y, y, 0.002f);
  EXPECT_NEAR(length(pos() - Vec3(0, y, 0)), 0.0f, 0.01f);
  EXPECT_GT(truck.root->transform().up().y, 0.999f);
  for (int i = 0; i < truck.controller->wheelCount(); ++i) EXPECT_TRUE(truck.controller->wheelOnGround(i));
  // The wheels sit on the ground: centre one radius up.
  EXPECT_NEAR(truck.wheels[0]->transform().position().y, 0.55f, 0.12f);
}

TEST_F(Driving, PullsAwayLikeAHeavyTruckThenBrakesToAStop) {
  hold(Key::Up);
  seconds(2);
  float early = truck.controller->speedKmh();
  seconds(10);
  float later = truck.controller->speedKmh();
  EXPECT_GT(early, 5.0f);
  EXPECT_LT(early, 30.0f);  // heavy: no sports-car launch
  EXPECT_GT(later, 50.0f);
  EXPECT_LE(later, truck.controller->maxSpeedKmh + 2);
  EXPECT_NEAR(pos().x, 0.0f, 0.5f);  // straight ahead
  float brakeFrom = pos().z;
  EXPECT_LT(brakeToStop(*truck.controller), 8.0f);
  EXPECT_LT(pos().z - brakeFrom, 60.0f);
  seconds(2);
  EXPECT_NEAR(truck.controller->speedKmh(), 0.0f, 0.5f);
  EXPECT_GT(truck.root->transform().up().y, 0.99f);
}

TEST_F(Driving, BrakeHeldAtAStandstillReverses) {
  hold(Key::S);
  seconds(4);
  EXPECT_TRUE(truck.controller->reversing());
  EXPECT_LT(truck.controller->speedKmh(), -5.0f);
  EXPECT_GE(truck.controller->speedKmh(), -truck.controller->maxReverseKmh - 1);
  releaseAll();
  hold(Key::W);  // the throttle brakes the roll back first, then drives on
  seconds(4);
  EXPECT_FALSE(truck.controller->reversing());
  EXPECT_GT(truck.controller->speedKmh(), 3.0f);
}

TEST_F(Driving, TurnsBothWaysAndStaysUpright) {
  for (Key k : {Key::Right, Key::Left}) {
    Vec3 heading = truck.root->transform().forward();
    hold(Key::Up);
    hold(k);
    float lowestUp = 1;
    for (int i = 0; i < 200; ++i) {
      frames(1, kStep);
      lowestUp = std::min(lowestUp, truck.root->transform().up().y);
    }
    Vec3 now = truck.root->transform().forward();
    float turnedRight = cross(heading, now).y;  // > 0 turning right (clockwise seen from above)
    if (k == Key::Right)
      EXPECT_GT(turnedRight, 0.5f) << "right turn";
    else
      EXPECT_LT(turnedRight, -0.5f) << "left turn";
    EXPECT_GT(lowestUp, 0.93f);
    brakeToStop(*truck.controller);
  }
}

TEST_F(Driving, VisibleWheelsSpinAndTheFrontOnesSteer) {
  hold(Key::Up);
  hold(Key::Right);
  seconds(1);
  Quat truckRot = truck.root->transform().rotation();
  // Yaw of the axle: spin turns a wheel about it, steering turns the axle.
  auto yawOf = [&](SceneObject* w) {
    Vec3 r = truckRot.inverse() * w->transform().right();
    return std::atan2(-r.z, r.x) * kRad2Deg;
  };
  EXPECT_GT(yawOf(truck.wheels[0]), 5.0f);  // front wheels point right
  EXPECT_NEAR(yawOf(truck.wheels[2]), 0.0f, 0.5f);
  float spin1 = truck.controller->wheelSpin(2);
  Quat look1 = truck.wheels[2]->transform().localRotation();
  frames(3, kStep);
  EXPECT_NE(truck.controller->wheelSpin(2), spin1);
  EXPECT_GT(angleBetween(truck.wheels[2]->transform().localRotation(), look1), 1.0f);
}

class Ramp : public DrivingTest {};

TEST_F(Ramp, TruckClimbsAFifteenDegreeRamp) {
  TruckParts truck;
  loadNow("Ramp", [&](Runtime& r) {
    buildGround(r);
    SceneObject& ramp = r.create("Ramp");
    ramp.transform().setLocalPosition({0, 0, 30});
    TriangleMesh m = makeRamp(10, 30, 15, 40);
    ramp.add<MeshCollider>().setMesh(m.vertices, m.indices);
    truck = buildTruck(r, {0, 0.2f, 0});
  });
  float top = 30 * std::tan(15 * kDeg2Rad);
  hold(Key::Up);
  float lowestUp = 1;
  int steps = 0;
  for (; steps < 1500 && truck.root->transform().position().z < 75; ++steps) {
    frames(1, kStep);
    lowestUp = std::min(lowestUp, truck.root->transform().up().y);
  }
  brakeToStop(*truck.controller);
  seconds(1);
  Vec3 p = truck.root->transform().position();
  EXPECT_LT(steps * kStep, 12.0);
  EXPECT_GT(p.z, 75.0f);
  EXPECT_LT(p.z, 100.0f);  // stopped on the flat top, 40 m long
  EXPECT_NEAR(p.y, top - 0.08f, 0.1f);
  EXPECT_NEAR(p.x, 0.0f, 1.0f);
  EXPECT_GT(lowestUp, 0.95f);
  EXPECT_NEAR(truck.controller->speedKmh(), 0.0f, 1.0f);
}

TEST_F(Ramp, StoppedOnTheSlopeItHoldsWithTheHandbrake) {
  TruckParts truck;
  loadNow("Slope", [&](Runtime& r) {
    SceneObject& ramp = r.create("Ramp");
    TriangleMesh m = makeRamp(10, 60, 15, 0);
    ramp.add<MeshCollider>().setMesh(m.vertices, m.indices);
    float h = 30 * std::tan(15 * kDeg2Rad);
    truck = buildTruck(r, {0, h + 0.3f, 30}, 0);
    truck.root->transform().setLocalEulerAngles({-15, 0, 0});
  });
  hold(Key::Space);
  seconds(2);
  float z = truck.root->transform().position().z;
  seconds(5);
  EXPECT_NEAR(truck.root->transform().position().z, z, 0.3f);
}

// One whole run from scratch, in its own runtime and world.
Vec3 scriptedRun(Quat* rotation) {
  Runtime rt;
  PhysicsWorld world(rt);
  TruckParts truck;
  rt.registerScene("S", [&](Runtime& r, Scene&) {
    buildGround(r);
    for (int i = 0; i < 10; ++i) {
      SceneObject& crate = r.create("Crate" + std::to_string(i));
      crate.transform().setLocalPosition({-3.0f + i * 0.7f, 0.5f, 40});
      crate.add<BoxCollider>();
      crate.add<RigidBody>().mass = 50;
    }
    truck = buildTruck(r, {0, 0.2f, 0});
    return true;
  });
  rt.loadSceneNow("S");
  auto run = [&](int n) {
    for (int i = 0; i < n; ++i) rt.frame(1.0 / 60.0);
  };
  rt.input().injectKey(Key::Up, true);
  run(300);
  rt.input().injectKey(Key::Left, true);
  run(120);
  rt.input().injectKey(Key::Left, false);
  run(200);  // through the crates
  rt.input().releaseAll();
  rt.input().injectKey(Key::Down, true);
  run(300);
  *rotation = truck.root->transform().rotation();
  return truck.root->transform().position();
}

// Counts the bodies that hit it.
class HitCount : public Behaviour {
 public:
  IH_COMPONENT(HitCount)
  int hits = 0;
  void onCollisionBegin(Collision&) override { ++hits; }
};

// Water gives a tyre nothing to stand on: a truck that ends up in it sinks
// onto it with its body, so what lies under the water feels the truck itself.
TEST_F(DrivingTest, WaterCarriesNoWheelTheBodyLandsOnIt) {
  struct Case {
    const char* surface;
    bool wheelsHold;
  };
  for (Case c : {Case{"water", false}, Case{"grass", true}}) {
    SCOPED_TRACE(c.surface);
    TruckParts truck;
    HitCount* water = nullptr;
    loadNow("Harbour", [&](Runtime& r) {
      SceneObject& g = buildGround(r);
      g.get<BoxCollider>()->surface = c.surface;
      water = &g.add<HitCount>();
      truck = buildTruck(r, {0, 0.2f, 0});
    });
    seconds(2);
    int onGround = 0;
    for (int i = 0; i < truck.controller->wheelCount(); ++i) onGround += truck.controller->wheelOnGround(i);
    EXPECT_EQ(onGround, c.wheelsHold ? truck.controller->wheelCount() : 0);
    EXPECT_EQ(water->hits > 0, !c.wheelsHold);
  }
}

TEST(DrivingRuns, SameInputsEndAtTheSamePlace) {
  Quat r1, r2;
  Vec3 a = scriptedRun(&r1);
  Vec3 b = scriptedRun(&r2);
  EXPECT_GT(length(a), 50.0f);
  EXPECT_EQ(a, b);
  EXPECT_EQ(r1, r2);
}

}  // namespace
}  // namespace ih::testing
