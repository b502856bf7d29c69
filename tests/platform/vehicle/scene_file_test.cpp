// The package's classes as a designer writes them in a scene file.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/log.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/physics/configurable_joint.hpp"
#include "platform/physics/physics_classes.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/trailer.hpp"
#include "platform/vehicle/vehicle_classes.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "truck_fixture.hpp"

namespace ih::testing {
namespace {

// The truck stands at z 0 and the trailer at z -9 with its joint anchor 4.5 ahead, so the two meet
// at z -4.5. Point B of the route lies at z 60, in the middle of the Finish trigger. The checks
// below rest on these numbers, and one test edits this text by exact match, so its spacing matters
// too.
const char* kYard = R"({
  "objects": [
    { "name": "Road", "components": [
        { "class": "MeshCollider", "fields": { "generator": "road", "width": 10, "subdivisions": 2,
                                              "path": [[0, 0, -20], [0, 0, 200]] } } ] },
    { "name": "Finish", "position": [0, 1, 60], "tag": "Finish", "components": [
        { "class": "BoxCollider", "fields": { "isTrigger": true, "size": [10, 4, 6] } } ] },
    { "name": "Truck", "tag": "Player", "position": [0, 0.2, 0], "components": [
        { "class": "RigidBody", "fields": { "mass": 6000, "centerOfMass": [0, 0.9, 0] } },
        { "class": "VehicleController", "fields": {
            "wheels": ["Truck/FL", "Truck/FR", "Truck/RL", "Truck/RR"],
            "maxSpeedKmh": 50, "tankCapacity": 80, "fuel": 80 } } ],
      "children": [
        { "name": "Body", "position": [0, 1.45, 0], "components": [
            { "class": "BoxCollider", "fields": { "size": [2.4, 0.9, 6.4] } } ] },
        { "name": "FL", "position": [-1.05, 0.55, 2.1] }, { "name": "FR", "position": [1.05, 0.55, 2.1] },
        { "name": "RL", "position": [-1.05, 0.55, -2.1] }, { "name": "RR", "position": [1.05, 0.55, -2.1] } ] },
    { "name": "Trailer", "position": [0, 0.2, -9], "components": [
        { "class": "RigidBody", "fields": { "mass": 2000, "centerOfMass": [0, 0.9, 0] } },
        { "class": "Trailer" },
        { "class": "ConfigurableJoint", "fields": { "connectedBody": "Truck", "anchor": [0, 1, 4.5],
            "xMotion": "Locked", "yMotion": "Locked", "zMotion": "Locked", "angularYMotion": "Free" } } ],
      "children": [
        { "name": "Bed", "position": [0, 1.3, 0], "components": [
            { "class": "BoxCollider", "fields": { "size": [2.4, 0.8, 6] } } ] },
        { "name": "Wheel Colliders", "children": [
            { "name": "L", "position": [-1.05, 0.95, -2], "components": [
                { "class": "RollingWheel", "fields": { "suspensionDistance": 0.4 } } ] },
            { "name": "R", "position": [1.05, 0.95, -2], "components": [
                { "class": "RollingWheel", "fields": { "suspensionDistance": 0.4 } } ] } ] } ] },
    { "name": "Route", "children": [ { "name": "A", "position": [0, 0, 30] }, { "name": "B", "position": [0, 0, 60] } ] },
    { "name": "Pilot", "components": [
        { "class": "Autopilot", "fields": { "route": "Route", "vehicle": "Truck", "cruiseKmh": 30 } } ] },
    { "name": "Camera", "components": [
        { "class": "ChaseCamera", "fields": { "target": "Truck", "followDistance": 12, "height": 5 } } ] },
    { "name": "DrivingControls", "components": [
        { "class": "VehicleControls", "fields": { "controlsCanvas": "DrivingControls" } } ],
      "children": [
        { "name": "Buttons", "components": [ { "class": "ControlButtons" } ] },
        { "name": "Pedals", "components": [ { "class": "DrivePedals" } ] },
        { "name": "Wheel", "components": [
            { "class": "SteeringWheelControl", "fields": { "picture": "ship_steering", "maxAngle": 200 } } ] } ] }
  ]
})";

