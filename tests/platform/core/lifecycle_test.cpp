// Order of lifecycle steps across load, show, hide, destroy and scene changes.
#include <gmock/gmock.h>

#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::RuntimeTest;

std::vector<std::string> journal;

class Recorder : public Behaviour {
 public:
  IH_COMPONENT(Recorder)
  std::function<void(Recorder&)> whenFrame;
  void onCreate() override { note("create"); }
  void onShow() override { note("show"); }
  void onHide() override { note("hide"); }
  void onStart() override { note("start"); }
  void onPhysicsStep() override {
    if (recordPhysics) note("physics");
  }
  void onFrame() override {
    note("frame");
    if (whenFrame) whenFrame(*this);
  }
  void onLateFrame() override { note("late"); }
  void onDestroy() override { note("destroy"); }
  bool recordPhysics = false;

 private:
  void note(const char* step) { journal.push_back(object().name() + "." + step); }
};

class Lifecycle : public RuntimeTest {
 protected:
  void SetUp() override { journal.clear(); }
};

TEST_F(Lifecycle, SceneLoadCreatesAllBeforeAnyStartThenFramesInHierarchyOrder) {
  loadNow("S", [](Runtime& r) {
    auto& a = r.create("A");
    a.add<Recorder>();
    auto& b = r.create("B", &a);
    b.add<Recorder>().recordPhysics = true;
  });
  frames(1, 0.02);
  EXPECT_THAT(journal, ElementsAre("A.create", "A.show", "B.create", "B.show", "A.start", "B.start", "B.physics",
                                   "A.frame", "B.frame", "A.late", "B.late"));
}

TEST_F(Lifecycle, HideAndShowRepeatShowStepsButNeverCreateOrStart) {
  SceneObject* a = nullptr;
  loadNow("S", [&](Runtime& r) {
    a = &r.create("A");
    a->add<Recorder>();
  });
  frames(1);
  journal.clear();
  a->setActive(false);
  frames(1);
  a->setActive(true);
  frames(1);
  EXPECT_THAT(journal, ElementsAre("A.hide", "A.show", "A.frame", "A.late"));
}

TEST_F(Lifecycle, DisabledBehaviourIsCreatedButNotShownOrStartedUntilEnabled) {
  Recorder* rec = nullptr;
  loadNow("S", [&](Runtime& r) {
    rec = &r.create("A").add<Recorder>();
    rec->setEnabled(false);
  });
  frames(2);
  EXPECT_THAT(journal, ElementsAre("A.create"));
  rec->setEnabled(true);
  frames(1);
  EXPECT_THAT(journal, ElementsAre("A.create", "A.show", "A.start", "A.frame", "A.late"));
}

TEST_F(Lifecycle, ChildOfInactiveParentWaitsForTheParent) {
  SceneObject* parent = nullptr;
  loadNow("S", [&](Runtime& r) {
    parent = &r.create("P");
    parent->setActive(false);
    r.create("C", parent).add<Recorder>();
  });
  frames(1);
  EXPECT_TRUE(journal.empty());
  parent->setActive(true);
  frames(1);
  EXPECT_THAT(journal, ElementsAre("C.create", "C.show", "C.start", "C.frame", "C.late"));
}

TEST_F(Lifecycle, ObjectShownDuringAFrameStartsBeforeItsFirstFrameStep) {
  SceneObject* late = nullptr;
  loadNow("S", [&](Runtime& r) {
    auto& trigger = r.create("T");
    auto& t = trigger.add<Recorder>();
    late = &r.create("L");
    late->setActive(false);
    late->add<Recorder>();
    t.whenFrame = [&](Recorder&) { late->setActive(true); };
  });
  frames(2);
  // Shown inside T.frame of frame 1: its first frame step is in frame 2, after its start.
  EXPECT_THAT(journal, ElementsAre("T.create", "T.show", "T.start", "T.frame", "L.create", "L.show", "T.late",
                                   "L.start", "T.frame", "L.frame", "T.late", "L.late"));
}

TEST_F(Lifecycle, DestroyMidFrameKeepsTheObjectUntilTheEndOfThatFrame) {
  SceneObject* victim = nullptr;
  bool seenDuringFrame = false;
  loadNow("S", [&](Runtime& r) {
    victim = &r.create("V");
    victim->add<Recorder>();
    r.create("V2", victim).add<Recorder>();
    auto& killer = r.create("K").add<Recorder>();
    killer.whenFrame = [&](Recorder& self) {
      Runtime& rt = self.object().runtime();
      if (SceneObject* v = rt.find("V")) {
        rt.destroy(*v);
        seenDuringFrame = rt.find("V") != nullptr;
      }
    };
  });
  Ref<SceneObject> ref(victim);
  frames(1);
  EXPECT_TRUE(seenDuringFrame);
  EXPECT_FALSE(ref);
  EXPECT_EQ(rt.find("V"), nullptr);
  EXPECT_EQ(rt.find("V2"), nullptr);
  // Hide steps for the whole tree first, then destroy steps.
  std::vector<std::string> tail(journal.end() - 4, journal.end());
  EXPECT_THAT(tail, ElementsAre("V.hide", "V2.hide", "V.destroy", "V2.destroy"));
}

