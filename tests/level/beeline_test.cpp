// The lazy ways round a level, on the real scenes through the frame loop:
// straight at its goal at full throttle over whatever lies between, and the
// route with one corner cut across the open ground. A level where either
// arrives before the autopilot does along the route has no route at all.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gameplay_fixture.hpp"
#include "platform/vehicle/boat_controller.hpp"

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
  const char* via;    // reached on the route first (a vehicle hand-over), or null
  const char* goal;   // under the level's object: where the lazy driver heads
  double routeTime;   // seconds the autopilot takes to reach it along the route
};

std::ostream& operator<<(std::ostream& os, const Level& l) {
  return os << (l.mode == kCareer ? "Career " : "Free ride ") << l.number << " to " << l.goal;
}

class BeelineTest : public GameplayTest, public ::testing::WithParamInterface<Level> {
 protected:
  static constexpr float kReach = 6;  // metres, flat: inside a finish pad or bay
  static constexpr float kOffRoad = 8;  // a cut this far from the corner leaves the road
  // What a cut may gain without being a short cut: the autopilot taking a
  // tighter line through the same paved hairpin gains about 1.7 %.
  double margin() const { return std::max(1.0, 0.02 * GetParam().routeTime); }

  std::string levelPath() const { return "Levels/Level " + std::to_string(GetParam().number); }

  void start() {
    firstRunKeys(GetParam().mode, GetParam().number);
    load(GetParam().mode == kCareer ? "GamePlay" : "GamePlayFreeRide");
    closeBriefing();
    frames(2);
  }
  float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
  // How far the corner p lies from the straight line a-b that cuts it.
  float offLine(Vec3 p, Vec3 a, Vec3 b) {
    float dx = b.x - a.x, dz = b.z - a.z, len = std::hypot(dx, dz);
    if (len < 1e-3f) return flatDistance(p, a);
    float t = std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / (len * len), 0.0f, 1.0f);
    return std::hypot(a.x + dx * t - p.x, a.z + dz * t - p.z);
  }

  Autopilot& pilot() { return component<Autopilot>(levelPath() + "/Autopilot"); }
  // The vehicle the player has now: a hand-over swaps it.
  VehicleController& vehicle() {
    VehicleController* v = pilot().drivenVehicle();
    if (!v) throw std::runtime_error("the level has no vehicle");
    return *v;
  }
  // A ship berths by her bow, her middle half a hull further back.
  float reach() {
    auto* boat = dynamic_cast<BoatController*>(&vehicle());
    return boat ? kReach + boat->hullLength * 0.5f : kReach;
  }
  Vec3 place(const char* name) { return positionOf(levelPath() + "/" + name); }

  // Seconds of the level's clock since the briefing closed, until the
  // player's vehicle stands within kReach of `goal`; negative if it did not
  // by `limit`.
  double clock = 0;
  double timeTo(Vec3 goal, double limit) {
    bool there = runUntil([&] {
      if (flatDistance(vehicle().transform().position(), goal) < reach()) return true;
      clock += kDt;
      return false;
    }, limit - clock);
    return there ? clock : -1;
  }
  // The autopilot drives the route up to the level's `via`, and a little
  // past it for the hand-over to finish.
  void driveToVia() {
    clock = 0;
    if (!GetParam().via) return;
    Autopilot::setEnabledGlobally(rt, true);
    ASSERT_GT(timeTo(place(GetParam().via), GetParam().routeTime), 0) << "the route does not reach " << GetParam().via;
    run(3);
    clock += 3;
    Autopilot::setEnabledGlobally(rt, false);
  }
};

TEST_P(BeelineTest, StraightAtTheGoalIsNoFasterThanTheRoute) {
  const Level& level = GetParam();
  start();
  Vec3 goal = place(level.goal);
  if (std::getenv("IH_ROUTE_SURVEY")) {
    Autopilot::setEnabledGlobally(rt, true);
    double route = timeTo(goal, 400);
    Vec3 p = vehicle().transform().position();
    std::printf("SURVEY %d %d route %.1f (%s at %.0f %.0f)\n", level.mode, level.number, route, vehicle().object().name().c_str(), p.x, p.z);
    return;
  }
  driveToVia();
  Beeline lazy(goal);
  pilot().setEnabled(false);
  frames(1);
  VehicleController* v = &vehicle();
  v->setDriver(&lazy, &gm());
  double limit = std::min(level.routeTime, static_cast<double>(gm().GameTime.at(static_cast<size_t>(level.number))));
  double t = timeTo(goal, limit);
  Vec3 p = v->transform().position();
  std::printf("BEELINE %d %d %.1f stopped at %.0f %.0f (%.0f m short)\n", level.mode, level.number, t, p.x, p.z,
              flatDistance(p, goal));
  EXPECT_LT(t, 0) << "straight across reached the goal in " << t << " s; the route takes " << level.routeTime << " s";
}

