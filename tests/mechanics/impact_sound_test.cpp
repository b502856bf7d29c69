// The truck's impact sound on the real "GamePlay" level 0: every hard
// contact thumps, harder hits louder, soft touches and muted sound stay quiet.
#include "level/gameplay_fixture.hpp"
#include "mechanics/impact_sound.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih::testing {
namespace {

class Impacts : public GameplayTest {
 protected:
  ImpactSound& impact() { return component<ImpactSound>(kTruck); }
  AudioSource& thump() { return component<AudioSource>(std::string(kTruck) + "/Impact"); }
  void play(float sound = 1) {
    firstRunKeys(kCareer, 0);
    setFloat(keys::SoundValue, sound);
    load("GamePlay");
    closeBriefing();
  }
  // Into a concrete block in an empty corner of the level, at a given speed.
  void hitTheWall(float kmh) {
    const Vec3 wall{-120, 1.5f, 0};
    if (!rt.find("Levels/Level 0/Test Block")) {
      SceneObject& block = rt.create("Test Block", rt.find("Levels/Level 0"));
      block.transform().setPosition(wall);
      block.add<BoxCollider>().size = {8, 3, 1};
    }
    truck().placeAt(wall + Vec3{0, -1.4f, -6}, Quat::identity());
    run(0.2);
    truck().body()->setVelocity(Vec3::forward() * (kmh / 3.6f));
    run(2.5);
  }
};

TEST_F(Impacts, EveryHardHitThumpsAndHarderIsLouder) {
  play();
  ImpactSound& s = impact();
  EXPECT_GT(s.volumeFor(10, 0), s.volumeFor(4, 0));
  EXPECT_GT(s.volumeFor(10, 0), s.volumeFor(10, 60));  // a barrel is lighter than a wall
  EXPECT_FLOAT_EQ(s.volumeFor(100, 0), 1.0f);
  hitTheWall(15);
  ASSERT_EQ(s.impacts(), 1);
  float soft = s.lastVolume();
  EXPECT_EQ(thump().playCount(), 1);
  hitTheWall(40);
  ASSERT_EQ(s.impacts(), 2) << "every hit, not only the first of the level";
  EXPECT_GT(s.lastVolume(), soft);
  EXPECT_EQ(thump().playCount(), 2);
}

TEST_F(Impacts, SoundOffKeepsItQuiet) {
  play(0);
  hitTheWall(40);
  EXPECT_EQ(impact().impacts(), 1);
  EXPECT_EQ(thump().playCount(), 0);
}

}  // namespace
}  // namespace ih::testing
