// Checkpoint runs on the real "GamePlayFreeRide" level 0: the Free ride
// chain, the guided chain with its arrow, the Free ride vehicle status, and
// the parking arrow.
#include "level/gameplay_fixture.hpp"
#include "mechanics/checkpoints.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/animator.hpp"

namespace ih::testing {
namespace {

// Path of the Free ride chain, whose checkpoints are looked up by name below it. The guided chain
// is found by its component type instead, so its place in the scene does not matter.
constexpr const char* kChain = "Levels/Level 0/Checkpoints";

// Both chains run side by side over the same five checkpoints, and the helpers read each one
// separately so a test can tell which of them moved.
class CheckpointTest : public GameplayTest {
 protected:
  void play() {
    firstRunKeys(kFreeRide, 0);
    load("GamePlayFreeRide");
    closeBriefing();
    gm().isPause = true;  // the countdown held so time changes are exact
  }
  std::string checkpoint(int i) { return std::string(kChain) + "/Checkpoint " + std::to_string(i); }
  // The guided chain's trigger for checkpoint i, wherever the scene keeps it.
  Checkpoint& guideAt(int i) { return *guided().CheckpointsList.at(i); }
  bool guideShown(int i) { return guideAt(i).object().activeInHierarchy(); }
  std::vector<bool> shown() {
    std::vector<bool> s;
    for (int i = 0; i < 5; ++i) s.push_back(active(checkpoint(i)));
    return s;
  }
  std::vector<bool> guidesShown() {
    std::vector<bool> s;
    for (int i = 0; i < 5; ++i) s.push_back(guideShown(i));
    return s;
  }
  // The expected pattern with just checkpoint i shown. An index outside 0 to 4 gives all false, so
  // only(5) after the last checkpoint and only(-1) both mean that none is shown.
  static std::vector<bool> only(int i) {
    std::vector<bool> s(5, false);
    if (i >= 0 && i < 5) s[i] = true;
    return s;
  }
  // Sets the truck down inside the checkpoint, gives physics three frames to report the entry,
  // then moves it well away so that the next call is a fresh entry.
  void driveThrough(int i) {
    placeTruck(positionOf(checkpoint(i)) + Vec3{0, 0.3f, 0});
    frames(3);
    placeTruck({-60, 0.3f, -20});
    frames(2);
  }
  CheckpointManager& manager() { return component<CheckpointManager>(kChain); }
  CheckpointController& guided() {
    auto* c = rt.findFirst<CheckpointController>(true);
    if (!c) throw std::runtime_error("no guided chain");
    return *c;
  }
};

// Loads the scene without play(), so the state is checked as the level starts, with the briefing
// not yet closed.
TEST_F(CheckpointTest, OnlyTheFirstIsShownAtStartAndTheStartLineCountsThem) {
  firstRunKeys(kFreeRide, 0);
  load("GamePlayFreeRide");
  EXPECT_EQ(shown(), only(0));
  EXPECT_EQ(guidesShown(), only(0));
  EXPECT_EQ(log.count("total checkpoints 5current 0"), 1);
  EXPECT_EQ(manager().currentCheckpoint, 0);
  EXPECT_EQ(guided().CheckpointId, 0);
}

TEST_F(CheckpointTest, DrivingThroughShowsTheNextOneAtATimeThenNone) {
  play();
  for (int i = 0; i < 5; ++i) {
    // Emptied on each pass so that the counts below belong to this checkpoint alone.
    log.clear();
    driveThrough(i);
    EXPECT_EQ(shown(), only(i + 1)) << i;
    EXPECT_EQ(guidesShown(), only(i + 1)) << i;
    EXPECT_EQ(manager().currentCheckpoint, i + 1);
    EXPECT_EQ(guided().CheckpointId, i + 1);
    EXPECT_EQ(log.count("Triggered"), 1) << i;
    EXPECT_GE(log.count("Activate"), 1) << i;
  }
  // The guided chain has run out: the arrow goes.
  EXPECT_FALSE(active("Levels/Level 0/Player Truck/Arrow"));
  // A call past the end still raises the counter, from 5 to 6, but must show nothing.
  manager().NextCheckpoint();
  EXPECT_EQ(manager().currentCheckpoint, 6);
  EXPECT_EQ(shown(), only(-1));
}

TEST_F(CheckpointTest, ALooseBodyAdvancesTheGuidedChainButNotTheFreeRideChain) {
  play();
  float time = gm().gameTime;
  SceneObject& crate = rt.create("Crate", &at("Levels/Level 0"));
  // Kept inactive until its position, collider and mass are set, so that it enters the simulation
  // complete and above the checkpoint, not at a default place.
  crate.setActive(false);
  crate.transform().setPosition(positionOf(checkpoint(0)) + Vec3{0, 2, 0});
  crate.add<BoxCollider>().size = {1, 1, 1};
  crate.add<RigidBody>().mass = 10;
  crate.setActive(true);
  ASSERT_TRUE(runUntil([&] { return log.contains("Activate"); }, 1));
  // One more frame, so that a late reaction of the Free ride chain would be seen by the checks
  // that nothing happened.
  frames(1);
  EXPECT_EQ(manager().currentCheckpoint, 0);
  EXPECT_FALSE(log.contains("Triggered"));
  EXPECT_EQ(guided().CheckpointId, 1);
  EXPECT_FLOAT_EQ(gm().gameTime, time);  // no vehicle status on a crate
}

// Calls the trigger handler directly, without physics, which fixes the exact order and number of
// entries.
TEST_F(CheckpointTest, TheGuidedChainIgnoresASecondEntryAndOldCheckpoints) {
  play();
  Checkpoint& first = guideAt(0);
  Collider& body = *truck().object().getInChildren<Collider>(true);
  // Two colliders of one vehicle entering together.
  first.onTriggerEnter(body);
  first.onTriggerEnter(body);
  EXPECT_EQ(guided().CheckpointId, 1);
  EXPECT_EQ(guided().CurrentCheckpoint.get(), &guideAt(1));
  EXPECT_EQ(component<LookAtTargetController>("Levels/Level 0/Player Truck/Arrow").Target.get(), &guideAt(1).object());
  // The old one is no longer listened to.
  first.onTriggerEnter(body);
  EXPECT_EQ(guided().CheckpointId, 1);
  guideAt(1).onTriggerEnter(body);
  EXPECT_EQ(guided().CheckpointId, 2);
}

// After five entries CheckpointId is 5, one past the last index, while CurrentCheckpoint still
// refers to checkpoint 4. Code that indexes the list by CheckpointId has to allow for this.
TEST_F(CheckpointTest, AfterTheLastGuidedCheckpointEnteringTheFirstChangesNothing) {
  play();
  for (int i = 0; i < 5; ++i) guideAt(i).onTriggerEnter(*truck().object().getInChildren<Collider>(true));
  ASSERT_EQ(guided().CheckpointId, 5);
  EXPECT_FALSE(active("Levels/Level 0/Player Truck/Arrow"));
  EXPECT_FALSE(guideShown(4));
  EXPECT_EQ(guided().CurrentCheckpoint.get(), &guideAt(4));
  guideAt(0).onTriggerEnter(*truck().object().getInChildren<Collider>(true));
  guideAt(4).onTriggerEnter(*truck().object().getInChildren<Collider>(true));
  EXPECT_EQ(guided().CheckpointId, 5);
}

// Remaining time before and after one checkpoint entry. The bonus is 15 s: 20 becomes 35 and 90
// becomes 105. From 100 the sum is 115, over 110, and the time drops to 60 instead of stopping at
// 110.
struct FreeBonusCase {
  const char* name;
  float before;
  float after;  // once the entry's frame has run its per-frame steps
};

class FreeBonus : public CheckpointTest, public ::testing::WithParamInterface<FreeBonusCase> {};

TEST_P(FreeBonus, FifteenSecondsAndTheCapOfOneHundredTen) {
  const FreeBonusCase& c = GetParam();
  play();
  float fuel = truck().fuel;
  // With consumption off, a change in fuel could only come from the bonus itself.
  truck().usesFuel = false;
  gm().gameTime = c.before;
  placeTruck(positionOf(checkpoint(0)) + Vec3{0, 0.3f, 0});
  // The trigger runs in the physics step, the cap in the same frame's per-frame step.
  ASSERT_TRUE(runUntil([&] { return gm().gameTime != c.before; }, 0.2));
  EXPECT_FLOAT_EQ(gm().gameTime, c.after);
  EXPECT_TRUE(active("Canvas/Bonus Free"));
  EXPECT_FALSE(active("Canvas/Bonus"));
  // The truck still stands in the checkpoint: staying there must not add the bonus again.
  frames(1);
  EXPECT_FLOAT_EQ(gm().gameTime, c.after);
  EXPECT_FLOAT_EQ(truck().fuel, fuel);  // no fuel in Free ride
  // The two waits bracket the notice's life: still up after about 0.85 s, gone after about 1 s.
  run(0.85);
  EXPECT_TRUE(active("Canvas/Bonus Free"));
  run(0.15);
  EXPECT_FALSE(active("Canvas/Bonus Free"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FreeBonus,
                         ::testing::Values(FreeBonusCase{"OverTheCap", 100, 60},
                                           FreeBonusCase{"UnderTheCap", 90, 105},
                                           FreeBonusCase{"Low", 20, 35}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckpointTest, TheFreeRideStatusReachesTheFinish) {
  play();
  gm().isPause = false;
  placeTruck(positionOf("Levels/Level 0/Parking_B") + Vec3{0, 0.3f, 0});
  run(1.2);
  EXPECT_TRUE(active("Canvas/ObjectiveComplete"));
  EXPECT_EQ(getInt(keys::LevelCompletedFree), 2);
}

TEST_F(CheckpointTest, TheFreeRideStatusOpensGatesButNeitherDrainsFuelNorReactsToFuelZones) {
  play();
  // Consumption is off here too, so the 50 would change only through the lowfuel zone.
  truck().usesFuel = false;
  truck().fuel = 50;
  Animator& gate = addZone(rt, "Gate", {-60, 0, 40}).add<Animator>();
  addZone(rt, "lowfuel", {-60, 0, 60});
  frames(1);
  placeTruck({-60, 0.3f, 40});
  frames(3);
  EXPECT_TRUE(gate.getBool("Open"));
  EXPECT_FALSE(gate.getBool("Close"));
  // One move both leaves the gate, which swaps Open for Close, and enters the fuel zone.
  placeTruck({-60, 0.3f, 60});
  frames(3);
  EXPECT_FALSE(gate.getBool("Open"));
  EXPECT_TRUE(gate.getBool("Close"));
  EXPECT_FLOAT_EQ(truck().fuel, 50);
}

TEST_F(CheckpointTest, TheFreeRideStatusFailsOnLava) {
  play();
  gm().isPause = false;
  addZone(rt, "Lava", {-60, 0, 40});
  frames(1);
  placeTruck({-60, 0.3f, 40});
  run(2.2);
  EXPECT_TRUE(active("Canvas/ObjectiveFailed"));
}

// Two flags are involved, the game manager's IsDamage and the vehicle's own isDamage. Clearing the
// first before the second hit shows that the vehicle's flag alone keeps the sound at one play.
TEST_F(CheckpointTest, OnlyTheFirstHurdleHitOfTheFreeRideTruckReportsDamage) {
  play();
  placeTruck(positionOf("Levels/Level 0/Barrel 0") + Vec3{0, 0.5f, 2.5f});
  ASSERT_TRUE(runUntil([&] { return log.contains("collider name==Barrel 0"); }, 1));
  EXPECT_EQ(sound("Collision").playCount(), 1);
  EXPECT_TRUE(component<GameControllerFree>(kTruck).isDamage);
  run(1.6);
  gm().IsDamage = false;  // only the vehicle status' own latch is left
  placeTruck(positionOf("Levels/Level 0/Barrel 5") + Vec3{0, 0.5f, 2.5f});
  ASSERT_TRUE(runUntil([&] { return log.contains("collider name==Barrel 5"); }, 1));
  run(2);
  EXPECT_EQ(sound("Collision").playCount(), 1);
}

// The arrow starts facing +z with its target along +x, 90 degrees off. Each frame removes 6 * kDt
// of what remains: with a frame of 1/60 s, 90 would become 81. The steps shrink with the angle, so
// two seconds leave far less than the 0.1 degrees allowed.
TEST_F(CheckpointTest, TheArrowClosesSixTimesTheFrameTimeOfTheRemainingAngle) {
  play();
  SceneObject& target = rt.create("Target");
  target.transform().setPosition({100, 0, 0});
  SceneObject& arrowObj = rt.create("Test Arrow");
  arrowObj.transform().setPosition({0, 0, 0});
  arrowObj.transform().setRotation(Quat::identity());
  LookAtTargetController& arrow = arrowObj.add<LookAtTargetController>();
  arrow.Target = &target;
  Quat look = Quat::lookRotation({1, 0, 0});
  float before = angleBetween(arrowObj.transform().rotation(), look);
  ASSERT_NEAR(before, 90, 0.01);
  frames(1);
  float after = angleBetween(arrowObj.transform().rotation(), look);
  EXPECT_NEAR(after, before * (1 - 6 * kDt), 0.05);
  run(2);
  EXPECT_LT(angleBetween(arrowObj.transform().rotation(), look), 0.1f);

  // Without smoothing a single frame must cover the whole turn.
  arrow.smooth = false;
  target.transform().setPosition({0, 0, -50});
  frames(1);
  EXPECT_LT(angleBetween(arrowObj.transform().rotation(), Quat::lookRotation({0, 0, -1})), 0.01f);
}

// The test never sets Target; the arrow has found the spot itself by the end of its first frame.
TEST_F(CheckpointTest, CarArrowPointsAtParkingB) {
  play();
  SceneObject& o = rt.create("Parking Arrow");
  o.transform().setPosition({0, 5, 0});
  CarArrow& arrow = o.add<CarArrow>();
  frames(1);
  ASSERT_EQ(arrow.Target.get(), rt.find("Parking_B"));
  Vec3 to = positionOf("Levels/Level 0/Parking_B") - Vec3{0, 5, 0};
  // A dot product of 0.9999 allows an error of about 0.8 degrees.
  EXPECT_GT(dot(o.transform().forward(), to / length(to)), 0.9999f);
  // Aiming down from 5 m tips the arrow a little; 0.99 permits about 8 degrees and rules out a
  // roll onto its side.
  EXPECT_GT(o.transform().up().y, 0.99f);
}

}  // namespace
}  // namespace ih::testing
