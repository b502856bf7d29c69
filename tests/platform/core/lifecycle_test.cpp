// Order of lifecycle steps across load, show, hide, destroy and scene changes.
#include <gmock/gmock.h>

#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::RuntimeTest;

// Shared by the recorders, the systems and the other small behaviours below, so one list shows how
// their steps interleave. Entries read "name.step", such as "A.show". Tests clear it part way
// through when just the later entries matter.
std::vector<std::string> journal;

// Notes its steps and lets a test hang its own code on the frame and physics steps. The note is
// written before the hook runs, so whatever the hook sets off stands after this object's own
// entry: a hook that shows L gives "T.frame", "L.create", "L.show".
class Recorder : public Behaviour {
 public:
  IH_COMPONENT(Recorder)
  std::function<void(Recorder&)> whenFrame;
  // Called whether or not recordPhysics is set; that flag governs the journal entry alone.
  std::function<void(Recorder&)> whenPhysics;
  void onCreate() override { note("create"); }
  void onShow() override { note("show"); }
  void onHide() override { note("hide"); }
  void onStart() override { note("start"); }
  void onPhysicsStep() override {
    if (recordPhysics) note("physics");
    if (whenPhysics) whenPhysics(*this);
  }
  void onFrame() override {
    note("frame");
    if (whenFrame) whenFrame(*this);
  }
  void onLateFrame() override { note("late"); }
  void onDestroy() override { note("destroy"); }
  // Off unless a test asks, so tests that don't fix the frame length need not reckon with physics
  // entries. Those that turn it on run frames of 0.02, which hold one physics step.
  bool recordPhysics = false;

  // Reads the object's name at the time of the call, so the object must still be reachable; in
  // onDestroy it still is. Sequences call this too, to mark where they resume.
  void note(const char* step) { journal.push_back(object().name() + "." + step); }
};

class Lifecycle : public RuntimeTest {
 protected:
  // The journal is a global and would otherwise carry entries over from the test before in the
  // same process.
  void SetUp() override { journal.clear(); }
};

// Create and show come in pairs, object by object, while both starts wait until the whole scene
// has had its pairs. After that the frame goes kind by kind: physics, then the frame step of A and
// B, then their late steps. A has no physics entry because its recordPhysics is off.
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
  // Create, show and start are dropped here, so a second create or start after the object returns
  // would stand out below.
  journal.clear();
  a->setActive(false);
  // This frame adds nothing to the journal: between "A.hide" and "A.show" there is no frame or
  // late entry.
  frames(1);
  a->setActive(true);
  frames(1);
  EXPECT_THAT(journal, ElementsAre("A.hide", "A.show", "A.frame", "A.late"));
}

TEST_F(Lifecycle, DisabledBehaviourIsCreatedButNotShownOrStartedUntilEnabled) {
  Recorder* rec = nullptr;
  loadNow("S", [&](Runtime& r) {
    rec = &r.create("A").add<Recorder>();
    // Disabled inside the scene builder, before any step has run. Create depends on the object
    // being active, while show and start also need the behaviour enabled, so two frames leave just
    // "A.create".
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
    // The parent is inactive before the child exists, so the child has not been active for a
    // moment. Unlike a disabled behaviour, which gets its create at once, a behaviour under an
    // inactive parent has even its create held back.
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
    // Runs in both frames, but the second call finds L active already and adds no entry. In the
    // first, create and show run inside setActive itself, which puts them between "T.frame" and
    // "T.late". L's start waits for the next frame, and without it L gets no late step in this
    // one.
    t.whenFrame = [&](Recorder&) { late->setActive(true); };
  });
  frames(2);
  // Shown inside T.frame of frame 1: its first frame step is in frame 2, after its start.
  EXPECT_THAT(journal, ElementsAre("T.create", "T.show", "T.start", "T.frame", "L.create", "L.show", "T.late",
                                   "L.start", "T.frame", "L.frame", "T.late", "L.late"));
}

