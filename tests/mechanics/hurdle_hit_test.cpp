// The real truck of "GamePlay" level 0 driven into the level's own hurdles at
// road speed: whatever the timing and the point of impact, the hurdle is
// knocked aside, the truck stays on its wheels and on course, and the hit
// still counts as the level's damage.
#include "level/gameplay_fixture.hpp"
#include "mechanics/game_controller.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih::testing {
namespace {

struct Impact {
  const char* hurdle;  // object under Levels/Level 0
  float kmh;           // truck speed at the hit
  float offset;        // metres the hurdle sits right of the truck's centre line
  float phase;         // metres added to the run-up: moves the hit within a physics step
};

void PrintTo(const Impact& c, std::ostream* os) {
  *os << c.hurdle << " at " << c.kmh << " km/h, " << c.offset << " m right, run-up +" << c.phase << " m";
}

class HurdleHit : public GameplayTest, public ::testing::WithParamInterface<Impact> {};

TEST_P(HurdleHit, TheTruckShrugsItOffAndStaysUprightAndOnCourse) {
  const Impact& c = GetParam();
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  closeBriefing();
  // The road's crash barriers would catch the debris; this run is about the hit.
  for (auto& c : at("Levels/Level 0").children())
    if (c->name().rfind("Crash Barrier", 0) == 0) c->setActive(false);
  SceneObject& hurdle = at(std::string("Levels/Level 0/") + c.hurdle);
  RigidBody& hurdleBody = *hurdle.get<RigidBody>();
  Vec3 start{0, 0.1f, 0};
  Vec3 hurdleAt{c.offset, hurdle.transform().position().y, 30 + c.phase};
  hurdle.transform().setPosition(hurdleAt);
  hurdle.transform().setRotation(Quat::identity());
  placeTruck(start);
  run(0.3);  // settled on its springs
  truck().body()->setVelocity(Vec3::forward() * (c.kmh / 3.6f));
  rt.input().injectKey(Key::Up, true);

  float lowestUp = 1, worstHeading = 0;
  bool passed = false;
  for (double t = 0; t < 4; t += kDt) {
    rt.frame(kDt);
    Transform& tr = at(kTruck).transform();
    lowestUp = std::min(lowestUp, tr.up().y);
    Vec3 f = tr.forward();
    worstHeading = std::max(worstHeading, std::fabs(std::atan2(f.x, f.z)) * kRad2Deg);
    if (tr.position().z > hurdleAt.z + 10) passed = true;
  }
  rt.input().injectKey(Key::Up, false);

  EXPECT_TRUE(passed) << "the truck did not get past the " << c.hurdle;
  EXPECT_GT(lowestUp, std::cos(15 * kDeg2Rad)) << "rolled or pitched more than 15 degrees";
  EXPECT_LT(worstHeading, 15.0f) << "turned off its heading";
  EXPECT_GT(truck().speedKmh(), c.kmh * 0.8f) << "the hurdle held the truck back";
  // Knocked out of the truck's way, not carried along under it.
  Vec3 h = hurdle.transform().position();
  EXPECT_GT(std::fabs(h.x - at(kTruck).transform().position().x), 1.5f);
  EXPECT_GT(hurdleBody.velocity().y, -30.0f);
  // The hit is still the level's damage.
  EXPECT_TRUE(component<GameController>(kTruck).isDamage);
  EXPECT_TRUE(log.contains(std::string("collider name==") + c.hurdle));
}

const Impact kImpacts[] = {
    {"Barrel 0", 60, 0.0f, 0.00f},  {"Barrel 0", 60, 0.0f, 0.13f},  {"Barrel 0", 62, 0.4f, 0.27f},
    {"Barrel 0", 64, -0.4f, 0.05f}, {"Barrel 0", 65, 0.8f, 0.31f},  {"Barrel 0", 66, -0.8f, 0.19f},
    {"Barrel 0", 67, 1.2f, 0.08f},  {"Barrel 0", 68, -1.2f, 0.23f}, {"Barrel 0", 70, 1.5f, 0.11f},
    {"Barrel 0", 70, -1.5f, 0.35f}, {"Barrel 0", 70, 0.2f, 0.17f},  {"Barrier", 60, 0.0f, 0.0f},
    {"Barrier", 65, 1.0f, 0.21f},   {"Barrier", 70, -1.3f, 0.09f},
};

std::string impactName(const ::testing::TestParamInfo<Impact>& info) {
  std::string name = info.param.hurdle;
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Timings, HurdleHit, ::testing::ValuesIn(kImpacts), impactName);

}  // namespace
}  // namespace ih::testing