// Each test gets the yard as a real file on disk, so the scene is read from text and not built in
// code. A test can put further files in the same folder and load them by name.
class SceneFile : public DrivingTest {
 protected:
  // One folder per test and process: ctest runs tests side by side.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("ih_vehicle_scene_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                               "_" + std::to_string(::getpid()));
  void SetUp() override {
    // The scene text names its classes as strings, so both sets are registered before a scene is
    // loaded. The registry is global, so this runs again on it when both tests share a process.
    registerPhysicsClasses(ClassRegistry::global());
    registerVehicleClasses(ClassRegistry::global());
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary that closes at the end of this statement, so the whole text is
    // written out before a load reads it.
    std::ofstream(dir / "scenes" / "Yard.json") << kYard;
    installSceneFiles(rt, dir.string());
  }
  void TearDown() override {
    // Given an error code, remove_all reports a failed clean-up there instead of throwing, so
    // leftovers do not fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

TEST_F(SceneFile, EveryClassAndFieldLoadsAndTheSceneDrives) {
  // Set on the class before the load, while the scene's VehicleControls does not exist yet.
  VehicleControls::setScheme(2);
  ASSERT_TRUE(rt.loadSceneNow("Yard"));
  SceneObject* truck = rt.find("Truck");
  ASSERT_TRUE(truck);
  auto* v = truck->get<VehicleController>();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->wheelCount(), 4);
  EXPECT_EQ(v->tankCapacity, 80.0f);
  auto* joint = rt.find("Trailer")->get<ConfigurableJoint>();
  // The file gives only the name "Truck"; the field ends up holding that object's RigidBody.
  EXPECT_EQ(joint->connectedBody.get(), truck->get<RigidBody>());
  EXPECT_EQ(joint->zMotion, JointMotion::Locked);
  EXPECT_EQ(rt.find("Camera")->get<ChaseCamera>()->followDistance, 12.0f);
  EXPECT_EQ(rt.find("DrivingControls/Wheel")->get<SteeringWheelControl>()->picture, "ship_steering");
  EXPECT_FALSE(rt.find("DrivingControls/Buttons"));  // scheme 2 hides the buttons
  EXPECT_TRUE(rt.find("DrivingControls/Wheel"));

  Autopilot::setEnabledGlobally(true);
  Autopilot* pilot = rt.find("Pilot")->get<Autopilot>();
  // At most 2000 steps of 0.02 s, so 40 s of driving. 60 m at the cruise speed of 30 km/h, about
  // 8.3 m/s, takes some 7 s, which leaves ample room for speeding up and slowing down.
  for (int i = 0; i < 40 * 50 && !pilot->arrived(); ++i) frames(1, kStep);
  EXPECT_TRUE(pilot->arrived());
  EXPECT_NEAR(truck->transform().position().z, 60.0f, 3.0f);
  // It started 9 m behind the truck, so with the truck near 60 it should be near 51.
  EXPECT_GT(rt.find("Trailer")->transform().position().z, 45.0f);  // towed along
  EXPECT_LT(v->fuel, 80.0f);
}

TEST_F(SceneFile, AWrongJointMotionNameFailsWithOneLine) {
  std::string bad = kYard;
  // 19 is the length of the text searched for, with its quotes and space. If the yard's text no
  // longer held it, find would give npos and replace would throw.
  bad.replace(bad.find("\"xMotion\": \"Locked\""), 19, "\"xMotion\": \"Stuck\"");
  std::ofstream(dir / "scenes" / "Bad.json") << bad;
  // Capturing starts just before the load, so the count below holds only what the load itself
  // logs.
  LogCapture log;
  EXPECT_FALSE(rt.loadSceneNow("Bad"));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr("xMotion"));
}

}  // namespace
}  // namespace ih::testing
