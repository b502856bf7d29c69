// Fuel, placement at a marker, and finding the player's vehicle.
#include <gmock/gmock.h>

#include "truck_fixture.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih::testing {
namespace {

// Checks the fuel arithmetic, what placing a truck does to its motion, and which vehicle the
// finders return. The fuel and placement tests share a fixture that settles one truck on flat
// ground, then set the controller's public fields, hold keys and run time forward. The finder test
// builds its own runtime with three trucks and switches them on and off, because its answers
// depend on what is active and in which order it was shown.
class Truck : public DrivingTest {
 protected:
  TruckParts truck;
  void SetUp() override {
    loadNow("Flat", [&](Runtime& r) {
      buildGround(r);
      truck = buildTruck(r, {0, 0.2f, 0});
    });
    seconds(1);
  }
  VehicleController& v() { return *truck.controller; }
};

TEST_F(Truck, FuelFallsWhileTheMotorRunsFasterUnderThrottle) {
  // Set after SetUp, so anything burnt while the truck settled does not count. The throttle rate
  // adds to the idle rate: 2 s at 0.5 leaves 49, then 2 s at 0.5 + 1.5 leaves 45.
  v().fuel = 50;
  v().fuelPerSecond = 0.5f;
  v().fuelPerSecondAtFullThrottle = 1.5f;
  seconds(2);
  EXPECT_NEAR(v().fuel, 49.0f, 0.02f);  // idling
  hold(Key::Up);
  seconds(2);
  EXPECT_NEAR(v().fuel, 45.0f, 0.02f);  // 2 s of 0.5 + 1.5
  releaseAll();
  v().engineRunning = false;
  seconds(2);
  EXPECT_NEAR(v().fuel, 45.0f, 0.02f);
  v().engineRunning = true;
  // With the engine running again, only this switch keeps the level at 45.
  v().usesFuel = false;
  seconds(2);
  EXPECT_NEAR(v().fuel, 45.0f, 0.02f);
}

struct ClampCase {
  const char* name;
  float start;
  float expectAfterOneStep;
};

class FuelClamp : public Truck, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(FuelClamp, StaysWithinTheTankAtEveryStep) {
  // Both rates are zero so that only the clamp can change the level, which lets the result be
  // compared exactly.
  v().fuelPerSecond = 0;
  v().fuelPerSecondAtFullThrottle = 0;
  v().fuel = GetParam().start;
  frames(1, kStep);
  EXPECT_EQ(v().fuel, GetParam().expectAfterOneStep);
}

INSTANTIATE_TEST_SUITE_P(Levels, FuelClamp,
                         ::testing::Values(ClampCase{"OverFull", 110, 100}, ClampCase{"Negative", -5, 0},
                                           ClampCase{"Full", 100, 100}, ClampCase{"Empty", 0, 0},
                                           ClampCase{"Between", 37.5f, 37.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Truck, RunningDryClampsAtZeroAndTheTruckCoastsToAStop) {
  v().fuel = 3;
  v().fuelPerSecond = 0;
  // With no idle use, 3 units at 1 per second last 3 s of full throttle.
  v().fuelPerSecondAtFullThrottle = 1;
  hold(Key::Up);
  float fastest = 0;
  for (int i = 0; i < 30 * 50; ++i) {
    frames(1, kStep);
    fastest = std::max(fastest, v().speedKmh());
    // Checked at every step, since a level that dipped below zero as the tank ran dry could be
    // corrected before the loop ends.
    ASSERT_GE(v().fuel, 0.0f);
  }
  EXPECT_EQ(v().fuel, 0.0f);
  EXPECT_GT(fastest, 20.0f);           // it drove for 3 s
  EXPECT_LT(v().speedKmh(), fastest * 0.5f);  // throttle still held, nothing to burn: coasting down
}

TEST_F(Truck, PlacedAtAMarkerItStopsThereWheelsAndSuspensionAtRest) {
  hold(Key::Up);
  hold(Key::Left);
  seconds(5);
  // The truck must really be moving and turning first, or the stop checked below would prove
  // nothing.
  ASSERT_GT(std::fabs(v().speedKmh()), 20.0f);
  Vec3 marker{40, 0, -30};
  Quat facing = Quat::euler(0, 90, 0);
  // As the game does it: position, then rotation, straight on the Transform.
  truck.root->transform().setPosition(marker);
  truck.root->transform().setRotation(facing);
  // Let go before the next frame, or the held throttle would drive the truck away from the marker.
  releaseAll();
  frames(1, kStep);
  EXPECT_NEAR(v().speedKmh(), 0.0f, 0.5f);
  // Exactly zero after a single step: the steering is reset, not eased back to the middle.
  EXPECT_EQ(v().steerAngle(), 0.0f);
  float spin = v().wheelSpin(2);
  seconds(2);
  Vec3 p = truck.root->transform().position();
  EXPECT_NEAR(p.x, marker.x, 0.05f);
  EXPECT_NEAR(p.z, marker.z, 0.05f);
  EXPECT_LT(angleBetween(truck.root->transform().rotation(), facing), 1.0f);
  EXPECT_NEAR(truck.body->angularVelocity().y, 0.0f, 0.5f);
  EXPECT_NEAR(v().wheelSpin(2), spin, 1.0f);  // wheels stand still
  for (int i = 0; i < v().wheelCount(); ++i) EXPECT_TRUE(v().wheelOnGround(i));
}

TEST_F(Truck, PlaceAtMovesAndStopsAtOnce) {
  hold(Key::Up);
  seconds(3);
  v().placeAt({0, 0, -50}, Quat::identity());
  // No frame has run since placeAt, so the throttle still held cannot matter. Position and
  // velocity must change within the call itself.
  EXPECT_EQ(truck.root->transform().position(), Vec3(0, 0, -50));
  EXPECT_NEAR(length(truck.body->velocity()), 0.0f, 1e-4f);
}

TEST(VehicleFinders, FirstActiveAndThePlayersVehicle) {
  Runtime rt;
  PhysicsWorld world(rt);
  TruckParts a, b, parked;
  rt.registerScene("Two", [&](Runtime& r, Scene&) {
    SceneObject& levels = r.create("Levels");
    SceneObject& level0 = r.create("Level0", &levels);
    level0.setActive(false);
    a = buildTruck(r, {0, 0.2f, 0}, 0, 4, "TruckA");
    // The truck's own flag stays on; it is hidden only through its inactive parent. The finders
    // must therefore look at the whole chain of parents.
    a.root->transform().setParent(&level0.transform());
    b = buildTruck(r, {10, 0.2f, 0}, 0, 4, "TruckB");
    parked = buildTruck(r, {20, 0.2f, 0}, 0, 4, "Parked");
    // Built last and active throughout, so a search for the vehicle shown last would pick it if
    // canControl were ignored.
    parked.controller->canControl = false;
    return true;
  });
  ASSERT_TRUE(rt.loadSceneNow("Two"));
  EXPECT_EQ(VehicleController::firstActive(rt), b.controller);  // A's level is hidden
  EXPECT_EQ(VehicleController::activePlayerVehicle(), b.controller);
  rt.find("Levels")->child(0)->setActive(true);
  EXPECT_EQ(VehicleController::firstActive(rt), a.controller);
  EXPECT_EQ(VehicleController::activePlayerVehicle(), a.controller);  // shown last
  // Hiding the current vehicle falls back to the one still shown, not to none.
  a.root->setActive(false);
  EXPECT_EQ(VehicleController::activePlayerVehicle(), b.controller);
  b.root->setActive(false);
  EXPECT_EQ(VehicleController::activePlayerVehicle(), nullptr);  // the parked one is nobody's
}

}  // namespace
}  // namespace ih::testing
