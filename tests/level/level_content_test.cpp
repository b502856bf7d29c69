// Levels kept in their own prefabs: only the level played is built, its
// objects sit straight under its level object, and every level has its
// entries in the level manager's arrays.
#include "gameplay_fixture.hpp"
#include "level/level_content.hpp"

namespace ih::testing {
namespace {

class LevelContentTest : public GameplayTest {
 protected:
  VehicleController& truck3() { return component<VehicleController>("Levels/Level 3/Player Truck"); }
};

TEST_F(LevelContentTest, OnlyThePlayedLevelIsBuiltAndItsObjectsSitUnderItsLevelObject) {
  firstRunKeys(kCareer, 3);
  load("GamePlay");
  int shells = 0;
  for (int n = 1; n <= 5; ++n) {
    SceneObject& level = at("Levels/Level " + std::to_string(n));
    auto* content = level.get<LevelContent>();
    ASSERT_NE(content, nullptr) << n;
    EXPECT_EQ(content->built(), n == 3) << n;
    if (n != 3) shells += level.childCount();
  }
  EXPECT_LE(shells, 12);  // markers, cameras and level 2's hand-over vehicles only
  EXPECT_TRUE(active("Levels/Level 3/Player Truck"));
  EXPECT_TRUE(active("Levels/Level 3/Fuel Station"));
  EXPECT_EQ(gm().playerScript.get(), &truck3());
  // The level's content is the player's: autopilot and camera follow it.
  EXPECT_EQ(component<Autopilot>("Levels/Level 3/Autopilot").drivenVehicle(), &truck3());
}

TEST_F(LevelContentTest, EveryLevelHasItsTimeMarkerAndCompletionCamera) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  ASSERT_GE(gm().Levels.size(), 6u);
  EXPECT_EQ(gm().GameTime.size(), gm().Levels.size());
  EXPECT_EQ(gm().VehiclePosition.size(), gm().Levels.size());
  EXPECT_EQ(gm().LevelCompleteCameras.size(), gm().Levels.size());
  for (size_t i = 0; i < gm().Levels.size(); ++i) {
    ASSERT_TRUE(gm().Levels[i]) << i;
    EXPECT_GT(gm().GameTime[i], 60.0f) << i;
    ASSERT_TRUE(gm().VehiclePosition[i]) << i;
    EXPECT_TRUE(gm().VehiclePosition[i]->transform().isChildOf(gm().Levels[i]->transform())) << i;
    ASSERT_TRUE(gm().LevelCompleteCameras[i]) << i;
    EXPECT_FALSE(gm().LevelCompleteCameras[i]->activeSelf()) << i;
  }
}

TEST_F(LevelContentTest, AMissingContentPrefabLeavesTheLevelEmptyWithOneErrorLine) {
  firstRunKeys(kCareer, 0);
  load("GamePlay");
  SceneObject& level = rt.create("Broken Level", &at("Levels"));
  level.setActive(false);
  level.add<LevelContent>().prefab = "levels/NoSuchLevel";
  level.setActive(true);
  rt.frame(kDt);
  EXPECT_EQ(level.childCount(), 0);
  EXPECT_TRUE(log.contains("level content \"levels/NoSuchLevel\" could not be built for Levels/Broken Level"));
}

}  // namespace
}  // namespace ih::testing
