// The autopilot drives a truck 300 m along a road with two bends, on the same
// inputs a player gives, and stops inside the zone at its end.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>

#include "truck_fixture.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih::testing {
namespace {

// Counts what the end zone is told.
class ZoneWatch : public Behaviour {
 public:
  IH_COMPONENT(ZoneWatch)
  int enters = 0, exits = 0;
  void onTriggerEnter(Collider& c) override {
    if (c.attachedBody() && c.attachedBody()->object().compareTag("Player")) ++enters;
  }
  void onTriggerExit(Collider& c) override {
    if (c.attachedBody() && c.attachedBody()->object().compareTag("Player")) ++exits;
  }
};

// Straight 100 m, 45 degrees right, 80 m, 45 degrees left, then on to 300 m,
// sampled every 5 m.
std::vector<Vec3> roadLine() {
  std::vector<Vec3> pts;
  Vec3 p{0, 0, 0};
  float heading = 0;  // degrees, clockwise from +Z
  auto walk = [&](float metres, float turnPerMetre) {
    for (float d = 0; d < metres; d += 5) {
      pts.push_back(p);
      heading += turnPerMetre * 5;
      p += Vec3{std::sin(heading * kDeg2Rad), 0, std::cos(heading * kDeg2Rad)} * 5;
    }
  };
  const float arc = 40 * 45 * kDeg2Rad;  // radius 40 m
  walk(100, 0);
  walk(arc, 45 / arc);
  walk(80, 0);
  walk(arc, -45 / arc);
  walk(300 - 180 - 2 * arc, 0);
  pts.push_back(p);
  return pts;
}

class AutopilotDrive : public DrivingTest {};

TEST_F(AutopilotDrive, DrivesThreeHundredMetresThroughTwoBendsAndStopsInTheEndZone) {
  std::vector<Vec3> line = roadLine();
  TruckParts truck;
  SceneObject* zone = nullptr;
  Autopilot* pilot = nullptr;
  loadNow("Road", [&](Runtime& r) {
    SceneObject& road = r.create("Road");  // nothing beside it: leave the road and fall
    std::vector<Vec3> paved = line;  // the road runs on 20 m past the last marker
    paved.push_back(line.back() + normalize(line.back() - line[line.size() - 2]) * 20.0f);
    TriangleMesh m = makeRoadStrip(paved, 9, 2, 2);
    road.add<MeshCollider>().setMesh(m.vertices, m.indices);
    SceneObject& route = r.create("Route");
    for (size_t i = 5; i < line.size(); ++i)  // from 25 m on; the truck starts at 5 m
      r.create("M" + std::to_string(i), &route).transform().setLocalPosition(line[i]);
    zone = &r.create("EndZone");
    zone->transform().setLocalPosition(line.back() + Vec3{0, 1, 0});
    zone->transform().setLocalEulerAngles({0, 0, 0});
    auto& zc = zone->add<BoxCollider>();
    zc.size = {9, 4, 10};
    zc.isTrigger = true;
    zone->add<ZoneWatch>();
    truck = buildTruck(r, {0, 0.2f, 5});
    pilot = &r.create("Autopilot").add<Autopilot>();
    pilot->route = &route;
  });
  ASSERT_GT(line.size(), 50u);
  EXPECT_NEAR(line.back().z - 0, 260, 25);  // sanity: the road bends, it does not run straight

  Autopilot::setEnabledGlobally(true);
  float lowestY = 10, travelled = 0, topKmh = 0;
  Vec3 last = truck.root->transform().position();
  int steps = 0;
  for (; steps < 60 * 50 && !pilot->arrived(); ++steps) {
    frames(1, kStep);
    Vec3 p = truck.root->transform().position();
    travelled += length(p - last);
    last = p;
    lowestY = std::min(lowestY, p.y);
    topKmh = std::max(topKmh, truck.controller->speedKmh());
    if (std::getenv("TRACE") && steps % 25 == 0)
      std::printf("%5.1fs  %7.2f %6.2f %7.2f  %5.1f km/h  next %d thr %.2f brk %.2f st %.2f\n", steps * kStep, p.x, p.y, p.z,
                  truck.controller->speedKmh(), pilot->nextMarker(), truck.controller->lastInput().throttle,
                  truck.controller->lastInput().brake, truck.controller->lastInput().steer);
    ASSERT_GT(truck.root->transform().up().y, 0.9f) << "tipped at step " << steps;
  }
  seconds(2);
  ASSERT_TRUE(pilot->arrived()) << "still driving after " << steps * kStep << " s, at "
                                << truck.root->transform().position().x << ", "
                                << truck.root->transform().position().z;
  EXPECT_GT(lowestY, -0.5f);  // never left the road
  EXPECT_GT(travelled, 290.0f);
  EXPECT_GT(topKmh, 30.0f);
  EXPECT_NEAR(truck.controller->speedKmh(), 0.0f, 0.5f);
  auto& w = *zone->get<ZoneWatch>();
  EXPECT_EQ(w.enters, 2);  // chassis and cab, each once
  EXPECT_EQ(w.exits, 0);   // and still inside
  EXPECT_LT(length(truck.root->transform().position() - line.back()), 5.0f);
  // It drove by the pedals: the controller saw the autopilot's inputs.
  EXPECT_TRUE(truck.controller->driven());
  EXPECT_TRUE(truck.controller->lastInput().handbrake);
}

// Forward past a bay, stop, then back into it round a quarter turn: the
// markers from the turning point on carry RouteMarker.reverse.
TEST_F(AutopilotDrive, BacksIntoABayRoundAQuarterTurnAfterStoppingAtTheTurningPoint) {
  TruckParts truck;
  Autopilot* pilot = nullptr;
  const Vec3 bay{-12, 0, 30};
  loadNow("Flat", [&](Runtime& r) {
    buildGround(r);
    SceneObject& route = r.create("Route");
    auto mark = [&](Vec3 p, bool reverse) {
      SceneObject& m = r.create("M", &route);
      m.transform().setLocalPosition(p);
      if (reverse) m.add<RouteMarker>().reverse = true;
    };
    mark({0, 0, 20}, false);
    mark({0, 0, 40}, false);  // the turning point
    for (float a : {-20.0f, -40.0f, -60.0f, -75.0f, -90.0f})  // radius 10 round (-10, 40), behind to the left
      mark({-10 + 10 * std::cos(a * kDeg2Rad), 0, 40 + 10 * std::sin(a * kDeg2Rad)}, true);
    mark(bay, true);
    truck = buildTruck(r, {0, 0.2f, 0});
    pilot = &r.create("Autopilot").add<Autopilot>();
    pilot->route = &route;
    pilot->stopRadius = 1.5f;
  });
  Autopilot::setEnabledGlobally(true);
  float furthestZ = 0, slowestBack = 0;
  bool stoppedAtTurn = false;
  int steps = 0;
  for (; steps < 90 * 50 && !pilot->arrived(); ++steps) {
    frames(1, kStep);
    Vec3 p = truck.root->transform().position();
    furthestZ = std::max(furthestZ, p.z);
    float v = truck.controller->forwardSpeed();
    slowestBack = std::min(slowestBack, v);
    if (length(p - Vec3{0, p.y, 40}) < 2.5f && std::abs(v) < 0.3f) stoppedAtTurn = true;
    ASSERT_GT(truck.root->transform().up().y, 0.9f) << "tipped at step " << steps;
  }
  ASSERT_TRUE(pilot->arrived()) << "still driving after " << steps * kStep << " s, at "
                                << truck.root->transform().position().x << ", "
                                << truck.root->transform().position().z;
  EXPECT_TRUE(stoppedAtTurn);
  EXPECT_LT(furthestZ, 42.5f);      // did not overshoot the turning point
  EXPECT_LT(slowestBack, -0.8f);    // it drove backwards
  EXPECT_GT(slowestBack, -2.5f);    // no faster than reverseKmh (6 km/h) allows, give or take
  Vec3 p = truck.root->transform().position();
  EXPECT_LT(length(Vec3{p.x - bay.x, 0, p.z - bay.z}), 2.0f);
  // Backed in: the nose points out of the bay, back the way it came (+x).
  Vec3 fwd = truck.root->transform().forward();
  EXPECT_GT(fwd.x, 0.9f) << fwd.x << ", " << fwd.z;
  EXPECT_TRUE(truck.controller->lastInput().handbrake);
}

TEST_F(AutopilotDrive, SwitchedOffGloballyThePlayerDrives) {
  TruckParts truck;
  loadNow("Flat", [&](Runtime& r) {
    buildGround(r);
    SceneObject& route = r.create("Route");
    r.create("A", &route).transform().setLocalPosition({0, 0, 50});
    r.create("B", &route).transform().setLocalPosition({0, 0, 100});
    truck = buildTruck(r, {0, 0.2f, 0});
    r.create("Autopilot").add<Autopilot>().route = &route;
  });
  Autopilot::setEnabledGlobally(false);
  seconds(3);
  EXPECT_LT(truck.root->transform().position().z, 0.5f);  // nobody drives
  Autopilot::setEnabledGlobally(true);
  seconds(3);
  EXPECT_GT(truck.root->transform().position().z, 3.0f);
  Autopilot::setEnabledGlobally(false);
  hold(Key::Down);  // the player's brake works again at once
  seconds(3);
  EXPECT_FALSE(truck.controller->lastInput().throttle > 0);
  EXPECT_GT(truck.controller->lastInput().brake, 0.0f);
}

}  // namespace
}  // namespace ih::testing