// The obvious cuts across a bend: the route with the markers between two
// of them (up to three) moved onto the straight line joining those two, so
// the autopilot drives that line over whatever is there. Lines that stay
// near the road, and the backing-up legs of a parking manoeuvre, are not cuts.
class BendTest : public BeelineTest {};

TEST_P(BendTest, CuttingABendIsNoFasterThanTheRoute) {
  const Level& level = GetParam();
  start();
  SceneObject* route = pilot().route.get();
  ASSERT_NE(route, nullptr) << "the level's autopilot follows a road, not markers";
  const int n = static_cast<int>(route->childCount());
  std::vector<Vec3> pts = pilot().points();
  std::vector<bool> rev = pilot().reverseLegs();
  rev.resize(pts.size(), false);
  int cuts = 0;
  for (int a = 0; a + 2 < n; ++a)
    for (int b = a + 2; b < n && b <= a + 4; ++b) {
      float off = 0;
      bool backing = false;
      for (int k = a + 1; k <= b; ++k) backing = backing || rev[k];
      for (int k = a + 1; k < b; ++k) off = std::max(off, offLine(pts[k], pts[a], pts[b]));
      if (backing || off < kOffRoad) continue;
      if (cuts++ > 0) start();
      auto& markers = pilot().route.get()->children();
      for (int k = a + 1; k < b; ++k) {
        float t = static_cast<float>(k - a) / static_cast<float>(b - a);
        Vec3 on = pts[a] + (pts[b] - pts[a]) * t;
        markers[static_cast<size_t>(k)]->transform().setPosition({on.x, pts[k].y, on.z});
      }
      clock = 0;
      Autopilot::setEnabledGlobally(rt, true);
      double t = timeTo(place(level.goal), level.routeTime - margin());
      Vec3 p = vehicle().transform().position();
      std::printf("CUT %d %d from %d to %d: %.1f (route %.1f) stopped at %.0f %.0f\n", level.mode, level.number, a, b,
                  t, level.routeTime, p.x, p.z);
      EXPECT_LT(t, 0) << "cutting from marker " << a << " straight to " << b << " reached the goal in " << t
                      << " s; the route takes " << level.routeTime << " s";
    }
  std::printf("CUTS %d %d: %d\n", level.mode, level.number, cuts);
}

const Level kLevels[] = {
    Level{kCareer, 0, nullptr, "Army Base", 35.0}, Level{kCareer, 1, nullptr, "Towable Gun", 16.6},
    Level{kCareer, 2, "Hand-over Zone", "Army Base/Finish Zone", 29.8},
    Level{kCareer, 3, nullptr, "Finish Zone", 53.0}, Level{kCareer, 4, nullptr, "Cargo Truck/Parking_B", 13.3},
    Level{kCareer, 5, nullptr, "Cargo Truck/Parking_B", 17.3}, Level{kCareer, 6, nullptr, "Loading Bay", 85.4},
    Level{kCareer, 7, nullptr, "Goal Bay", 24.9}, Level{kCareer, 8, nullptr, "Goal Bay", 38.0},
    Level{kCareer, 9, nullptr, "Drop Off", 44.4}, Level{kCareer, 10, nullptr, "Deck Bay", 25.2},
    Level{kCareer, 11, nullptr, "Berth", 48.2},
    Level{kCareer, 12, nullptr, "Parking_B", 39.3}, Level{kCareer, 13, nullptr, "Parking_B", 45.4},
    Level{kCareer, 14, nullptr, "Parking_B", 65.8}, Level{kCareer, 15, nullptr, "Parking_B", 164.1},
    Level{kFreeRide, 1, nullptr, "Parking_B", 34.7}, Level{kFreeRide, 2, nullptr, "Parking_B", 43.9},
    Level{kFreeRide, 3, nullptr, "Parking_B", 48.4}, Level{kFreeRide, 4, nullptr, "Parking_B", 46.9},
    Level{kFreeRide, 5, nullptr, "Parking_B", 48.2}};

// Level 0's autopilot follows its road, not markers: its bends are checked by
// the straight run alone.
std::vector<Level> withMarkers() {
  std::vector<Level> out;
  for (const Level& l : kLevels)
    if (!(l.mode == kCareer && l.number == 0)) out.push_back(l);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, BeelineTest, ::testing::ValuesIn(kLevels));
INSTANTIATE_TEST_SUITE_P(Levels, BendTest, ::testing::ValuesIn(withMarkers()));

}  // namespace
}  // namespace ih::testing