TEST_F(Lifecycle, DirectLoadReplacesTheSceneOnTheNextFrameAndKeptAliveObjectsSurvive) {
  rt.registerScene("Second", [](Runtime& r, Scene&) {
    r.create("New").add<Recorder>();
    return true;
  });
  SceneObject* keeper = nullptr;
  loadNow("First", [&](Runtime& r) {
    r.create("Old").add<Recorder>();
    keeper = &r.create("Keeper");
    keeper->add<Recorder>();
  });
  rt.keepAlive(*keeper);
  keeper->transform().setLocalPosition({1, 2, 3});
  frames(1);
  journal.clear();

  rt.frame(kDt);  // the request happens inside this frame...
  rt.loadScene("Second");
  EXPECT_EQ(rt.activeSceneName(), "First");
  journal.clear();
  rt.frame(kDt);  // ...and is carried out at the start of the next
  EXPECT_EQ(rt.activeSceneName(), "Second");
  EXPECT_THAT(journal, ElementsAre("Old.hide", "Old.destroy", "New.create", "New.show", "New.start", "New.frame",
                                   "Keeper.frame", "New.late", "Keeper.late"));
  ASSERT_NE(rt.find("Keeper"), nullptr);
  EXPECT_EQ(rt.find("Keeper")->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(rt.find("Old"), nullptr);
}

TEST_F(Lifecycle, FailedSceneBuildKeepsTheCurrentScene) {
  rt.registerScene("Broken", [](Runtime& r, Scene&) {
    r.create("Half").add<Recorder>();
    return false;
  });
  loadNow("Good", [](Runtime& r) { r.create("G").add<Recorder>(); });
  rt.loadScene("Broken");
  frames(1);
  EXPECT_EQ(rt.activeSceneName(), "Good");
  EXPECT_NE(rt.find("G"), nullptr);
  EXPECT_EQ(rt.find("Half"), nullptr);
  for (auto& line : journal) EXPECT_EQ(line.rfind("Half.", 0), std::string::npos) << line;
}

TEST_F(Lifecycle, AsyncLoadReportsProgressThenSwaps) {
  rt.registerScene("Next", [](Runtime& r, Scene&) {
    r.create("N");
    return true;
  });
  loadNow("Here", [](Runtime& r) { r.create("H"); });
  auto progress = rt.loadSceneAsync("Next");
  std::vector<float> seen;
  for (int i = 0; i < 20 && !progress->done; ++i) {
    rt.frame(kDt);
    seen.push_back(progress->progress);
  }
  ASSERT_TRUE(progress->done);
  EXPECT_FALSE(progress->failed);
  EXPECT_GT(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(rt.activeSceneName(), "Next");
}

TEST_F(Lifecycle, ClassWideInstanceReadsAbsentOnceDestroyed) {
  static Ref<Recorder> instance;
  loadNow("S", [](Runtime& r) { instance = &r.create("One").add<Recorder>(); });
  ASSERT_TRUE(instance);
  rt.destroy(instance->object());
  EXPECT_TRUE(instance);  // still there until the end of the frame
  frames(1);
  EXPECT_FALSE(instance);
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheObject) {
  Recorder* rec = nullptr;
  loadNow("S", [&](Runtime& r) { rec = &r.create("A").add<Recorder>(); });
  frames(1);
  journal.clear();
  rt.destroy(*rec);
  frames(1);
  EXPECT_THAT(journal, ElementsAre("A.hide", "A.destroy"));
  ASSERT_NE(rt.find("A"), nullptr);
  EXPECT_EQ(rt.find("A")->get<Recorder>(), nullptr);
}

}  // namespace
}  // namespace ih

namespace ih {
namespace {

class Counter : public System {
 public:
  int held = 0, rendered = 0, ended = 0;
  void heldFrame(double) override { ++held; }
  void render() override { ++rendered; }
  void endFrame() override { ++ended; }
};

TEST_F(Lifecycle, AHeldFrameLeavesTheGameStillButKeepsInputAndServicesGoing) {
  Recorder* rec = nullptr;
  int ticks = 0;
  loadNow("S", [&](Runtime& r) { rec = &r.create("A").add<Recorder>(); });
  auto seq = [&]() -> Sequence {
    for (;;) {
      co_await nextFrame();
      ++ticks;
    }
  };
  rec->start(seq());
  frames(1);
  Counter counter;
  rt.addSystem(&counter);
  rt.setHeadless(false);
  journal.clear();
  double before = rt.time().time;
  long long frameCount = rt.time().frameCount;
  int ticksBefore = ticks;
  rt.input().injectKey(Key::Escape, true);
  rt.heldFrame(kDt);
  EXPECT_TRUE(rt.input().pressed(Key::Escape));
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(rt.time().time, before);
  EXPECT_EQ(rt.time().frameCount, frameCount);
  EXPECT_EQ(ticks, ticksBefore);
  EXPECT_EQ(counter.held, 1);
  EXPECT_EQ(counter.rendered, 1);
  EXPECT_EQ(counter.ended, 1);
  rt.setHeadless(true);
  rt.removeSystem(&counter);
}

}  // namespace
}  // namespace ih

#include "platform/core/log.hpp"

namespace ih {
namespace {

struct Faulty : Behaviour {
  IH_COMPONENT(Faulty)
  int frames = 0;
  void onStart() override { throw std::runtime_error("no start for you"); }
  void onFrame() override {
    ++frames;
    throw std::runtime_error("broken");
  }
};

TEST_F(Lifecycle, AThrowingStepIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  Faulty* faulty = nullptr;
  loadNow("S", [&](Runtime& r) {
    auto& p = r.create("Parent");
    faulty = &r.create("Bad", &p).add<Faulty>();
    r.create("Good").add<Recorder>();
  });
  frames(2);
  EXPECT_EQ(faulty->frames, 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Good.frame"), 2);
  EXPECT_TRUE(log.contains("onStart of Faulty on Parent/Bad failed: no start for you"));
  EXPECT_EQ(log.count("onFrame of Faulty on Parent/Bad failed: broken"), 2);
}

}  // namespace
}  // namespace ih
