// The heavy truck's handling figures, measured the way a driving magazine
// would: 0 to 50 km/h, top speed, braking distance from 50 km/h, cornering
// grip on each surface, speed up a 20 degree slope, body lean and nose-dive.
// Each figure is printed, so a retune shows what it changed.
#include <gmock/gmock.h>

#include <cstdio>

#include "platform/physics/mesh_shapes.hpp"
#include "platform/vehicle/surfaces.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "truck_fixture.hpp"

namespace ih::testing {
namespace {

class Handling : public DrivingTest {
 protected:
  TruckParts truck;
  SceneObject* ground = nullptr;
  void build(const std::string& surface = "") {
    VehicleControls::setScheme(0);
    loadNow("Track", [&](Runtime& r) {
      ground = &buildGround(r, 2000);
      ground->get<BoxCollider>()->surface = surface;
      truck = buildTruck(r, {0, 0.2f, -600}, 0, 6);
    });
    seconds(1);
  }
  VehicleController& v() { return *truck.controller; }
  Vec3 pos() const { return truck.root->transform().position(); }
  static void report(const char* what, float value, const char* unit) {
    std::printf("[ handling ] %-34s %7.2f %s\n", what, value, unit);
  }
  // Seconds of full throttle until the truck reaches `kmh` (or `limit`).
  float timeTo(float kmh, float limit = 60) {
    hold(Key::Up);
    int n = 0;
    while (v().speedKmh() < kmh && n * kStep < limit) {
      frames(1, kStep);
      ++n;
    }
    return static_cast<float>(n * kStep);
  }
  // Steady sideways acceleration at full lock from `kmh`, in g.
  float cornering(float kmh) {
    timeTo(kmh);
    releaseAll();
    hold(Key::Right);
    float best = 0;
    for (int i = 0; i < 150; ++i) {
      // Keep the speed up against the tyres' scrub.
      if (v().speedKmh() < kmh) hold(Key::Up); else hold(Key::Up, false);
      frames(1, kStep);
      if (i > 50) best = std::max(best, v().feltAcceleration().x);
    }
    releaseAll();
    return best / 9.81f;
  }
};

TEST_F(Handling, PullsAwayLikeASixTonneTruckAndTopsOutAtEightyFive) {
  build();
  float t50 = timeTo(50);
  report("0-50 km/h", t50, "s");
  EXPECT_GT(t50, 8.0f);
  EXPECT_LT(t50, 12.5f);
  // Upshifts under way, each one a short pause in the pull.
  EXPECT_GE(v().gear(), 3);
  timeTo(200, 60);
  float top = v().speedKmh();
  report("top speed", top, "km/h");
  EXPECT_NEAR(top, 85.0f, 3.0f);
  EXPECT_EQ(v().gear(), v().gearCount);
  EXPECT_GT(v().engineRpm(), v().idleRpm + 0.7f * (v().maxRpm - v().idleRpm));
}

TEST_F(Handling, BrakesFromFiftyInAShortDistanceWithTheNoseDown) {
  build();
  timeTo(50);
  releaseAll();
  hold(Key::Down);
  float z0 = pos().z, deepestDive = 0;
  for (int i = 0; i < 500 && v().speedKmh() > 0.5f; ++i) {
    frames(1, kStep);
    deepestDive = std::max(deepestDive, v().bodyDive());
  }
  releaseAll();
  float distance = pos().z - z0;
  report("braking 50-0 km/h", distance, "m");
  report("nose-dive under braking", deepestDive, "deg");
  EXPECT_GT(distance, 10.0f);  // about 0.7 g: a truck, not a sports car
  EXPECT_LT(distance, 25.0f);
  EXPECT_GT(deepestDive, 1.5f);
  EXPECT_NEAR(pos().x, 0.0f, 1.0f);
}

struct SurfaceCase {
  const char* surface;
  float minG, maxG;
};

class Grip : public Handling, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(Grip, CornersAtFullLockWithTheSurfacesGripAndStaysOnItsWheels) {
  const SurfaceCase& c = GetParam();
  build(c.surface);
  float lowestUp = 1;
  float g = cornering(45);
  report((std::string("cornering grip on ") + (*c.surface ? c.surface : "asphalt")).c_str(), g, "g");
  lowestUp = std::min(lowestUp, truck.root->transform().up().y);
  EXPECT_GT(g, c.minG);
  EXPECT_LT(g, c.maxG);
  EXPECT_GT(truck.root->transform().up().y, std::cos(12 * kDeg2Rad)) << "tipping in a bend";
  EXPECT_FLOAT_EQ(v().wheelSurfaceGrip(0), surfaceFeel(c.surface).grip);
}

const SurfaceCase kSurfaces[] = {
    {"", 0.6f, 0.8f}, {"grass", 0.42f, 0.6f}, {"sand", 0.33f, 0.5f}, {"mud", 0.28f, 0.42f}};
INSTANTIATE_TEST_SUITE_P(Surfaces, Grip, ::testing::ValuesIn(kSurfaces),
                         [](const auto& info) { return std::string(*info.param.surface ? info.param.surface : "asphalt"); });

TEST_F(Handling, LeansVisiblyOutOfABendWithoutRollingOver) {
  build();
  timeTo(60);
  hold(Key::Right);
  float deepestLean = 0, lowestUp = 1;
  for (int i = 0; i < 400; ++i) {
    frames(1, kStep);
    deepestLean = std::min(deepestLean, v().bodyLean());
    lowestUp = std::min(lowestUp, truck.root->transform().up().y);
  }
  report("body lean in a right-hand bend", -deepestLean, "deg");
  // Turning right, the body leans out to the left: its right side up.
  EXPECT_LT(deepestLean, -2.0f);
  EXPECT_GT(truck.sprung->transform().right().y, truck.root->transform().right().y + 0.02f);
  EXPECT_GT(lowestUp, std::cos(12 * kDeg2Rad));
  // A left-hand bend from full speed, straight after: the same the other way.
  hold(Key::Right, false);
  hold(Key::Left);
  for (int i = 0; i < 300; ++i) {
    frames(1, kStep);
    lowestUp = std::min(lowestUp, truck.root->transform().up().y);
  }
  EXPECT_GT(v().bodyLean(), 2.0f);
  EXPECT_GT(lowestUp, std::cos(12 * kDeg2Rad));
}

TEST_F(Handling, ClimbsATwentyDegreeSlopeAtACrawl) {
  VehicleControls::setScheme(0);
  loadNow("Hill", [&](Runtime& r) {
    buildGround(r);
    SceneObject& ramp = r.create("Ramp");
    ramp.transform().setLocalPosition({0, 0, 20});
    TriangleMesh m = makeRamp(12, 80, 20, 20);
    ramp.add<MeshCollider>().setMesh(m.vertices, m.indices);
    truck = buildTruck(r, {0, 0.2f, 0}, 0, 6);
  });
  seconds(1);
  hold(Key::Up);
  float slowest = 1000, z = 0;
  for (int i = 0; i < 3000 && pos().z < 90; ++i) {
    frames(1, kStep);
    if (pos().z > 40 && pos().z < 85) slowest = std::min(slowest, v().speedKmh());
    z = pos().z;
  }
  report("steady speed up a 20 degree slope", slowest, "km/h");
  EXPECT_GT(z, 90.0f) << "it never got up";
  EXPECT_GT(slowest, 5.0f);
  EXPECT_LT(slowest, 30.0f);
}

}  // namespace
}  // namespace ih::testing