// A behaviour that has started before, hidden and then shown again by
// another one's frame step: whether it takes its own step in that same
// frame depends only on where it stands in the hierarchy, as the walk meets
// it. Between changes the walk skips everything hidden; these are the
// frames where that must not show.
struct ShownAgain {
  const char* what;
  bool moverFirst;  // the one that changes the other stands before it
  // Called from inside the mover's frame step, with the other object hidden but already started.
  std::function<void(SceneObject& other, Recorder& otherStep)> change;
  // The journal of the one frame in which the change is made, with nothing from before it.
  std::vector<std::string> thatFrame;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const ShownAgain& c, std::ostream* os) { *os << c.what; }

class ShownAgainMidFrame : public Lifecycle, public ::testing::WithParamInterface<ShownAgain> {};

// Creation order decides hierarchy order among root objects, so the test places the mover before
// or after O simply by the moment it calls makeMover.
TEST_P(ShownAgainMidFrame, StepsThatFrameOnlyWhenTheWalkHasNotPassedIt) {
  const ShownAgain& c = GetParam();
  SceneObject* other = nullptr;
  Recorder* mover = nullptr;
  Recorder* otherStep = nullptr;
  loadNow("S", [&](Runtime& r) {
    auto makeMover = [&] { mover = &r.create("M").add<Recorder>(); };
    if (c.moverFirst) makeMover();
    other = &r.create("O");
    otherStep = &other->add<Recorder>();
    if (!c.moverFirst) makeMover();
  });
  // Gives O its create and start while it is visible. Showing it later then needs no start, and
  // that is why it can take a frame step in the very frame it returns.
  frames(1);
  other->setActive(false);
  frames(2);  // steady frames with the other one hidden
  bool done = false;
  mover->whenFrame = [&](Recorder&) {
    if (!done) c.change(*other, *otherStep);
    done = true;
  };
  // Removes the setup entries and "O.hide", leaving the single frame that thatFrame describes.
  journal.clear();
  frames(1);
  EXPECT_THAT(journal, ElementsAreArray(c.thatFrame)) << c.what;
}

// The second case is the telling one. O stands first, so the frame walk is past it when M shows it
// and it gets no "O.frame"; the late walk begins again from the top, so O takes its late step, and
// takes it before M. The case labels contain spaces, which GoogleTest does not accept in test
// names, so the index serves as the name.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, ShownAgainMidFrame,
    ::testing::Values(
        ShownAgain{"shown by one before it", true, [](SceneObject& o, Recorder&) { o.setActive(true); },
                   {"M.frame", "O.show", "O.frame", "M.late", "O.late"}},
        ShownAgain{"shown by one after it", false, [](SceneObject& o, Recorder&) { o.setActive(true); },
                   {"M.frame", "O.show", "O.late", "M.late"}},
        ShownAgain{"enabled and shown by one before it", true,
                   [](SceneObject& o, Recorder& b) {
                     // With the behaviour disabled, activating the object shows nothing; the show
                     // comes from setEnabled(true). The expected journal therefore holds one
                     // "O.show", not two.
                     b.setEnabled(false);
                     o.setActive(true);
                     b.setEnabled(true);
                   },
                   {"M.frame", "O.show", "O.frame", "M.late", "O.late"}},
        ShownAgain{"shown and hidden again before its turn", true,
                   [](SceneObject& o, Recorder&) {
                     // Both calls act at once, so show and hide are noted within M's frame step.
                     // When the walk reaches O it is hidden again and gets neither a frame nor a
                     // late step.
                     o.setActive(true);
                     o.setActive(false);
                   },
                   {"M.frame", "O.show", "O.hide", "M.late"}}),
    [](const ::testing::TestParamInfo<ShownAgain>& i) { return std::to_string(i.index); });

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
      // Looked up by name at each call instead of through the captured pointer, which would dangle
      // once the victim is gone.
      if (SceneObject* v = rt.find("V")) {
        rt.destroy(*v);
        // destroy has just marked V, yet a lookup still finds it: removal waits for the end of the
        // frame.
        seenDuringFrame = rt.find("V") != nullptr;
      }
    };
  });
  // The raw victim pointer must not be used after the next frame. The Ref can be asked safely, as
  // it reads false once the object is gone.
  Ref<SceneObject> ref(victim);
  frames(1);
  EXPECT_TRUE(seenDuringFrame);
  EXPECT_FALSE(ref);
  EXPECT_EQ(rt.find("V"), nullptr);
  EXPECT_EQ(rt.find("V2"), nullptr);
  // Hide steps for the whole tree first, then destroy steps.
  std::vector<std::string> tail(journal.end() - 4, journal.end());
  // Each of the two passes goes parent first. The last four entries suffice, since the earlier
  // ones belong to create, show, start and the ordinary steps.
  EXPECT_THAT(tail, ElementsAre("V.hide", "V2.hide", "V.destroy", "V2.destroy"));
}

