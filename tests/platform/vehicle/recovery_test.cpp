// A truck that cannot go on is set back on its wheels where it last stood
// safely: on its roof, high-centred on a block, fallen out of the world, or
// when the player asks. The world's edge holds it in.
#include <gmock/gmock.h>

#include "platform/core/log.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "platform/vehicle/vehicle_recovery.hpp"
#include "platform/vehicle/world_bounds.hpp"
#include "truck_fixture.hpp"

namespace ih::testing {
namespace {

class Recovery : public DrivingTest {
 protected:
  LogCapture log;
  TruckParts truck;
  VehicleRecovery* recovery = nullptr;
  WorldBounds* bounds = nullptr;
  void SetUp() override {
    VehicleControls::setScheme(0);
    loadNow("Yard", [&](Runtime& r) {
      buildGround(r, 400);
      SceneObject& edge = r.create("Edge");
      bounds = &edge.add<WorldBounds>();
      bounds->size = {120, 300};
      SceneObject& block = r.create("Block");
      block.transform().setLocalPosition({30, 0.8f, 0});
      block.add<BoxCollider>().size = {3, 1.6f, 3};
      truck = buildTruck(r, {0, 0.2f, -100});
      recovery = &truck.root->add<VehicleRecovery>();
    });
    seconds(1);
  }
  Transform& tr() { return truck.root->transform(); }
  // Drives ahead for a while, so there is a safe pose to go back to.
  Vec3 driveAhead(float s) {
    hold(Key::Up);
    seconds(s);
    brakeToStop(*truck.controller);
    seconds(0.5f);
    return tr().position();
  }
};

TEST_F(Recovery, OnItsRoofItIsSetBackOnItsWheelsAfterTheDelayAtTheLastSafePlace) {
  Vec3 safe = driveAhead(4);
  seconds(2);
  truck.controller->placeAt(safe + Vec3{0, 2, 8}, Quat::angleAxis(180, Vec3::forward()));
  seconds(1.5f);
  EXPECT_LT(tr().up().y, 0) << "not yet: the player gets a moment";
  EXPECT_EQ(recovery->recoveries(), 0);
  seconds(2.5f);
  EXPECT_EQ(recovery->recoveries(), 1);
  seconds(1);
  EXPECT_GT(tr().up().y, 0.99f);
  EXPECT_LT(distance(tr().position(), safe), 1.0f);
  for (int i = 0; i < truck.controller->wheelCount(); ++i) EXPECT_TRUE(truck.controller->wheelOnGround(i));
  // And it drives on.
  hold(Key::Up);
  seconds(2);
  EXPECT_GT(truck.controller->speedKmh(), 10.0f);
}

TEST_F(Recovery, OnItsSideTheSameAndItFacesTheWayItWent) {
  driveAhead(3);
  Quat heading = tr().rotation();
  truck.controller->placeAt(tr().position() + Vec3{0, 1.5f, 0}, heading * Quat::angleAxis(90, Vec3::forward()));
  seconds(4.5f);
  EXPECT_EQ(recovery->recoveries(), 1);
  EXPECT_GT(tr().up().y, 0.99f);
  EXPECT_GT(dot(tr().forward(), heading * Vec3::forward()), 0.99f);
}

TEST_F(Recovery, HighCentredOnABlockWithThePedalDownIsStuck) {
  Vec3 safe = driveAhead(2);
  seconds(2);
  // Bellied on the block, wheels hanging.
  truck.controller->placeAt({30, 0.65f, 0}, Quat::identity());
  hold(Key::Up);
  seconds(0.5f);
  ASSERT_GT(tr().position().y, 0.5f);
  for (int i = 0; i < 250 && recovery->recoveries() == 0; ++i) frames(1, kStep);
  EXPECT_EQ(recovery->recoveries(), 1);
  EXPECT_LT(distance(tr().position(), safe), 1.0f);
}

TEST_F(Recovery, FallingOutOfTheWorldResetsAtOnce) {
  Vec3 safe = driveAhead(2);
  seconds(2);
  truck.controller->placeAt({0, -30, 0}, Quat::identity());
  frames(2, kStep);
  EXPECT_EQ(recovery->recoveries(), 1);
  EXPECT_LT(distance(tr().position(), safe), 1.0f);
}

TEST_F(Recovery, ThePlayerCanAskWithR) {
  driveAhead(2);
  seconds(2);
  rt.input().injectKey(Key::R, true);
  frames(1, kStep);
  rt.input().injectKey(Key::R, false);
  frames(1, kStep);
  EXPECT_EQ(recovery->recoveries(), 1);
  EXPECT_TRUE(log.contains("vehicle set back on its wheels"));
}

TEST_F(Recovery, StandingStillOrDrivingIsNoTrouble) {
  seconds(5);
  hold(Key::Up);
  hold(Key::Left);
  seconds(6);
  EXPECT_EQ(recovery->recoveries(), 0);
}

TEST_F(Recovery, TheWorldsEdgeStopsATruckAtFullSpeed) {
  // Due east from the middle of the yard, flat out, for far longer than the edge is away.
  truck.controller->placeAt({0, 0.2f, 50}, Quat::angleAxis(90, Vec3::up()));
  hold(Key::Up);
  float furthest = 0;
  for (int i = 0; i < 1500; ++i) {
    frames(1, kStep);
    furthest = std::max(furthest, tr().position().x);
  }
  EXPECT_GT(furthest, 50.0f) << "never got near the edge";
  EXPECT_TRUE(bounds->contains(tr().position()));
  EXPECT_LT(furthest, 60.0f);
}

}  // namespace
}  // namespace ih::testing
