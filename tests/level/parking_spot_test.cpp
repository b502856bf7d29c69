// ParkingSpot on the real GamePlay scene: the level 0 truck driven, pushed
// and placed in and out of a bay's zone through the real frame loop.
#include "level/gameplay_fixture.hpp"
#include "level/parking_spot.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih::testing {
namespace {

constexpr const char* kLabel = "Canvas/Parking Timer";
constexpr const char* kCompleteCamera = "Levels/Level 0/Complete Camera";
constexpr float kBayLength = 9;  // along z; the truck is 7.2 m long

class ParkingSpotTest : public GameplayTest {
 protected:
  static constexpr Vec3 kSpot{-40, 0, 20};

  void SetUp() override {
    GameplayTest::SetUp();
    firstRunKeys(kCareer, 0);
    load("GamePlay");
    closeBriefing();
    SceneObject& zone = rt.create("Parking_B", &at("Levels/Level 0"));
    zone.setActive(false);
    zone.transform().setPosition(kSpot);
    BoxCollider& box = zone.add<BoxCollider>();
    box.size = {4, 3, kBayLength};
    box.center = {0, 1.5f, 0};
    box.isTrigger = true;
    spot = &zone.add<ParkingSpot>();
    zone.setActive(true);
    frames(2);
  }
  // The truck at rest with its centre `dz` metres along the bay from its middle.
  void placeAt(float dz) { placeTruck(kSpot + Vec3{0, 0.3f, dz}); }
  RigidBody& body() { return *truck().body(); }
  // Runs `seconds`, collecting each new text the label shows while it is shown.
  std::vector<std::string> watchLabel(double seconds, const std::function<void()>& eachFrame = {}) {
    std::vector<std::string> shown;
    for (int i = 0; i < std::lround(seconds / kDt); ++i) {
      if (eachFrame) eachFrame();
      rt.frame(kDt);
      if (active(kLabel) && (shown.empty() || shown.back() != text(kLabel))) shown.push_back(text(kLabel));
    }
    return shown;
  }

  ParkingSpot* spot = nullptr;
};

TEST_F(ParkingSpotTest, StoppingInTheBayCountsDownThenTheCompletionCameraThenCompletion) {
  ASSERT_EQ(spot->manager.get(), &gm());
  placeAt(0);
  std::vector<std::string> shown = watchLabel(3.9);
  EXPECT_TRUE(spot->parked());
  EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  EXPECT_FALSE(active(kCompleteCamera));
  run(0.3);
  EXPECT_TRUE(gm().IsParkingTimeCompleted);
  EXPECT_TRUE(active(kCompleteCamera));
  EXPECT_FALSE(active(kLabel));
  // Rolling out during the completion's wait neither resets nor restarts the countdown.
  placeAt(30);
  run(0.5);
  EXPECT_LT(gm().ParkingTime, 0);
  EXPECT_FALSE(active(kLabel));
  run(2.5);
  EXPECT_TRUE(gm().isMissionCompleted);
  EXPECT_TRUE(active("Canvas/ObjectiveComplete"));
  EXPECT_EQ(getInt(keys::LevelCompleted), 2);
}

struct NoParkCase {
  const char* name;
  float dz;          // where the truck starts, along the bay from its middle
  float pushSpeed;   // m/s along the bay, kept up every frame (0: left at rest)
};

class DoesNotPark : public ParkingSpotTest, public ::testing::WithParamInterface<NoParkCase> {};

TEST_P(DoesNotPark, TheCountdownNeverStarts) {
  const NoParkCase& c = GetParam();
  placeAt(c.dz);
  std::vector<std::string> shown = watchLabel(5, [&] {
    if (c.pushSpeed > 0) body().setVelocity({0, body().velocity().y, c.pushSpeed});
  });
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_FLOAT_EQ(gm().ParkingTime, 4);
  EXPECT_FALSE(gm().IsParkingTimeCompleted);
  EXPECT_FALSE(active(kCompleteCamera));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoesNotPark,
    ::testing::Values(NoParkCase{"RollingThroughAtWalkingPace", -12, 2.5f},
                      NoParkCase{"CrawlingInsideJustOverTheLimit", -3, 1.3f},
                      // The truck's nose is in the zone, its middle is not.
                      NoParkCase{"OnlyTheNoseInTheBay", -(kBayLength / 2 + 2.5f), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParkingSpotTest, LeavingResetsAndComingBackStartsAgainFromFour) {
  placeAt(0);
  run(2.8);
  // counting, once the dropped truck has settled
  ASSERT_GT(gm().ParkingTime, 0.9f);
  ASSERT_LT(gm().ParkingTime, 1.6f);
  placeAt(30);
  run(0.2);
  EXPECT_FALSE(spot->parked());
  EXPECT_FLOAT_EQ(gm().ParkingTime, 4);
  EXPECT_FALSE(active(kLabel));
  run(2);
  EXPECT_FLOAT_EQ(gm().ParkingTime, 4);  // away from the bay nothing counts
  placeAt(0);
  std::vector<std::string> shown = watchLabel(1.2);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "4");
  EXPECT_FALSE(gm().IsParkingTimeCompleted);
}

TEST_F(ParkingSpotTest, AfterTheLevelIsLostTheBayCountsNothing) {
  gm().LevelFailed();
  run(0.2);
  placeAt(0);
  run(5);
  EXPECT_FALSE(active(kLabel));
  EXPECT_FALSE(gm().IsParkingTimeCompleted);
  EXPECT_FALSE(active(kCompleteCamera));
}

}  // namespace
}  // namespace ih::testing
