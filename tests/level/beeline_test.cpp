// The lazy way round a level: steer straight at its goal at full throttle,
// over whatever lies between. A level whose open ground lets that arrive
// before the autopilot, driving the route, would have no route at all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gameplay_fixture.hpp"

namespace ih::testing {
namespace {

// Steers for a fixed point with the pedal down; never brakes, never backs up.
class Beeline : public VehicleDriver {
 public:
  explicit Beeline(Vec3 goal) : goal_(goal) {}
  bool drive(VehicleController& v, DriveInput& out) override {
    Vec3 aim = v.transform().inverseTransformPoint(goal_);
    float heading = std::atan2(aim.x, aim.z) * kRad2Deg;
    out = {};
    out.throttle = 1;
    out.steer = std::clamp(heading / std::max(5.0f, v.maxSteerAngle * 0.6f), -1.0f, 1.0f);
    return true;
  }

 private:
  Vec3 goal_;
};

struct Level {
  int mode;
  int number;
  const char* goal;   // under the level's object: where the lazy driver heads
  double routeTime;   // seconds the autopilot takes to reach it along the route
};

std::ostream& operator<<(std::ostream& os, const Level& l) {
  return os << (l.mode == kCareer ? "Career " : "Free ride ") << l.number << " to " << l.goal;
}

class BeelineTest : public GameplayTest, public ::testing::WithParamInterface<Level> {
 protected:
  static constexpr float kReach = 6;  // metres, flat: inside a finish pad or bay

  std::string levelPath() const { return "Levels/Level " + std::to_string(GetParam().number); }

  void start() {
    firstRunKeys(GetParam().mode, GetParam().number);
    load(GetParam().mode == kCareer ? "GamePlay" : "GamePlayFreeRide");
    closeBriefing();
    frames(2);
  }
  float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

  // Seconds until the level's vehicle stands within kReach of the goal, or
  // a negative number if it never did within `limit`.
  double timeToGoal(VehicleController& v, Vec3 goal, double limit) {
    double t = 0;
    bool there = runUntil([&] {
      t += kDt;
      return flatDistance(v.transform().position(), goal) < kReach;
    }, limit);
    return there ? t : -1;
  }
};

TEST_P(BeelineTest, StraightAtTheGoalIsNoFasterThanTheRoute) {
  const Level& level = GetParam();
  start();
  Autopilot& pilot = component<Autopilot>(levelPath() + "/Autopilot");
  VehicleController* v = pilot.drivenVehicle();
  ASSERT_NE(v, nullptr);
  Vec3 goal = positionOf(levelPath() + "/" + level.goal);
  if (std::getenv("IH_ROUTE_SURVEY")) {
    Autopilot::setEnabledGlobally(rt, true);
    double route = timeToGoal(*v, goal, 400);
    std::printf("SURVEY %d %d route %.1f\n", level.mode, level.number, route);
    return;
  }
  Beeline lazy(goal);
  pilot.setEnabled(false);
  frames(1);
  v->setDriver(&lazy, &gm());
  double clock = gm().GameTime.at(static_cast<size_t>(level.number));
  double limit = std::min(level.routeTime, clock);
  double t = timeToGoal(*v, goal, limit);
  Vec3 p = v->transform().position();
  std::printf("BEELINE %d %d %.1f stopped at %.0f %.0f (%.0f m short)\n", level.mode, level.number, t, p.x, p.z,
              flatDistance(p, goal));
  EXPECT_LT(t, 0) << "straight across reached the goal in " << t << " s; the route takes " << level.routeTime << " s";
}

INSTANTIATE_TEST_SUITE_P(Levels, BeelineTest, ::testing::Values(
    Level{kCareer, 1, "Finish Zone", 31.6}, Level{kCareer, 2, "Army Base/Finish Zone", 999},
    Level{kCareer, 3, "Finish Zone", 53.0}, Level{kCareer, 4, "Cargo Truck/Parking_B", 13.3},
    Level{kCareer, 5, "Cargo Truck/Parking_B", 17.3}, Level{kCareer, 6, "Loading Bay", 85.4},
    Level{kCareer, 7, "Goal Bay", 24.9}, Level{kCareer, 8, "Goal Bay", 38.0},
    Level{kCareer, 9, "Drop Off", 44.4}, Level{kCareer, 10, "Deck Bay", 25.2},
    Level{kCareer, 12, "Parking_B", 39.3}, Level{kCareer, 13, "Parking_B", 45.4},
    Level{kCareer, 14, "Parking_B", 65.8}, Level{kCareer, 15, "Parking_B", 164.1},
    Level{kFreeRide, 1, "Parking_B", 34.7}, Level{kFreeRide, 2, "Parking_B", 43.9},
    Level{kFreeRide, 3, "Parking_B", 48.4}, Level{kFreeRide, 4, "Parking_B", 46.9},
    Level{kFreeRide, 5, "Parking_B", 48.2}));

}  // namespace
}  // namespace ih::testing