struct KillCase {
  const char* name;
  bool fromPhysicsStep;  // else from the frame step
  // Receives the object V and decides what to destroy: V itself, its parent or its behaviour. A
  // plain function pointer is enough because none of them needs captured state.
  void (*kill)(Runtime&, SceneObject& victim);
};
void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class DestroyedBeforeItsTurn : public Lifecycle, public ::testing::WithParamInterface<KillCase> {};

// The killer comes first in hierarchy order, so the victim has not had this
// frame's steps yet when it is marked; it gets none of them.
TEST_P(DestroyedBeforeItsTurn, GetsNoFurtherStepOfThatFrame) {
  Recorder* killer = nullptr;
  loadNow("S", [&](Runtime& r) {
    killer = &r.create("K").add<Recorder>();
    killer->recordPhysics = true;
    // P exists so that one of the cases has a parent to destroy, and it makes the victim's path
    // "P/V", which the hook below looks up.
    r.create("V", &r.create("P")).add<Recorder>().recordPhysics = true;
  });
  // Gets create, show and start out of the way, so the frame under test holds ordinary steps and
  // the goodbye.
  frames(1, 0.02);
  journal.clear();
  const KillCase& c = GetParam();
  // Stored in one of the killer's two hooks, chosen by the case. It refers to the local c, which
  // outlives the single frame that runs it.
  auto kill = [&](Recorder& self) {
    if (SceneObject* v = self.object().runtime().find("P/V")) c.kill(self.object().runtime(), *v);
  };
  (c.fromPhysicsStep ? killer->whenPhysics : killer->whenFrame) = kill;
  frames(1, 0.02);  // one physics step, one frame step
  // Killed from the physics step, V loses its physics, frame and late steps. Killed from the frame
  // step, it has already had "V.physics", as physics comes first. In both cases hide and destroy
  // wait until after "K.late".
  if (c.fromPhysicsStep)
    EXPECT_THAT(journal, ElementsAre("K.physics", "K.frame", "K.late", "V.hide", "V.destroy"));
  else
    EXPECT_THAT(journal, ElementsAre("K.physics", "V.physics", "K.frame", "K.late", "V.hide", "V.destroy"));
}

void killObject(Runtime& r, SceneObject& v) { r.destroy(v); }
// Needs a parent, which the test provides: V is made under P. V goes along with it, so the journal
// is the same as when V itself is destroyed.
void killParent(Runtime& r, SceneObject& v) { r.destroy(*v.parent()); }
// The object V stays, but its entries come from this Recorder, so the journal still ends with
// "V.hide" and "V.destroy".
void killBehaviour(Runtime& r, SceneObject& v) { r.destroy(*v.get<Recorder>()); }

// These labels become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Ways, DestroyedBeforeItsTurn,
                         ::testing::Values(KillCase{"ObjectInFrameStep", false, killObject},
                                           KillCase{"ParentInFrameStep", false, killParent},
                                           KillCase{"BehaviourInFrameStep", false, killBehaviour},
                                           KillCase{"ObjectInPhysicsStep", true, killObject},
                                           KillCase{"ParentInPhysicsStep", true, killParent}),
                         [](const auto& info) { return std::string(info.param.name); });

// Notes what the frame loop does around the behaviours.
class Journal : public System {
 public:
  // Written to the same journal as the behaviours' steps, so the place of each system call among
  // them can be checked.
  void physicsStep(float) override { journal.push_back("system.physicsStep"); }
  void afterFrame() override { journal.push_back("system.afterFrame"); }
  void endFrame() override { journal.push_back("system.endFrame"); }
};

