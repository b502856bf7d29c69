// The autopilot sails a ship down a buoyed channel with an S-bend: the ship
// carries way and swings on after the rudder is put over, so it has to steer
// ahead of the bend, check the swing, and come to rest on the last marker
// by going astern.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "truck_fixture.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/boat_controller.hpp"

namespace ih::testing {
namespace {

// Distance from p to the polyline, seen from above.
float offRoute(const std::vector<Vec3>& line, Vec3 p) {
  float best = 1e9f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    Vec3 a{line[i].x, 0, line[i].z}, b{line[i + 1].x, 0, line[i + 1].z}, q{p.x, 0, p.z};
    Vec3 ab = b - a;
    float t = clamp01(dot(q - a, ab) / dot(ab, ab));
    best = std::min(best, length(q - (a + ab * t)));
  }
  return best;
}

class BoatPilot : public DrivingTest, public ::testing::WithParamInterface<float> {
 protected:
  SceneObject* ship = nullptr;
  BoatController* boat = nullptr;
  Autopilot* pilot = nullptr;
  std::vector<Vec3> channel;

  // The ship of the fixture in camera_and_boat_test, at rest at the channel's mouth.
  void build(std::vector<Vec3> route, float lookAhead) {
    channel = route;
    loadNow("Channel", [&](Runtime& r) {
      ship = &r.create("Ship");
      ship->setTag("Player");
      ship->transform().setLocalPosition({0, -1, 0});
      auto& b = ship->add<RigidBody>();
      b.mass = 20000;
      b.angularDrag = 0.5f;
      SceneObject& hull = r.create("Hull", ship);
      hull.transform().setLocalPosition({0, 1, 0});
      hull.add<BoxCollider>().size = {6, 2, 20};
      boat = &ship->add<BoatController>();
      SceneObject& buoys = r.create("Route");
      for (size_t i = 0; i < channel.size(); ++i)
        r.create("Buoy " + std::to_string(i), &buoys).transform().setLocalPosition(channel[i]);
      pilot = &r.create("Autopilot").add<Autopilot>();
      pilot->route = &buoys;
      pilot->cruiseKmh = 25;
      pilot->lookAhead = lookAhead;
      pilot->stopRadius = 6;
    });
    Autopilot::setEnabledGlobally(true);
  }

  struct Voyage {
    float worstOff = 0, seconds = 0, topKmh = 0;
    bool arrived = false;
  };
  Voyage sail(float limit) {
    Voyage v;
    std::vector<Vec3> line = channel;
    line.insert(line.begin(), Vec3{0, 0, 0});
    int steps = 0;
    for (; steps < limit / kStep && !pilot->arrived(); ++steps) {
      frames(1, kStep);
      Vec3 p = ship->transform().position();
      v.worstOff = std::max(v.worstOff, offRoute(line, p));
      v.topKmh = std::max(v.topKmh, boat->speedKmh());
      if (std::getenv("TRACE") && steps % 50 == 0)
        std::printf("%5.1fs %7.2f %7.2f %5.1f km/h next %d thr %.2f brk %.2f st %+.2f off %.1f\n", steps * kStep, p.x, p.z,
                    boat->speedKmh(), pilot->nextMarker(), boat->lastInput().throttle, boat->lastInput().brake,
                    boat->lastInput().steer, offRoute(line, p));
    }
    v.seconds = static_cast<float>(steps * kStep);
    v.arrived = pilot->arrived();
    return v;
  }
};

// The look-ahead a designer left at the car's default, and a long one.
TEST_P(BoatPilot, SailsAnSBendChannelWithinItsBuoysAndStopsOnTheLastMarker) {
  build({{0, 0, 60}, {0, 0, 120}, {45, 0, 190}, {45, 0, 270}, {0, 0, 340}, {0, 0, 400}}, GetParam());
  Voyage v = sail(240);
  ASSERT_TRUE(v.arrived) << "still under way after " << v.seconds << " s at " << ship->transform().position().x << ", "
                         << ship->transform().position().z;
  EXPECT_LT(v.worstOff, 10.0f);  // the channel is 24 m wide
  EXPECT_GT(v.topKmh, 20.0f);
  Vec3 end = ship->transform().position();
  EXPECT_LT(length(Vec3{end.x, 0, end.z} - channel.back()), 6.0f);
  seconds(10);  // held there on the engine: no handbrake afloat
  end = ship->transform().position();
  EXPECT_LT(length(Vec3{end.x, 0, end.z} - channel.back()), 6.0f);
  EXPECT_LT(std::abs(boat->speedKmh()), 2.0f);
  EXPECT_FALSE(boat->lastInput().handbrake);
}

INSTANTIATE_TEST_SUITE_P(LookAhead, BoatPilot, ::testing::Values(9.0f, 30.0f),
                         [](const auto& info) { return "LookAhead" + std::to_string(static_cast<int>(info.param)); });

}  // namespace
}  // namespace ih::testing
