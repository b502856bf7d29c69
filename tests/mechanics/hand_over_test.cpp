// Hand-over animations on the real "GamePlay" level 0: the real soldier
// prefab's boarding zone met by the real truck, and a leaving figure carried
// into a "Done" zone.
#include "level/gameplay_fixture.hpp"
#include "mechanics/hand_over.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/animator.hpp"

namespace ih::testing {
namespace {

class HandOver : public GameplayTest {
 protected:
  void SetUp() override {
    GameplayTest::SetUp();
    firstRunKeys(kCareer, 0);
    load("GamePlay");
    closeBriefing();
    gm().isPause = true;
    placeTruck({0, 0.1f, 0});
    run(0.3);
  }
  SceneObject& level() { return at("Levels/Level 0"); }
  SceneObject& soldierAt(Vec3 p) {
    SceneObject* s = instantiatePrefab(rt, "props/Soldier", &level());
    if (!s) throw std::runtime_error("no soldier");
    s->transform().setPosition(p);
    run(0.1);
    return *s;
  }
  // A small kinematic box of `tag`, where it can be moved by hand.
  SceneObject& crate(const std::string& tag, Vec3 p) {
    SceneObject& c = rt.create("Crate", &level());
    c.setActive(false);
    c.setTag(tag);
    c.transform().setPosition(p);
    c.add<BoxCollider>().size = {1, 1, 1};
    c.add<RigidBody>().kinematic = true;
    c.setActive(true);
    return c;
  }
};

TEST_F(HandOver, ATruckThroughTheZoneInUnderHalfASecondStartsTheBoardingHalfASecondAfterContact) {
  SceneObject& soldier = soldierAt({0, 0, 40});
  Animator& anim = *soldier.get<Animator>();
  EXPECT_FALSE(anim.enabled());
  placeTruck({0, 0.1f, 40});
  rt.frame(kDt);  // first contact in this frame's physics step
  run(0.1);
  placeTruck({0, 0.1f, 0});  // gone again, 0.12 s after the contact
  run(0.3);
  EXPECT_FALSE(anim.enabled());
  run(0.15);
  EXPECT_TRUE(anim.enabled());
  EXPECT_EQ(anim.currentClip(), "Board");
  // The clip plays through: the figure walks off and shrinks into the cab.
  run(2.5);
  EXPECT_TRUE(anim.clipFinished());
  EXPECT_LT(soldier.child("Figure")->transform().localScale().x, 0.05f);
}

TEST_F(HandOver, ATruckWaitingInTheZoneStartsItOnceAndTheClipRunsOn) {
  SceneObject& soldier = soldierAt({0, 0, 40});
  Animator& anim = *soldier.get<Animator>();
  placeTruck({0, 0.1f, 40});
  run(0.6);
  ASSERT_TRUE(anim.enabled());
  float t = anim.clipTime();
  run(0.5);  // every step starts another copy; none restarts the clip
  EXPECT_GT(anim.clipTime(), t + 0.4f);
}

TEST_F(HandOver, SomethingNotTaggedPlayerInTheZoneStartsNothing) {
  SceneObject& soldier = soldierAt({0, 0, 40});
  crate("Hurdle", {1, 0.5f, 40});
  crate("Untagged", {-1, 0.5f, 40});
  run(2);
  EXPECT_FALSE(soldier.get<Animator>()->enabled());
}

TEST_F(HandOver, ALeavingFigureEnteringADoneZoneTwiceStartsItsAnimationOnce) {
  SceneObject& zone = rt.create("Drop Off", &level());
  zone.setActive(false);
  zone.setTag("Done");
  zone.transform().setPosition({20, 0, 60});
  auto& box = zone.add<BoxCollider>();
  box.isTrigger = true;
  box.size = {4, 4, 4};
  box.center = {0, 2, 0};
  zone.setActive(true);
  SceneObject& figure = crate("Untagged", {0, 0.5f, 60});
  figure.setActive(false);
  Animator& anim = figure.add<Animator>();
  AnimationClip clip;
  clip.name = "Leave";
  clip.tracks.push_back({"", {}, {}, {{0, {1, 1, 1}}, {4, {2, 2, 2}}}});
  anim.clips.push_back(clip);
  anim.setEnabled(false);
  figure.add<ExitingCar>();
  figure.setActive(true);
  // A zone of another tag does nothing.
  SceneObject& other = rt.create("Other", &level());
  other.transform().setPosition({0, 0, 60});
  auto& ob = other.add<BoxCollider>();
  ob.isTrigger = true;
  ob.size = {4, 4, 4};
  run(0.2);
  EXPECT_FALSE(anim.enabled());

  figure.transform().setPosition({20, 0.5f, 60});
  run(0.5);
  ASSERT_TRUE(anim.enabled());
  float t = anim.clipTime();
  figure.transform().setPosition({0, 0.5f, 60});
  run(0.3);
  figure.transform().setPosition({20, 0.5f, 60});
  run(0.3);
  EXPECT_TRUE(anim.enabled());
  EXPECT_GT(anim.clipTime(), t + 0.5f);  // not started over
}

}  // namespace
}  // namespace ih::testing