TEST_F(Lifecycle, OneFrameRunsItsStepsAndResumesEachKindOfWaitAtItsPlace) {
  Recorder* rec = nullptr;
  loadNow("S", [&](Runtime& r) {
    rec = &r.create("A").add<Recorder>();
    rec->recordPhysics = true;
  });
  frames(1, 0.02);
  using Awaiter = decltype(nextFrame());
  // A coroutine keeps its parameters in its own frame but not the closure it was called on. This
  // lambda captures nothing and takes what it needs as parameters, so the sequences don't depend
  // on the closure. The wait is passed as a function because each round needs a new awaiter.
  auto forEver = [](Recorder& self, Awaiter (*next)(), const char* step) -> Sequence {
    for (;;) {
      co_await next();
      // Noted after the wait, so the entry marks the place in the frame where the sequence
      // resumes.
      self.note(step);
    }
  };
  // The order of starting differs from the expected order of resuming, so it is the kind of wait
  // that decides the place. The timed waits have length 0 to fall due within the one frame that is
  // watched.
  rec->start(forEver(*rec, [] { return nextPhysicsStep(); }, "afterPhysicsStep"));
  rec->start(forEver(*rec, [] { return endOfFrame(); }, "endOfFrame"));
  rec->start(forEver(*rec, [] { return waitRealtime(0); }, "realtime"));
  rec->start(forEver(*rec, [] { return wait(0); }, "scaled"));
  rec->start(forEver(*rec, [] { return nextFrame(); }, "nextFrame"));
  Journal system;
  rt.addSystem(&system);
  journal.clear();
  frames(1, 0.02);
  // The runtime was given the address of a local, so it has to let go before the test body ends.
  rt.removeSystem(&system);
  // Sequences due this frame resume between the frame step and the late
  // step, so whatever they move is where the late step (cameras, arrows) sees it.
  EXPECT_THAT(journal, ElementsAre("A.physics", "system.physicsStep", "A.afterPhysicsStep", "A.frame", "A.nextFrame",
                                   "A.scaled", "A.realtime", "A.late", "system.afterFrame", "A.endOfFrame",
                                   "system.endFrame"));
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
  // Marks Keeper to outlive its scene. The position set next is a recognisable value, showing
  // later that the same state came through and not a newly made object.
  rt.keepAlive(*keeper);
  keeper->transform().setLocalPosition({1, 2, 3});
  frames(1);
  journal.clear();

  rt.frame(kDt);  // the request happens inside this frame...
  rt.loadScene("Second");
  // loadScene has merely noted the request: the old scene is still active until the next frame
  // begins.
  EXPECT_EQ(rt.activeSceneName(), "First");
  journal.clear();
  rt.frame(kDt);  // ...and is carried out at the start of the next
  EXPECT_EQ(rt.activeSceneName(), "Second");
  // The old scene says its goodbyes before the new one is created, and the new one starts and
  // steps in that same frame. Keeper gets no hide, show or create from the change, and now steps
  // after the new scene's objects.
  EXPECT_THAT(journal, ElementsAre("Old.hide", "Old.destroy", "New.create", "New.show", "New.start", "New.frame",
                                   "Keeper.frame", "New.late", "Keeper.late"));
  ASSERT_NE(rt.find("Keeper"), nullptr);
  EXPECT_EQ(rt.find("Keeper")->transform().localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(rt.find("Old"), nullptr);
}

TEST_F(Lifecycle, FailedSceneBuildKeepsTheCurrentScene) {
  rt.registerScene("Broken", [](Runtime& r, Scene&) {
    // The object and its behaviour exist before the builder reports failure with false, so there
    // is something half-built to throw away.
    r.create("Half").add<Recorder>();
    return false;
  });
  loadNow("Good", [](Runtime& r) { r.create("G").add<Recorder>(); });
  rt.loadScene("Broken");
  frames(1);
  EXPECT_EQ(rt.activeSceneName(), "Good");
  EXPECT_NE(rt.find("G"), nullptr);
  EXPECT_EQ(rt.find("Half"), nullptr);
  // rfind with position 0 can match only at the very start, so this asks whether the entry begins
  // with "Half.". None may: the steps of a scene's objects must not run before its builder has
  // succeeded.
  for (auto& line : journal) EXPECT_EQ(line.rfind("Half.", 0), std::string::npos) << line;
}

TEST_F(Lifecycle, AnAliasBuildsItsTargetUnderTheTargetsName) {
  int built = 0;
  rt.registerScene("Modes", [&](Runtime& r, Scene&) {
    ++built;
    r.create("M");
    return true;
  });
  rt.registerScene("Other", [](Runtime&, Scene&) { return true; });
  // Each pair is alias, then target. "Levels" leads to a registered scene, "Chain" to another
  // alias and "Nowhere" to a name that was not registered.
  rt.setSceneAliases({{"Levels", "Modes"}, {"Chain", "Levels"}, {"Nowhere", "Missing"}});
  loadNow("Here", [](Runtime& r) { r.create("H"); });
  EXPECT_TRUE(rt.sceneKnown("Levels"));
  EXPECT_FALSE(rt.sceneKnown("Nowhere"));
  // One step only: an alias of an alias names no scene.
  EXPECT_FALSE(rt.sceneKnown("Chain"));

  rt.loadScene("Levels");
  frames(1);
  // The active name is the target's, not the alias that was asked for.
  EXPECT_EQ(rt.activeSceneName(), "Modes");
  EXPECT_NE(rt.find("M"), nullptr);

  auto progress = rt.loadSceneAsync("Levels");
  // Bounded at 20 frames, so a load that doesn't finish fails the test instead of hanging it.
  for (int i = 0; i < 20 && !progress->done; ++i) frames(1);
  EXPECT_TRUE(progress->done);
  EXPECT_FALSE(progress->failed);
  EXPECT_EQ(rt.activeSceneName(), "Modes");
  // One build for the direct load and one for the asynchronous one; asking sceneKnown builds
  // nothing.
  EXPECT_EQ(built, 2);
  // The alias's own name stays free for a real scene to be loaded under it.
  EXPECT_EQ(rt.sceneAnswering("Other"), "Other");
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
    // Sampled after each frame, including the one in which done turns true, so the last sample is
    // the final value, 1.
    seen.push_back(progress->progress);
  }
  ASSERT_TRUE(progress->done);
  EXPECT_FALSE(progress->failed);
  // At least three samples are wanted, which means the load was spread over several frames and did
  // not finish in the first.
  EXPECT_GT(seen.size(), 2u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_FLOAT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(rt.activeSceneName(), "Next");
}

TEST_F(Lifecycle, ClassWideInstanceReadsAbsentOnceDestroyed) {
  // Being static, it can be assigned in the lambda without a capture. It also outlives the
  // runtime's objects, so it must read absent by itself once its target is gone.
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
  // The component gets its own hide and destroy although its object stays active.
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
  // How often each call came; the test expects one of each for a single held frame.
  int held = 0, rendered = 0, ended = 0;
  void heldFrame(double) override { ++held; }
  void render() override { ++rendered; }
  void endFrame() override { ++ended; }
};

TEST_F(Lifecycle, AHeldFrameLeavesTheGameStillButKeepsInputAndServicesGoing) {
  Recorder* rec = nullptr;
  int ticks = 0;
  loadNow("S", [&](Runtime& r) { rec = &r.create("A").add<Recorder>(); });
  // The coroutine reaches ticks through this closure whenever it resumes, so the closure is kept
  // in a named local and not made as a temporary.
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
  // Switched off for the held frame, in which one render is expected, and back on before the test
  // ends.
  rt.setHeadless(false);
  journal.clear();
  double before = rt.time().time;
  long long frameCount = rt.time().frameCount;
  int ticksBefore = ticks;
  // Injected before the held frame and read after it, to show that input is still taken in while
  // the game stands still.
  rt.input().injectKey(Key::Escape, true);
  rt.heldFrame(kDt);
  EXPECT_TRUE(rt.input().pressed(Key::Escape));
  EXPECT_TRUE(journal.empty());
  // An exact comparison is right here: the clock must not have moved at all, and neither may the
  // frame count or the sequence.
  EXPECT_EQ(rt.time().time, before);
  EXPECT_EQ(rt.time().frameCount, frameCount);
  EXPECT_EQ(ticks, ticksBefore);
  EXPECT_EQ(counter.held, 1);
  EXPECT_EQ(counter.rendered, 1);
  EXPECT_EQ(counter.ended, 1);
  rt.setHeadless(true);
  rt.removeSystem(&counter);
}

// Asks for a scene as a full-screen ad closing would: inside a held frame.
class LoadWhenHeld : public System {
 public:
  // Keeps a reference to the runtime, which must therefore outlive it.
  LoadWhenHeld(Runtime& rt, std::string scene) : rt_(rt), scene_(std::move(scene)) {}
  void heldFrame(double) override { rt_.loadScene(scene_); }

 private:
  Runtime& rt_;
  std::string scene_;
};

class HeldFrameLoad : public Lifecycle {
 protected:
  void SetUp() override {
    // This override replaces the one that clears the journal, so it has to call it.
    Lifecycle::SetUp();
    // The builders run after the loop has ended, so they capture name by value; it points at a
    // string literal, which stays valid.
    for (const char* name : {"Second", "Third"})
      rt.registerScene(name, [name](Runtime& r, Scene&) {
        r.create(std::string("In") + name).add<Recorder>();
        return true;
      });
    loadNow("First", [](Runtime& r) { r.create("Old").add<Recorder>(); });
    frames(1);
  }
  // The asker is registered for one held frame and removed before it goes out of scope, so the
  // frames that follow cannot repeat the request.
  void heldFrameAsking(const std::string& scene) {
    LoadWhenHeld asker(rt, scene);
    rt.addSystem(&asker);
    rt.heldFrame(kDt);
    rt.removeSystem(&asker);
  }
};

TEST_F(HeldFrameLoad, IsCarriedOutAtTheStartOfTheNextFrame) {
  heldFrameAsking("Second");
  EXPECT_EQ(rt.activeSceneName(), "First");
  // The request made in the held frame is waiting, while the first scene is still in place.
  EXPECT_TRUE(rt.sceneChangePending());
  journal.clear();
  rt.frame(kDt);
  EXPECT_EQ(rt.activeSceneName(), "Second");
  EXPECT_THAT(journal, ElementsAre("Old.hide", "Old.destroy", "InSecond.create", "InSecond.show", "InSecond.start",
                                   "InSecond.frame", "InSecond.late"));
}

TEST_F(HeldFrameLoad, ANewerLoadAskedAfterItWins) {
  heldFrameAsking("Second");
  rt.loadScene("Third");  // between frames, after the held one
  // One frame would carry out the newer load; the further ones give a leftover request for
  // "Second" the chance to show itself.
  frames(3);
  EXPECT_EQ(rt.activeSceneName(), "Third");
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "InSecond.create"), 0);
}

}  // namespace
}  // namespace ih

