// What the Career HUD shows of the level being played, on every Career level
// of the real "GamePlay" scene: the health bar and damage notice of whichever
// vehicle the level gives the player, and the one arrow to the level's
// "Parking_B".
#include <cmath>

#include "level/gameplay_fixture.hpp"
#include "mechanics/checkpoints.hpp"
#include "mechanics/game_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/components.hpp"

namespace ih::testing {
namespace {

class CareerHudTest : public GameplayTest {
 protected:
  void play(int level) {
    log.clear();
    firstRunKeys(kCareer, level);
    setInt(keys::LevelCompleted, 16);
    setInt(keys::Controlls, 2);
    load("GamePlay");
    closeBriefing();
    run(0.5);  // settled on its springs
  }
  VehicleController& driven() {
    VehicleController* v = VehicleController::activePlayerVehicle();
    if (!v) throw std::runtime_error("no player vehicle");
    return *v;
  }
  // A crate tagged as a hurdle, dropped onto the vehicle's roof.
  void dropHurdleOn(VehicleController& v) {
    SceneObject& crate = rt.create("Test Crate", nullptr);
    crate.setTag("Hurdle");
    crate.transform().setPosition(v.transform().position() + Vec3::up() * 4.5f);
    crate.add<BoxCollider>().size = {1, 1, 1};
    crate.add<RigidBody>().mass = 20;
  }
  // Degrees between the arrow's forward axis and the way to the spot.
  float arrowOff() {
    Transform& arrow = at("Objective Arrow").transform();
    Vec3 to = normalize(spot_->transform().position() - arrow.position());
    return std::acos(std::clamp(dot(normalize(arrow.forward()), to), -1.0f, 1.0f)) * kRad2Deg;
  }
  SceneObject* spot_ = nullptr;
};

TEST_F(CareerHudTest, EveryLevelsVehicleShowsAHurdleHitOnTheHudAndTheNoticeCloses) {
  for (int level = 1; level <= 15; ++level) {  // level 0 has its own tests (vehicle_status_test)
    SCOPED_TRACE("Career level " + std::to_string(level));
    play(level);
    Slider& bar = component<Slider>("Canvas/GameUI/Health");
    EXPECT_FLOAT_EQ(bar.value(), 100);
    GameController* status = driven().object().get<GameController>();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->healthbar.get(), &component<HealthBar>("Canvas/GameUI/Health"));
    dropHurdleOn(driven());
    ASSERT_TRUE(runUntil([&] { return log.contains("collider name==Test Crate"); }, 2));
    frames(1);
    EXPECT_FLOAT_EQ(bar.value(), 100.0f - status->hurdleDamage);
    EXPECT_TRUE(active("Canvas/Health Dialog"));
    EXPECT_TRUE(click("Canvas/Health Dialog"));
    EXPECT_FALSE(active("Canvas/Health Dialog"));
  }
}

// The damage notice sits on the HUD: a panel over the level (pause, its
// settings, an outcome) must not show it through its dim, and closing the
// pause panel brings back a notice the player has not closed yet.
TEST_F(CareerHudTest, TheDamageNoticeIsNotShownUnderThePanelsOverTheLevel) {
  play(0);
  dropHurdleOn(driven());
  ASSERT_TRUE(runUntil([&] { return active("Canvas/Health Dialog"); }, 2));

  ASSERT_TRUE(click("Canvas/GameUI/Pause"));
  run(0.5);
  EXPECT_FALSE(active("Canvas/Health Dialog"));
  ASSERT_TRUE(click("Canvas/PausePanel/Box/Settings"));
  run(0.5);
  EXPECT_FALSE(active("Canvas/Health Dialog"));
  ASSERT_TRUE(click("Canvas/SettingPanel/Box/OK"));
  run(0.5);
  EXPECT_FALSE(active("Canvas/Health Dialog"));
  ASSERT_TRUE(click("Canvas/PausePanel/Box/Resume"));
  frames(1);
  EXPECT_TRUE(active("Canvas/Health Dialog"));
  EXPECT_TRUE(click("Canvas/Health Dialog"));  // closed by the player: it stays closed
  ASSERT_TRUE(click("Canvas/GameUI/Pause"));
  run(0.5);
  ASSERT_TRUE(click("Canvas/PausePanel/Box/Resume"));
  frames(1);
  EXPECT_FALSE(active("Canvas/Health Dialog"));

  struct Outcome {
    const char* name;
    const char* panel;
    void (*start)(gameManager&);
  };
  for (const Outcome& o : {Outcome{"completed", "Canvas/ObjectiveComplete", [](gameManager& g) { g.startMissionCompleted(); }},
                           Outcome{"failed", "Canvas/ObjectiveFailed", [](gameManager& g) { g.startMissionFailed(); }}}) {
    SCOPED_TRACE(o.name);
    play(0);
    dropHurdleOn(driven());
    ASSERT_TRUE(runUntil([&] { return active("Canvas/Health Dialog"); }, 2));
    o.start(gm());
    ASSERT_TRUE(runUntil([&] { return active(o.panel); }, 3));
    frames(1);
    EXPECT_FALSE(active("Canvas/Health Dialog"));
    run(2);
    EXPECT_FALSE(active("Canvas/Health Dialog"));
  }
}

TEST_F(CareerHudTest, TheArrowRidesAboveTheVehicleAndPointsAtTheLevelsParkingSpot) {
  // The jeep's spot on the truck's bed (4, 5), and the bays of the later levels; 11 is the open-water crossing.
  for (int level : {4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15}) {
    SCOPED_TRACE("Career level " + std::to_string(level));
    play(level);
    spot_ = rt.find("Parking_B");
    ASSERT_NE(spot_, nullptr);
    EXPECT_EQ(spot_->path().rfind("Levels/Level " + std::to_string(level) + "/", 0), 0u) << spot_->path();
    EXPECT_EQ(component<CarArrow>("Objective Arrow").Target.get(), spot_);
    EXPECT_TRUE(active("Objective Arrow/Shape"));
    Vec3 offset = positionOf("Objective Arrow") - driven().transform().position();
    EXPECT_LT(std::hypot(offset.x, offset.z), 0.01f) << "straight above the vehicle";
    EXPECT_GE(offset.y, 5.2f - 0.01f);
    EXPECT_LT(offset.y, 8.0f) << "not lost in the sky";
    EXPECT_LT(arrowOff(), 0.5f);
    // Driven elsewhere, it follows and turns to the spot again the same frame.
    Vec3 aside = driven().transform().position() + Vec3{25, 0, -10};
    driven().placeAt(aside, Quat::identity());
    frames(2);
    EXPECT_LT(distance(positionOf("Objective Arrow") - offset, driven().transform().position()), 0.5f);
    EXPECT_LT(arrowOff(), 0.5f);
    // On the spot it has arrived: no arrow pointing down into the vehicle. Off it again, the arrow is back.
    driven().placeAt(spot_->transform().position() + Vec3{1.5f, 0.5f, 0}, Quat::identity());
    frames(2);
    EXPECT_FALSE(active("Objective Arrow/Shape"));
    driven().placeAt(spot_->transform().position() + Vec3{0, 0.5f, -12}, Quat::identity());
    frames(2);
    EXPECT_TRUE(active("Objective Arrow/Shape"));
  }
}

TEST_F(CareerHudTest, TheArrowClearsTheTopOfWhatTheVehicleCarries) {
  for (int level : {1, 11}) {  // a truck, the ship
    SCOPED_TRACE("Career level " + std::to_string(level));
    play(level);
    VehicleController& v = driven();
    float before = positionOf("Objective Arrow").y - v.transform().position().y;
    EXPECT_GE(before, 5.2f - 0.01f);
    // A 12 m mast stood on the vehicle, tipped 90 degrees and stood again:
    // the arrow rises to ride 1.5 m over its top, whichever way it lies.
    SceneObject& mast = rt.create("Test Mast", &v.object());
    auto& mesh = mast.add<MeshRenderer>();
    mesh.size = {0.3f, 12, 0.3f};
    mast.transform().setLocalPosition({0, 6, 0});
    frames(32);
    EXPECT_NEAR(positionOf("Objective Arrow").y - v.transform().position().y, 13.5f, 0.05f);
    mast.transform().setLocalRotation(Quat::euler({0, 0, 90}));
    frames(32);
    EXPECT_NEAR(positionOf("Objective Arrow").y - v.transform().position().y, std::max(before, 7.65f), 0.05f);
    rt.destroy(mast);
    frames(32);
    EXPECT_NEAR(positionOf("Objective Arrow").y - v.transform().position().y, before, 0.05f);
  }
}

TEST_F(CareerHudTest, ALevelWithoutAParkingSpotPointsAtItsFinishInstead) {
  for (int level : {0, 1, 2, 3, 11}) {
    SCOPED_TRACE("Career level " + std::to_string(level));
    play(level);
    EXPECT_EQ(component<CarArrow>("Objective Arrow").Target.get(), nullptr) << "the arrow's own target stays unset";
    SceneObject* finish = component<VehicleMarker>("Objective Arrow").pointedAt();
    ASSERT_NE(finish, nullptr);
    EXPECT_TRUE(finish->compareTag("Finish"));
    EXPECT_EQ(finish->path().rfind("Levels/Level " + std::to_string(level) + "/", 0), 0u) << finish->path();
    frames(2);
    EXPECT_TRUE(active("Objective Arrow/Shape"));
    spot_ = finish;
    EXPECT_LT(arrowOff(), 0.5f);
  }
}

}  // namespace
}  // namespace ih::testing
