// The chase camera's follow distance and walls; the boat afloat and steered
// by its rudder.
#include <gmock/gmock.h>

#include "platform/physics/mesh_shapes.hpp"
#include "truck_fixture.hpp"
#include "platform/vehicle/boat_controller.hpp"
#include "platform/render/components.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih::testing {
namespace {

// Drives a truck by key presses to measure where the chase camera stands, looks and widens, then
// floats a ship and steers it by its rudder. Both fixtures load a small scene, hold keys, let
// simulated time pass with seconds or frames, and read the transforms. Held keys stay down until
// released, so a test lets go of the throttle before it brakes. Most checks follow a settling
// time, because the camera eases towards its place and the ship starts above the water.
class Chase : public DrivingTest {
 protected:
  TruckParts truck;
  ChaseCamera* cam = nullptr;
  SceneObject* wall = nullptr;
  void build(bool withWall) {
    loadNow("Yard", [&](Runtime& r) {
      buildGround(r);
      truck = buildTruck(r, {0, 0.2f, 0});
      if (withWall) {
        wall = &r.create("Wall");
        // The wall is 0.5 thick, so its near face is at z = -5.75, well inside the camera's usual
        // 10 m.
        wall->transform().setLocalPosition({0, 3, -6});
        wall->add<BoxCollider>().size = {20, 6, 0.5f};
      }
      SceneObject& eye = r.create("Camera");
      view = &eye.add<Camera>();
      view->fieldOfView = 58;
      cam = &eye.add<ChaseCamera>();
      cam->target = truck.root;
    });
    seconds(1);
  }
  // Set by build only; the hill test makes its own scene and leaves this null.
  Camera* view = nullptr;
  Vec3 camPos() const { return cam->transform().position(); }
  // Measures along the ground only, so the camera's height above the truck does not count towards
  // the follow distance.
  float behind() const {
    Vec3 d = truck.root->transform().position() - camPos();
    return std::sqrt(d.x * d.x + d.z * d.z);
  }
};

TEST_F(Chase, SitsFollowDistanceBehindLookingAtTheTruckAndTakesANewDistance) {
  build(false);
  EXPECT_NEAR(behind(), 10.0f, 0.05f);
  EXPECT_NEAR(camPos().y, truck.root->transform().position().y + 4, 0.05f);
  EXPECT_LT(camPos().z, truck.root->transform().position().z);
  // The camera aims 1.5 m above the truck's origin; a dot product over 0.999 means within about
  // 2.6 degrees of that point.
  Vec3 toTarget = normalize(truck.root->transform().position() + Vec3{0, 1.5f, 0} - camPos());
  EXPECT_GT(dot(cam->transform().forward(), toTarget), 0.999f);
  cam->setFollowDistance(8);
  seconds(3);
  EXPECT_NEAR(behind(), 8.0f, 0.05f);
}

TEST_F(Chase, FollowsTheTruckRoundABend) {
  build(false);
  hold(Key::Up);
  hold(Key::Right);
  seconds(5);
  Vec3 back = -truck.root->transform().forward();
  Vec3 off = camPos() - truck.root->transform().position();
  off.y = 0;
  // Height is dropped from both directions so that only the bearing counts; 0.8 allows the camera
  // to lag by about 37 degrees.
  EXPECT_GT(dot(normalize(off), normalize(Vec3{back.x, 0, back.z})), 0.8f);  // still behind, roughly
}

TEST_F(Chase, LagsIntoATurnPullsBackWithSpeedAndDipsUnderBraking) {
  build(false);
  hold(Key::Up);
  seconds(12);
  float atSpeed = behind();
  EXPECT_GT(atSpeed, 10.0f * 1.15f) << "pulled back at " << truck.controller->speedKmh() << " km/h";
  // Into a right-hand bend: the truck's nose turns before the camera does.
  hold(Key::Right);
  float widest = 0;
  for (int i = 0; i < 60; ++i) {
    frames(1, kStep);
    Vec3 nose = truck.root->transform().forward();
    nose.y = 0;
    // Rounding can lift the dot product of two unit vectors just above 1, where acos gives NaN,
    // hence the min. The largest angle over the 60 steps is kept, since the lag builds up and then
    // closes again.
    widest = std::max(widest, std::acos(std::min(1.0f, dot(normalize(nose), cam->heading()))) * kRad2Deg);
  }
  EXPECT_GT(widest, 6.0f) << "the camera turned with the truck, locked behind it";
  // Straight again: it swings in behind.
  hold(Key::Right, false);
  seconds(4);
  Vec3 nose = truck.root->transform().forward();
  nose.y = 0;
  EXPECT_GT(dot(normalize(nose), cam->heading()), 0.99f);
  // Hard on the brakes: the camera dips.
  float eye = camPos().y - truck.root->transform().position().y;
  // The throttle is still held from the start of the test and has to go before the brake is
  // pressed.
  releaseAll();
  hold(Key::Down);
  seconds(0.8f);
  EXPECT_LT(camPos().y - truck.root->transform().position().y, eye - 0.2f);
}

TEST_F(Chase, WidensTheViewWithSpeedAndNarrowsItBackWhenStopped) {
  build(false);
  EXPECT_NEAR(view->fieldOfView, 58.0f, 0.01f);
  hold(Key::Up);
  float previous = view->fieldOfView, biggestJump = 0;
  for (int i = 0; i < 600; ++i) {  // 12 s
    frames(1, kStep);
    biggestJump = std::max(biggestJump, std::abs(view->fieldOfView - previous));
    previous = view->fieldOfView;
  }
  float kmh = truck.controller->speedKmh();
  // At 50 km/h the expected widening is already 10 * 50 / 85, about 5.9 degrees, well clear of the
  // 1 degree tolerance below.
  ASSERT_GT(kmh, 50.0f);
  // About speedWiden times the share of pullBackKmh, eased in without a jump.
  EXPECT_NEAR(view->fieldOfView, 58.0f + 10.0f * kmh / 85.0f, 1.0f) << kmh << " km/h";
  EXPECT_LT(biggestJump, 0.2f);
  releaseAll();
  brakeToStop(*truck.controller);
  seconds(4);
  EXPECT_NEAR(view->fieldOfView, 58.0f, 0.2f);
}

TEST_F(Chase, NeverGoesUnderTheGroundBehindOnAHill) {
  loadNow("Hill", [&](Runtime& r) {
    buildGround(r);
    SceneObject& ramp = r.create("Ramp");
    ramp.transform().setLocalPosition({0, 0, -40});
    TriangleMesh m = makeRamp(30, 30, 35, 0);
    ramp.add<MeshCollider>().setMesh(m.vertices, m.indices);
    // The truck at the foot of a slope that rises behind it.
    truck = buildTruck(r, {0, 0.2f, -41}, 180);
    cam = &r.create("Camera").add<ChaseCamera>();
    cam->target = truck.root;
  });
  seconds(1);
  // Straight behind it, the camera would stand about 2 m into the slope.
  RaycastHit hit;
  // Casting down from 30 m above finds the slope's surface even if the camera were under it; a ray
  // starting at the camera could not show that.
  ASSERT_TRUE(world.raycast(camPos() + Vec3{0, 30, 0}, {0, -1, 0}, 60, hit));
  EXPECT_GE(camPos().y, hit.point.y + 0.5f);
}

TEST_F(Chase, NeverStandsBehindAWall) {
  build(true);  // the wall stands 6 m behind the truck
  // The near face is at -6 + 0.25 = -5.75, and the camera must keep a further 0.2 m in front of
  // it.
  EXPECT_GT(camPos().z, -6 + 0.25f + 0.2f);
  EXPECT_LT(behind(), 6.0f);
  RaycastHit hit;
  Vec3 look = truck.root->transform().position() + Vec3{0, 1.5f, 0};
  // The ray starts at the truck, so its own colliders are left out and only the wall can count as
  // a hit.
  auto wallOnly = [&](const Collider& c) { return &c.object() == wall; };
  EXPECT_FALSE(world.raycast(look, camPos() - look, distance(camPos(), look), hit, wallOnly));
  // Driving away from the wall lets the camera back out to its distance.
  hold(Key::Up);
  seconds(6);
  releaseAll();
  brakeToStop(*truck.controller);
  seconds(3);
  EXPECT_NEAR(behind(), 10.0f, 0.3f);
}

// A 20 t ship dropped from 2 m above the water line. The hull box is 2 high and centred 1 above
// the ship's origin, so the origin lies at the hull's bottom and its depth below waterHeight is
// the draught.
class Boat : public DrivingTest {
 protected:
  SceneObject* ship = nullptr;
  BoatController* boat = nullptr;
  void SetUp() override {
    loadNow("Harbour", [&](Runtime& r) {
      ship = &r.create("Ship");
      ship->setTag("Player");
      ship->transform().setLocalPosition({0, 2, 0});
      auto& b = ship->add<RigidBody>();
      b.mass = 20000;
      b.angularDrag = 0.5f;
      SceneObject& hull = r.create("Hull", ship);
      hull.transform().setLocalPosition({0, 1, 0});
      hull.add<BoxCollider>().size = {6, 2, 20};
      boat = &ship->add<BoatController>();
      boat->waterHeight = 0;
    });
  }
};

TEST_F(Boat, FloatsAtTheWaterHeight) {
  seconds(10);
  EXPECT_NEAR(ship->transform().position().y, -boat->floatDepth, 0.1f);
  EXPECT_NEAR(ship->get<RigidBody>()->velocity().y, 0.0f, 0.05f);
  EXPECT_GT(ship->transform().up().y, 0.99f);
  EXPECT_EQ(boat->submergedPoints(), 4);
  EXPECT_EQ(VehicleController::firstActive(rt), boat);  // found as the scene's vehicle controller
}

TEST_F(Boat, SailsAheadAndTurnsByItsRudderOnlyWhileMoving) {
  seconds(5);
  hold(Key::Right);
  seconds(3);
  // Yaw wraps at 360, so a slight swing to port reads as 359 rather than -1; both ends of the
  // range count as not turned.
  float yawStill = ship->transform().eulerAngles().y;
  EXPECT_TRUE(yawStill < 3 || yawStill > 357);  // no way on: the rudder does nothing
  // The rudder is released first so that the ship gathers speed on a straight course before its
  // heading is taken.
  releaseAll();
  hold(Key::Up);
  seconds(15);
  float kmh = boat->speedKmh();
  EXPECT_GT(kmh, 15.0f);
  EXPECT_LE(kmh, boat->maxSpeedKmh + 1);
  Vec3 heading = ship->transform().forward();
  hold(Key::Right);
  seconds(8);
  // The y part of this cross product is the sine of the turn, positive to the right: 0.4 is about
  // 24 degrees. It would fall again past 90, so the test suits a moderate turn.
  EXPECT_GT(cross(heading, ship->transform().forward()).y, 0.4f);  // turned to starboard
  EXPECT_GT(ship->transform().up().y, 0.97f);
  EXPECT_NEAR(ship->transform().position().y, -boat->floatDepth, 0.3f);
  EXPECT_LT(boat->fuel, 100.0f);
}

}  // namespace
}  // namespace ih::testing