#include "platform/core/log.hpp"

namespace ih {
namespace {

// Fails in its start and again in each frame step. The failed start does not stop its frame steps.
struct Faulty : Behaviour {
  IH_COMPONENT(Faulty)
  int frames = 0;
  void onStart() override { throw std::runtime_error("no start for you"); }
  void onFrame() override {
    // Counted before the throw, so the count shows how often the step was entered.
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
  // Two frames, two lines: a step that keeps failing is logged each time. The text names the class
  // and the object's path from the root, "Parent/Bad".
  EXPECT_EQ(log.count("onFrame of Faulty on Parent/Bad failed: broken"), 2);
}

// Counts the steps a component sees as it goes, to show each runs once.
class Farewell : public Behaviour {
 public:
  IH_COMPONENT(Farewell)
  void onDestroy() override { journal.push_back(object().name() + ".destroy"); }

 protected:
  // A second goodbye step beside onDestroy; a component handled twice would leave a duplicate of
  // either entry.
  void onDetach() override { journal.push_back(object().name() + ".detach"); }
};

// A parent and its child destroyed in the same frame, in either order: each
// says goodbye once, and both are gone at the end of the frame.
TEST_F(Lifecycle, AParentAndItsChildDestroyedTogetherEachGoOnce) {
  // The second round loads its scene over what is left of the first, so the clear after loading
  // also drops the goodbye of the first round's "Other".
  for (bool childFirst : {true, false}) {
    SceneObject *parent = nullptr, *child = nullptr;
    loadNow(childFirst ? "ChildFirst" : "ParentFirst", [&](Runtime& r) {
      parent = &r.create("Parent");
      parent->add<Farewell>();
      child = &r.create("Child", parent);
      child->add<Farewell>();
      r.create("Other").add<Farewell>();
    });
    journal.clear();  // the scene before goes as this one loads
    Ref<SceneObject> p(parent), c(child);
    if (childFirst) rt.destroy(*child);
    rt.destroy(*parent);
    if (!childFirst) rt.destroy(*child);
    frames(1);
    EXPECT_FALSE(p.get());
    EXPECT_FALSE(c.get());
    std::vector<std::string> seen = journal;
    // Sorted because the point is that each entry occurs once; the order between parent and child
    // is not checked here.
    std::sort(seen.begin(), seen.end());
    EXPECT_THAT(seen, ElementsAre("Child.destroy", "Child.detach", "Parent.destroy", "Parent.detach"))
        << (childFirst ? "child first" : "parent first");
    // "Other" must be the single root left, so the child has not been left behind as a root of its
    // own.
    ASSERT_EQ(rt.activeScene()->roots().size(), 1u);
    EXPECT_EQ(rt.activeScene()->roots()[0]->name(), "Other");
  }
}

// Only some steps overridden: those still run every frame, in hierarchy
// order, also for a subclass and for a behaviour added later.
class OnlyLate : public Behaviour {
 public:
  IH_COMPONENT(OnlyLate)
  void onLateFrame() override { journal.push_back(object().name() + ".late"); }
};
// Adds a frame step to the late step it inherits, so both must be found on an object of this
// class.
class LateAndFrame : public OnlyLate {
 public:
  void onFrame() override { journal.push_back(object().name() + ".frame"); }
};

// A has no frame entry, since its class overrides no frame step. C, added between frames to the
// running scene, gets create, show and start ahead of the third frame's steps and then follows its
// parent B in both walks.
TEST_F(Lifecycle, StepsAreCalledExactlyWhereTheyAreOverridden) {
  SceneObject* b = nullptr;
  loadNow("S", [&](Runtime& r) {
    r.create("A").add<OnlyLate>();
    b = &r.create("B");
    b->add<LateAndFrame>();
  });
  frames(2);
  rt.create("C", b).add<Recorder>();
  frames(1);
  EXPECT_THAT(journal, ElementsAre("B.frame", "A.late", "B.late", "B.frame", "A.late", "B.late", "C.create",
                                   "C.show", "C.start", "B.frame", "C.frame", "A.late", "B.late", "C.late"));
}

}  // namespace
}  // namespace ih

namespace ih {
namespace {

// Throws from every step; the log names each one.
struct ThrowsEverywhere : Behaviour {
  IH_COMPONENT(ThrowsEverywhere)
  void onCreate() override { throw std::runtime_error("create"); }
  void onShow() override { throw std::runtime_error("show"); }
  void onHide() override { throw std::runtime_error("hide"); }
  void onPhysicsStep() override { throw std::runtime_error("physics"); }
  void onLateFrame() override { throw std::runtime_error("late"); }
  // Not derived from std::exception, so there is no message to report; the line expected for it
  // stops at "failed".
  void onDestroy() override { throw 3; }
};

// The throwing behaviour is added first and shares its object with a Recorder, whose full set of
// entries shows that a throw does not cost its neighbour a step.
TEST_F(Lifecycle, EveryStepThatThrowsIsLoggedWithItsObjectAndTheOthersStillRun) {
  LogCapture log;
  SceneObject* bad = nullptr;
  loadNow("S", [&](Runtime& r) {
    bad = &r.create("Bad");
    bad->add<ThrowsEverywhere>();
    bad->add<Recorder>().recordPhysics = true;
  });
  frames(1, 0.02);
  // Hidden before it is destroyed, so the journal has one "Bad.hide": an object that is already
  // hidden is not hidden again on the way out.
  bad->setActive(false);
  rt.destroy(*bad);
  frames(1, 0.02);
  EXPECT_THAT(journal, ElementsAre("Bad.create", "Bad.show", "Bad.start", "Bad.physics", "Bad.frame", "Bad.late",
                                   "Bad.hide", "Bad.destroy"));
  for (const char* line :
       {"onCreate of ThrowsEverywhere on Bad failed: create", "onShow of ThrowsEverywhere on Bad failed: show",
        "onPhysicsStep of ThrowsEverywhere on Bad failed: physics",
        "onLateFrame of ThrowsEverywhere on Bad failed: late", "onHide of ThrowsEverywhere on Bad failed: hide",
        "onDestroy of ThrowsEverywhere on Bad failed"})
    EXPECT_TRUE(log.contains(line)) << line;
}

}  // namespace
}  // namespace ih
