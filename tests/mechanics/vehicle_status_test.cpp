// The Career vehicle status on the real truck of "GamePlay" level 0: the
// tagged zones and obstacles of the level, the per-frame fuel checks, and
// the object that fails the level on any collision.
#include "level/gameplay_fixture.hpp"
#include "mechanics/game_controller.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/animator.hpp"
#include "platform/vehicle/chase_camera.hpp"

namespace ih::testing {
namespace {

constexpr const char* kLevel = "Levels/Level 0/";

class VehicleStatusTest : public GameplayTest {
 protected:
  // Career level 0 running; the countdown held so time changes are exact,
  // and the tank kept still so fuel changes are exact.
  void play(int mode = kCareer) {
    firstRunKeys(mode, 0);
    load("GamePlay");
    closeBriefing();
    truck().usesFuel = false;
    gm().isPause = true;
  }
  void driveInto(const std::string& zone) { placeTruck(positionOf(kLevel + zone) + Vec3{0, 0.3f, 0}); }
  void driveAway() { placeTruck({-60, 0.3f, 0}); }
  GameController& status() { return component<GameController>(kTruck); }
};

TEST_F(VehicleStatusTest, StartReadsTheSavedValuesLessOneAndFullHealth) {
  firstRunKeys(kCareer, 0);
  setInt(keys::LevelNumber, 0);
  setInt(keys::LevelNumberFree, 0);
  load("GamePlay");
  EXPECT_EQ(status().CurrentLevel, -1);
  EXPECT_EQ(status().CurrentLevelFree, -1);
  EXPECT_EQ(status().CurrentMode, kCareer);
  EXPECT_EQ(status().currentHealth, status().maxHealth);
  EXPECT_TRUE(log.contains("Level -1"));
}

TEST_F(VehicleStatusTest, ALowFuelZoneLeavesExactlyEightAndTheWarningShowsNextFrame) {
  play();
  truck().fuel = 50;
  frames(1);
  ASSERT_FALSE(active("Canvas/LowFuel"));
  driveInto("Fuel Leak");
  ASSERT_TRUE(runUntil([&] { return truck().fuel != 50; }, 0.2));
  EXPECT_FLOAT_EQ(truck().fuel, 8);
  frames(1);
  EXPECT_TRUE(active("Canvas/LowFuel"));
  run(1);
  EXPECT_TRUE(active("Canvas/LowFuel"));
  truck().fuel = 8.01f;
  frames(1);
  EXPECT_FALSE(active("Canvas/LowFuel"));
}

TEST_F(VehicleStatusTest, ACheckpointAddsTwentySecondsAndTenFuelAndShowsTheBonusForOnePointFive) {
  play();
  truck().fuel = 5;
  gm().gameTime = 60;
  frames(1);
  ASSERT_TRUE(active("Canvas/LowFuel"));
  driveInto("Checkpoint 1");
  ASSERT_TRUE(runUntil([&] { return gm().gameTime != 60; }, 0.2));
  EXPECT_FLOAT_EQ(gm().gameTime, 80);
  EXPECT_FLOAT_EQ(truck().fuel, 15);
  EXPECT_TRUE(active("Canvas/Bonus"));
  frames(1);
  EXPECT_FALSE(active("Canvas/LowFuel"));
  run(1.4);
  EXPECT_TRUE(active("Canvas/Bonus"));
  run(0.15);
  EXPECT_FALSE(active("Canvas/Bonus"));
}

TEST_F(VehicleStatusTest, TwoCheckpointsWithinOnePointFiveSecondsBothCount) {
  play();
  truck().fuel = 30;
  gm().gameTime = 40;
  driveInto("Checkpoint 1");
  run(0.5);
  driveInto("Checkpoint 2");
  run(0.1);
  EXPECT_FLOAT_EQ(gm().gameTime, 80);
  EXPECT_FLOAT_EQ(truck().fuel, 50);
  // The first copy hides the notice at 1.5 s while the second still runs.
  run(1.0);
  EXPECT_FALSE(active("Canvas/Bonus"));
}

// Each Career level's checkpoints, in driving order.
struct CheckpointRun {
  int level;
  std::vector<std::string> gates;  // under "Levels/Level N/"
};

class CheckpointsPayOnce : public VehicleStatusTest, public ::testing::WithParamInterface<CheckpointRun> {};

// One gate shows at a time and goes once passed: backing through a passed
// gate again must not pay its time and fuel a second time.
TEST_P(CheckpointsPayOnce, OneShowsAtATimeAndAPassedOneGivesNothingMore) {
  const CheckpointRun& c = GetParam();
  const std::string level = "Levels/Level " + std::to_string(c.level) + "/";
  firstRunKeys(kCareer, c.level);
  setInt(keys::LevelCompleted, 16);
  load("GamePlay");
  closeBriefing();
  VehicleController& v = component<VehicleController>(level + "Player Truck");
  v.usesFuel = false;
  gm().isPause = true;
  auto onlyShown = [&](size_t shown) {
    for (size_t k = 0; k < c.gates.size(); ++k)
      EXPECT_EQ(active(level + c.gates[k]), k == shown) << c.gates[k] << " with " << shown << " passed";
  };
  for (size_t i = 0; i < c.gates.size(); ++i) {
    SCOPED_TRACE(c.gates[i]);
    onlyShown(i);
    const Vec3 gate = positionOf(level + c.gates[i]) + Vec3{0, 0.3f, 0};
    gm().gameTime = 40;
    v.fuel = 30;
    v.placeAt(gate, Quat::identity());
    run(0.1);
    EXPECT_FLOAT_EQ(gm().gameTime, 60);
    EXPECT_FLOAT_EQ(v.fuel, 40);
    // Out above the gate and back through it.
    v.placeAt(gate + Vec3{0, 40, 0}, Quat::identity());
    run(0.1);
    v.placeAt(gate, Quat::identity());
    run(0.1);
    EXPECT_FLOAT_EQ(gm().gameTime, 60);
    EXPECT_FLOAT_EQ(v.fuel, 40);
  }
  onlyShown(c.gates.size());
}

INSTANTIATE_TEST_SUITE_P(Career, CheckpointsPayOnce,
                         ::testing::Values(CheckpointRun{0, {"Checkpoint 1", "Checkpoint 2"}},
                                           CheckpointRun{15,
                                                         {"Checkpoints/Checkpoint 0", "Checkpoints/Checkpoint 1",
                                                          "Checkpoints/Checkpoint 2", "Checkpoints/Checkpoint 3"}}),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

struct CapCase {
  const char* name;
  int mode;
  float before;
  bool checkpoint;
  float after;  // the frame after
};

class CountdownCap : public VehicleStatusTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(CountdownCap, FreeRideSetsSixtyFiveOrMoreBackToThirtyFive) {
  const CapCase& c = GetParam();
  // "GamePlay" in Free ride mode activates level 0 through the Free ride number.
  play(c.mode);
  EXPECT_EQ(status().CurrentMode, c.mode);
  gm().gameTime = c.before;
  if (c.checkpoint) {
    driveInto("Checkpoint 1");
    ASSERT_TRUE(runUntil([&] { return gm().gameTime != c.before; }, 0.2));
  }
  frames(1);
  EXPECT_FLOAT_EQ(gm().gameTime, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, CountdownCap,
                         ::testing::Values(CapCase{"FreeCheckpointOverTheCap", kFreeRide, 50, true, 35},
                                           CapCase{"FreeBelowTheCap", kFreeRide, 60, false, 60},
                                           CapCase{"FreeAtTheCap", kFreeRide, 65, false, 35},
                                           CapCase{"CareerNeverCapped", kCareer, 50, true, 70},
                                           CapCase{"CareerHigh", kCareer, 150, false, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleStatusTest, FreeRideModeCapsTheLevelLimitOnTheFirstFrame) {
  firstRunKeys(kFreeRide, 0);
  load("GamePlay");
  frames(1);
  EXPECT_FLOAT_EQ(gm().gameTime, 35);
}

TEST_F(VehicleStatusTest, AFuelStationRefuelsAndPutsTheTruckOnTheMarkerBehindAFade) {
  play();
  truck().fuel = 20;
  Image& fade = component<Image>("Canvas/Fade");
  fade.setEnabled(false);
  driveInto("Fuel Station");
  run(0.9);
  EXPECT_FALSE(fade.enabled());
  run(0.2);
  EXPECT_TRUE(fade.enabled());
  EXPECT_LT(fade.alpha(), 0.1f);
  run(1.0);
  EXPECT_GT(fade.alpha(), 0.2f);  // fading in over 3 s
  EXPECT_FLOAT_EQ(truck().fuel, 20);
  run(1.0);
  EXPECT_FLOAT_EQ(truck().fuel, 80);
  EXPECT_TRUE(active("Canvas/FuelFill"));
  EXPECT_LT(distance(truck().transform().position(), positionOf("Levels/Level 0/Start Marker")), 0.3f);
  EXPECT_TRUE(log.contains("player position change"));
  EXPECT_TRUE(log.contains("level 0"));
  run(1.1);
  EXPECT_FALSE(active("Canvas/FuelFill"));
  EXPECT_TRUE(fade.enabled());
  run(2.0);
  EXPECT_FALSE(fade.enabled());
}

// The refuel puts the truck back on the start marker under the fade: the
// view must be behind it again in that frame, not fly there across the level
// (through the station's roof) while the screen clears.
TEST_F(VehicleStatusTest, AfterTheRefuelTheCameraIsBehindTheTruckOnTheMarkerAtOnce) {
  play();
  const Transform& cam = at(std::string(kLevel) + "Main Camera").transform();
  const Vec3 marker = positionOf(std::string(kLevel) + "Start Marker");
  const Vec3 station = positionOf(std::string(kLevel) + "Fuel Station");
  ASSERT_GT(distance(station, marker), 60.0f) << "too near to tell";
  driveInto("Fuel Station");
  run(2.8);
  ASSERT_FALSE(active("Canvas/FuelFill"));
  ASSERT_LT(distance(cam.position(), station), 20.0f) << "the camera has come to the station";
  ASSERT_TRUE(runUntil([&] { return active("Canvas/FuelFill"); }, 0.5));
  frames(1);
  EXPECT_LT(distance(truck().transform().position(), marker), 0.5f);
  EXPECT_LT(distance(cam.position(), truck().transform().position()), 20.0f);
}

// Where the start marker stands just past the fuel station, the refuel puts
// the truck down with the station behind it: the chase camera must look at
// it from under the roof's edge, never from inside the roof or over it.
class RefuelView : public VehicleStatusTest, public ::testing::WithParamInterface<int> {};

// Whether the segment from `a` to `b` passes through the box of `size`
// centred on `box`.
bool throughBox(const Transform& box, Vec3 size, Vec3 a, Vec3 b) {
  const Quat inv = box.rotation().inverse();
  const Vec3 p = inv * (a - box.position()), q = inv * (b - box.position());
  float t0 = 0, t1 = 1;
  const float from[3] = {p.x, p.y, p.z}, to[3] = {q.x, q.y, q.z}, half[3] = {size.x / 2, size.y / 2, size.z / 2};
  for (int i = 0; i < 3; ++i) {
    const float d = to[i] - from[i];
    if (std::fabs(d) < 1e-6f) {
      if (std::fabs(from[i]) > half[i]) return false;
      continue;
    }
    float ta = (-half[i] - from[i]) / d, tb = (half[i] - from[i]) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

TEST_P(RefuelView, TheCameraSeesTheTruckPastTheStationNotTheRoof) {
  const int level = GetParam();
  const std::string at = "Levels/Level " + std::to_string(level) + "/";
  firstRunKeys(kCareer, level);
  setInt(keys::LevelCompleted, 16);
  load("GamePlay");
  closeBriefing();
  run(4.5);  // level 6 opens on its start camera for 4 s
  gm().isPause = true;
  VehicleController* v = VehicleController::activePlayerVehicle();
  ASSERT_TRUE(v);
  v->usesFuel = false;
  const Transform& roof = this->at(at + "Fuel Station/Roof").transform();
  v->placeAt(positionOf(at + "Fuel Station") + Vec3{0, 0.3f, 0}, roof.rotation());
  ASSERT_TRUE(runUntil([&] { return active("Canvas/FuelFill"); }, 3.5));
  ChaseCamera* cam = rt.findFirst<ChaseCamera>();
  ASSERT_TRUE(cam);
  int blocked = 0;
  for (int i = 0; i < 90; ++i) {
    frames(1);
    const Vec3 eye = cam->transform().position();
    const Vec3 look = v->transform().position() + Vec3::up() * cam->lookHeight;
    if (throughBox(roof, {9, 0.4f, 7}, eye, look)) ++blocked;
  }
  EXPECT_EQ(blocked, 0) << "frames the roof stood between the camera and the truck";
}

INSTANTIATE_TEST_SUITE_P(MarkerPastTheStation, RefuelView, ::testing::Values(3, 6, 14, 15),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

// The refuel's fade darkens the driving view and its HUD; a panel that comes
// up while it runs (the pause panel, or the outcome when the clock runs out
// at the pump, which freezes the fade where it stands) is drawn over it.
TEST_F(VehicleStatusTest, TheRefuelFadeDimsTheDrivingViewNotAPanelOverIt) {
  play();
  driveInto("Fuel Station");
  run(2.0);
  ASSERT_TRUE(component<Image>("Canvas/Fade").enabled());
  auto drawnAt = [&](const std::string& path) {
    services->ui().layout();
    const auto& nodes = services->ui().lastLayout().nodes;
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].object == &at(path)) return static_cast<int>(i);
    return -1;
  };
  EXPECT_GT(drawnAt("Canvas/Fade"), drawnAt("Canvas/GameUI"));
  for (const char* panel : {"Canvas/PausePanel", "Canvas/SettingPanel", "Canvas/ObjectiveComplete",
                            "Canvas/ObjectiveFailed", "Canvas/GameCompleted", "Canvas/TimeOver"}) {
    at(panel).setActive(true);
    frames(1);
    const int fade = drawnAt("Canvas/Fade"), over = drawnAt(panel);
    ASSERT_GE(fade, 0);
    EXPECT_LT(fade, over) << panel;
    at(panel).setActive(false);
  }
}

TEST_F(VehicleStatusTest, OnlyTheFirstHurdleHitReportsDamage) {
  play();
  // Down on top of the first barrel: a collision begins at once.
  placeTruck(positionOf("Levels/Level 0/Barrel 0") + Vec3{0, 0.5f, 2.5f});
  ASSERT_TRUE(runUntil([&] { return log.contains("collider name==Barrel 0"); }, 1));
  EXPECT_TRUE(status().isDamage);
  EXPECT_EQ(sound("Collision").playCount(), 1);
  run(1.6);
  EXPECT_EQ(sound("Damage").playCount(), 1);
  // Let the manager's own latch go: only the vehicle status' latch keeps the next hit quiet.
  gm().IsDamage = false;
  driveAway();
  run(0.3);
  placeTruck(positionOf("Levels/Level 0/Barrel 6") + Vec3{0, 0.5f, 2.5f});
  ASSERT_TRUE(runUntil([&] { return log.contains("collider name==Barrel 6"); }, 1));
  run(2);
  EXPECT_EQ(sound("Collision").playCount(), 1);
  EXPECT_EQ(sound("Damage").playCount(), 1);
}

TEST_F(VehicleStatusTest, TheReportedHurdleHitLowersTheHudHealthOnceAndShowsTheDialog) {
  play();
  Slider& bar = component<Slider>("Canvas/GameUI/Health");
  EXPECT_FLOAT_EQ(bar.maxValue, 100);
  EXPECT_FLOAT_EQ(bar.value(), 100);
  EXPECT_FALSE(active("Canvas/Health Dialog"));
  placeTruck(positionOf("Levels/Level 0/Barrel 0") + Vec3{0, 0.5f, 2.5f});
  ASSERT_TRUE(runUntil([&] { return log.contains("collider name==Barrel 0"); }, 1));
  EXPECT_EQ(status().currentHealth, 100 - status().hurdleDamage);
  EXPECT_FLOAT_EQ(bar.value(), static_cast<float>(status().currentHealth));
  EXPECT_TRUE(active("Canvas/Health Dialog"));
  status().closeDialog();
  EXPECT_FALSE(active("Canvas/Health Dialog"));
  // A later hurdle is not reported, so the health stays where it is.
  driveAway();
  run(0.3);
  placeTruck(positionOf("Levels/Level 0/Barrel 6") + Vec3{0, 0.5f, 2.5f});
  ASSERT_TRUE(runUntil([&] { return log.contains("collider name==Barrel 6"); }, 1));
  EXPECT_FLOAT_EQ(bar.value(), 100.0f - status().hurdleDamage);
  EXPECT_FALSE(active("Canvas/Health Dialog"));
}

TEST_F(VehicleStatusTest, HealthNeverGoesBelowZero) {
  play();
  status().currentHealth = 10;
  placeTruck(positionOf("Levels/Level 0/Barrel 0") + Vec3{0, 0.5f, 2.5f});
  ASSERT_TRUE(runUntil([&] { return log.contains("collider name==Barrel 0"); }, 1));
  EXPECT_EQ(status().currentHealth, 0);
  EXPECT_FLOAT_EQ(component<Slider>("Canvas/GameUI/Health").value(), 0);
}

TEST_F(VehicleStatusTest, AGateOpensOnEntryAndClosesOnExit) {
  play();
  Animator& gate = component<Animator>("Levels/Level 0/Gate");
  driveInto("Gate");
  frames(3);
  EXPECT_TRUE(gate.getBool("Open"));
  EXPECT_FALSE(gate.getBool("Close"));
  driveAway();
  frames(3);
  EXPECT_FALSE(gate.getBool("Open"));
  EXPECT_TRUE(gate.getBool("Close"));
}

TEST_F(VehicleStatusTest, LeavingTheFinishResetsParkingAndTheFirstEntryDecidesTheLevel) {
  play();
  gm().isPause = false;
  gm().ParkingTime = 1.5f;
  at("Canvas/Parking Timer").setActive(true);
  driveInto("Army Base/Finish Zone");
  frames(3);
  driveAway();
  frames(3);
  EXPECT_FLOAT_EQ(gm().ParkingTime, 4);
  EXPECT_FALSE(active("Canvas/Parking Timer"));
  driveInto("Army Base/Finish Zone");
  run(1.5);
  EXPECT_TRUE(active("Canvas/ObjectiveComplete"));
  rt.time().timeScale = 1;
  run(1.5);
  // Each entry reports the finish; the level manager takes the first.
  EXPECT_EQ(log.count("Mission Completed Manager"), 1);
  EXPECT_EQ(getInt(keys::LevelCompleted), 2);
}

TEST_F(VehicleStatusTest, LavaFailsTheLevelAndUnknownTagsDoNothing) {
  play();
  gm().isPause = false;
  addZone(rt, "Water", {-60, 0, 40});
  addZone(rt, "lava", {-60, 0, 60});
  addZone(rt, "Lava", {-60, 0, 80});
  frames(1);
  float fuel = truck().fuel;
  placeTruck({-60, 0.3f, 40});
  run(0.5);
  placeTruck({-60, 0.3f, 60});  // tags are case-sensitive
  run(2.5);
  EXPECT_TRUE(active("Canvas/GameUI"));
  EXPECT_FALSE(active("Canvas/ObjectiveFailed"));
  EXPECT_FLOAT_EQ(truck().fuel, fuel);
  placeTruck({-60, 0.3f, 80});
  frames(3);
  EXPECT_FALSE(active("Canvas/GameUI"));
  run(2.1);
  EXPECT_TRUE(active("Canvas/ObjectiveFailed"));
}

// A scene without a level manager: the outcome zones have no one to ask and
// are passed over; the gates still move.
TEST_F(VehicleStatusTest, WithoutALevelManagerOutcomeZonesDoNothingAndGatesStillMove) {
  play();
  rt.destroy(gm());
  frames(1);
  ASSERT_FALSE(gameManager::instance);
  addZone(rt, "Lava", {-60, 0, 80});
  addZone(rt, "Finish", {-60, 0, 100});
  frames(1);
  placeTruck({-60, 0.3f, 80});
  frames(3);
  placeTruck({-60, 0.3f, 100});
  frames(3);
  driveAway();
  frames(3);
  Animator& gate = component<Animator>("Levels/Level 0/Gate");
  driveInto("Gate");
  frames(3);
  EXPECT_TRUE(gate.getBool("Open"));
  run(2.5);
  EXPECT_FALSE(active("Canvas/ObjectiveFailed"));
  EXPECT_FALSE(active("Canvas/ObjectiveComplete"));
}

struct EmptyTankCase {
  const char* name;
  float fuel;
  bool runsDry;
};

class EmptyTank : public VehicleStatusTest, public ::testing::WithParamInterface<EmptyTankCase> {};

TEST_P(EmptyTank, TheOutOfFuelSequenceStartsAtOnePointOrLess) {
  const EmptyTankCase& c = GetParam();
  play();
  gm().isPause = false;
  truck().fuel = c.fuel;
  frames(1);
  EXPECT_EQ(active("Canvas/OutOfFuel"), c.runsDry);
  run(3.5);
  EXPECT_EQ(active("Canvas/ObjectiveFailed"), c.runsDry);
}

INSTANTIATE_TEST_SUITE_P(Levels, EmptyTank,
                         ::testing::Values(EmptyTankCase{"Empty", 0, true}, EmptyTankCase{"Tenth", 0.1f, true},
                                           EmptyTankCase{"Half", 0.05f, true},
                                           EmptyTankCase{"JustAbove", 0.11f, false},
                                           EmptyTankCase{"Low", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleStatusTest, TheTankRunningDryFailsTheLevelOnceAndNeverAgain) {
  play();
  gm().isPause = false;
  truck().usesFuel = true;
  truck().fuel = 0.3f;
  truck().fuelPerSecond = 1;  // idling drains it in a fraction of a second
  int shows = 0;
  bool was = false;
  for (int i = 0; i < 60 * 6; ++i) {
    rt.frame(kDt);
    bool now = active("Canvas/OutOfFuel");
    if (now && !was) ++shows;
    was = now;
    if (i == 60 * 2) {  // refilled and run dry again while the first copy runs
      truck().fuel = 50;
      frames(1);
      truck().fuel = 0;
    }
  }
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(active("Canvas/ObjectiveFailed"));
  EXPECT_EQ(rt.time().timeScale, 0.0);
  int failures = 0;
  for (const std::string& e : analytics->events())
    if (e.rfind("level_failed_", 0) == 0) ++failures;
  EXPECT_EQ(failures, 1);
  // Even with time running again the empty tank starts nothing more.
  rt.time().timeScale = 1;
  run(3);
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(active("Canvas/OutOfFuel"));
}

TEST_F(VehicleStatusTest, ALevelFailedTriggerFailsTheLevelWhenAnyBodyHitsIt) {
  play();
  gm().isPause = false;
  SceneObject& floor = rt.create("Trap", &at("Levels/Level 0"));
  floor.setActive(false);
  floor.transform().setPosition({-80, 1, -40});
  floor.add<BoxCollider>().size = {6, 1, 6};
  floor.add<levelFailedTrigger>();
  floor.setActive(true);
  frames(1);
  SceneObject& crate = rt.create("Crate", &at("Levels/Level 0"));
  crate.setActive(false);
  crate.transform().setPosition({-80, 3, -40});
  crate.add<BoxCollider>().size = {1, 1, 1};
  crate.add<RigidBody>().mass = 20;
  crate.setActive(true);
  ASSERT_TRUE(runUntil([&] { return !active("Canvas/GameUI"); }, 2));
  run(2.1);
  EXPECT_TRUE(active("Canvas/ObjectiveFailed"));
}

TEST_F(VehicleStatusTest, ALevelFailedTriggerWithoutAGameManagerObjectDoesNothing) {
  play();
  gm().isPause = false;
  at("Game Manager").setName("Manager");
  SceneObject& floor = rt.create("Trap", &at("Levels/Level 0"));
  floor.setActive(false);
  floor.transform().setPosition({-80, 1, -40});
  floor.add<BoxCollider>().size = {6, 1, 6};
  levelFailedTrigger& trap = floor.add<levelFailedTrigger>();
  floor.setActive(true);
  frames(1);
  EXPECT_FALSE(trap.manager);
  placeTruck({-80, 2.5f, -40});
  run(3);
  EXPECT_TRUE(active("Canvas/GameUI"));
  EXPECT_FALSE(active("Canvas/ObjectiveFailed"));
}

TEST_F(VehicleStatusTest, HealthBarSetsItsSlider) {
  play();
  SceneObject& o = rt.create("Health", &at("Canvas"));
  Slider& slider = o.add<Slider>();
  HealthBar& bar = o.add<HealthBar>();
  bar.slider = &slider;
  bar.setMaxHealth(120);
  EXPECT_FLOAT_EQ(slider.maxValue, 120);
  EXPECT_FLOAT_EQ(slider.value(), 120);
  bar.setHealth(45);
  EXPECT_FLOAT_EQ(slider.value(), 45);
}

}  // namespace
}  // namespace ih::testing
