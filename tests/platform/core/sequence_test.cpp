// Timed sequences and delayed calls: when they resume, and when they stop.
#include <gmock/gmock.h>

#include "support/runtime_fixture.hpp"

namespace ih {
namespace {

using testing::RuntimeTest;

enum class From { Create, Show, Start, Physics, Frame, Late };

// Starts one sequence from the chosen step and records the frame it resumes on.
class Starter : public Behaviour {
 public:
  IH_COMPONENT(Starter)
  From from = From::Frame;
  WaitKind kind = WaitKind::Scaled;
  double seconds = 1.0;
  long long startedFrame = -1, resumedFrame = -1;
  bool started = false;

  Sequence waitThenNote() {
    startedFrame = frameClock().frameCount;
    if (kind == WaitKind::NextFrame)
      co_await nextFrame();
    else if (kind == WaitKind::EndOfFrame)
      co_await endOfFrame();
    else
      co_await wait(seconds);
    resumedFrame = frameClock().frameCount;
  }
  void maybeStart(From here) {
    if (here != from || started) return;
    started = true;
    start(waitThenNote());
  }
  void onCreate() override { maybeStart(From::Create); }
  void onShow() override { maybeStart(From::Show); }
  void onStart() override { maybeStart(From::Start); }
  void onPhysicsStep() override { maybeStart(From::Physics); }
  void onFrame() override { maybeStart(From::Frame); }
  void onLateFrame() override { maybeStart(From::Late); }
};

struct ScaleCase {
  double scale;
  long long framesToResume;  // -1: never within the run
};

class SequenceTiming : public RuntimeTest, public ::testing::WithParamInterface<std::tuple<From, ScaleCase>> {};

TEST_P(SequenceTiming, OneSecondWaitFollowsTheTimeScale) {
  // Plain variables, not a structured binding: the lambda below captures
  // `from`, which clang 14 does not allow for bindings.
  const From from = std::get<0>(GetParam());
  const ScaleCase sc = std::get<1>(GetParam());
  Starter* s = nullptr;
  loadNow("S", [&](Runtime& r) {
    s = &r.create("A").add<Starter>();
    s->from = from;
  });
  rt.time().timeScale = sc.scale;
  rt.time().fixedDuration = static_cast<float>(kDt);  // a physics step every frame, even at 0.5
  if (sc.scale == 0.0) rt.time().fixedDuration = 0.02f;
  frames(400);
  if (from == From::Physics && sc.scale == 0.0) {
    EXPECT_FALSE(s->started);  // no physics step runs at time scale 0
    return;
  }
  ASSERT_TRUE(s->started);
  if (sc.framesToResume < 0) {
    EXPECT_EQ(s->resumedFrame, -1);
  } else {
    EXPECT_EQ(s->resumedFrame - s->startedFrame, sc.framesToResume);
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllSteps, SequenceTiming,
    ::testing::Combine(::testing::Values(From::Create, From::Show, From::Start, From::Physics, From::Frame, From::Late),
                       ::testing::Values(ScaleCase{1.0, 60}, ScaleCase{0.5, 120}, ScaleCase{0.0, -1})));

struct InFrameCase {
  const char* name;
  From from;
  WaitKind kind;
  long long framesToResume;
};
void PrintTo(const InFrameCase& c, std::ostream* os) { *os << c.name; }

class WaitAskedInsideAFrame : public RuntimeTest, public ::testing::WithParamInterface<InFrameCase> {};

// Asked inside a frame, a next-frame wait skips the rest of this frame and an
// end-of-frame wait ends with it.
TEST_P(WaitAskedInsideAFrame, ResumesOnItsFrame) {
  const InFrameCase& c = GetParam();
  Starter* s = nullptr;
  loadNow("S", [&](Runtime& r) {
    s = &r.create("A").add<Starter>();
    s->from = c.from;
    s->kind = c.kind;
  });
  rt.time().fixedDuration = static_cast<float>(kDt);
  frames(3);
  ASSERT_TRUE(s->started);
  ASSERT_GE(s->startedFrame, 1);
  EXPECT_EQ(s->resumedFrame - s->startedFrame, c.framesToResume);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WaitAskedInsideAFrame,
    ::testing::Values(InFrameCase{"NextFrameFromPhysics", From::Physics, WaitKind::NextFrame, 1},
                      InFrameCase{"NextFrameFromFrame", From::Frame, WaitKind::NextFrame, 1},
                      InFrameCase{"NextFrameFromLate", From::Late, WaitKind::NextFrame, 1},
                      InFrameCase{"EndOfFrameFromPhysics", From::Physics, WaitKind::EndOfFrame, 0},
                      InFrameCase{"EndOfFrameFromFrame", From::Frame, WaitKind::EndOfFrame, 0},
                      InFrameCase{"EndOfFrameFromLate", From::Late, WaitKind::EndOfFrame, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the frames it sees, for ever.
Sequence countFrames(int& counter) {
  for (;;) {
    co_await nextFrame();
    ++counter;
  }
}

class Waits : public RuntimeTest {
 protected:
  Starter* host = nullptr;
  void SetUp() override {
    loadNow("S", [&](Runtime& r) {
      host = &r.create("Host").add<Starter>();
      host->from = From::Create;
      host->seconds = 1000;
    });
  }
};

TEST_F(Waits, RunsAtOnceUpToTheFirstWait) {
  int steps = 0;
  auto seq = [&]() -> Sequence {
    ++steps;
    co_await nextFrame();
    ++steps;
  };
  host->start(seq());
  EXPECT_EQ(steps, 1);
  frames(1);
  EXPECT_EQ(steps, 2);
}

TEST_F(Waits, RealtimeWaitIgnoresTimeScaleZero) {
  bool done = false;
  auto seq = [&]() -> Sequence {
    co_await waitRealtime(0.5);
    done = true;
  };
  rt.time().timeScale = 0;
  host->start(seq());
  frames(29);
  EXPECT_FALSE(done);
  frames(1);
  EXPECT_TRUE(done);
}

TEST_F(Waits, EndOfFrameResumesInTheSameFrameAfterLateSteps) {
  std::vector<long long> at;
  auto seq = [&]() -> Sequence {
    co_await endOfFrame();
    at.push_back(frameClock().frameCount);
    co_await endOfFrame();
    at.push_back(frameClock().frameCount);
  };
  frames(1);
  host->start(seq());  // between frames: resumes at the end of the next frame
  frames(2);
  EXPECT_THAT(at, ::testing::ElementsAre(2, 3));
}

using Awaiter = decltype(nextFrame());

struct RoundCase {
  const char* name;
  Awaiter (*wait)();
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

Sequence waitThenNote(Awaiter (*wait)(), std::vector<long long>& at) {
  co_await wait();
  at.push_back(frameClock().frameCount);
}

class StartedDuringARound : public Waits, public ::testing::WithParamInterface<RoundCase> {};

// A sequence started by one that the round resumed waits for the next round
// of its kind, even if its wait is due at once.
TEST_P(StartedDuringARound, WaitsForTheNextRound) {
  std::vector<long long> outer, inner;
  auto starter = [&]() -> Sequence {
    co_await GetParam().wait();
    outer.push_back(frameClock().frameCount);
    host->start(waitThenNote(GetParam().wait, inner));
  };
  frames(1);
  host->start(starter());
  frames(3);
  ASSERT_EQ(outer.size(), 1u);
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(outer[0], 2);
  EXPECT_EQ(inner[0], 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StartedDuringARound,
                         ::testing::Values(RoundCase{"Scaled", [] { return wait(0); }},
                                           RoundCase{"Realtime", [] { return waitRealtime(0); }},
                                           RoundCase{"EndOfFrame", [] { return endOfFrame(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Waits, PhysicsStepWaitResumesAfterEachStep) {
  int resumed = 0;
  auto seq = [&]() -> Sequence {
    for (;;) {
      co_await nextPhysicsStep();
      ++resumed;
    }
  };
  host->start(seq());
  frames(1, 0.1);  // 0.1 s holds five steps of 0.02 s
  EXPECT_EQ(resumed, 5);
}

TEST_F(Waits, EachStartIsAnIndependentCopy) {
  std::vector<int> order;
  auto seq = [&](int id, double s) -> Sequence {
    co_await wait(s);
    order.push_back(id);
  };
  host->start(seq(1, 0.5));
  host->start(seq(2, 0.25));
  host->start(seq(3, 0.5));
  EXPECT_EQ(host->runningSequences(), 3 + 1);
  frames(31);
  EXPECT_THAT(order, ::testing::ElementsAre(2, 1, 3));
}

TEST_F(Waits, DelayedCallRunsOnceAfterItsDelay) {
  int calls = 0;
  host->invoke([&] { ++calls; }, 0.5);
  frames(29);
  EXPECT_EQ(calls, 0);
  frames(100);
  EXPECT_EQ(calls, 1);
}

TEST_F(Waits, HidingTheObjectStopsSequencesButDisablingTheBehaviourDoesNot) {
  int ticks = 0;
  host->start(countFrames(ticks));
  host->setEnabled(false);
  frames(3);
  EXPECT_EQ(ticks, 3);
  host->object().setActive(false);
  frames(3);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(host->runningSequences(), 0);
  host->object().setActive(true);
  frames(3);
  EXPECT_EQ(ticks, 3);  // a stopped sequence does not come back
}

TEST_F(Waits, HidingAParentStopsTheChildsSequences) {
  auto& child = rt.create("Child", &host->object()).add<Starter>();
  bool done = false;
  auto seq = [&]() -> Sequence {
    co_await wait(0.1);
    done = true;
  };
  child.start(seq());
  host->object().setActive(false);
  host->object().setActive(true);
  frames(20);
  EXPECT_FALSE(done);
}

TEST_F(Waits, ASequenceThatHidesItsOwnObjectEndsSafely) {
  int after = 0;
  auto seq = [&]() -> Sequence {
    co_await nextFrame();
    host->object().setActive(false);  // stops this very sequence
    ++after;                          // still runs up to the next wait
    co_await nextFrame();
    ++after;
  };
  host->start(seq());
  frames(5);
  EXPECT_EQ(after, 1);
}

TEST_F(Waits, DestroyingTheOwnerStopsItsSequencesAtTheEndOfTheFrame) {
  int ticks = 0;
  host->start(countFrames(ticks));
  frames(1);
  rt.destroy(host->object());
  frames(1);  // the frame in which it goes still runs its sequence step
  int atDestroy = ticks;
  frames(3);
  EXPECT_EQ(ticks, atDestroy);
  EXPECT_EQ(rt.scheduler().running(), 0u);
}

TEST_F(Waits, StartingOnAnInactiveObjectIsRefused) {
  host->object().setActive(false);
  bool ran = false;
  auto seq = [&]() -> Sequence {
    ran = true;
    co_return;
  };
  EXPECT_FALSE(host->start(seq()));
  EXPECT_FALSE(ran);
}

TEST_F(Waits, StopEndsOneCopyOnly) {
  int a = 0, b = 0;
  SequenceId first = host->start(countFrames(a));
  host->start(countFrames(b));
  frames(2);
  host->stop(first);
  frames(2);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
}

TEST_F(Waits, AnExceptionEndsOnlyThatSequence) {
  auto bad = []() -> Sequence {
    co_await nextFrame();
    throw std::runtime_error("boom");
  };
  int ticks = 0;
  host->start(bad());
  host->start(countFrames(ticks));
  frames(3);
  EXPECT_EQ(ticks, 3);
}

Sequence noteAfter(double seconds, std::vector<std::string>& log, std::string name) {
  co_await wait(seconds);
  log.push_back(std::move(name));
}

// Waits due in the same frame resume in the order their sequences started,
// not in the order their waits end.
TEST_F(Waits, WaitsDueTogetherResumeInStartOrder) {
  std::vector<std::string> log;
  host->start(noteAfter(0.30, log, "first"));
  host->start(noteAfter(0.10, log, "second"));
  host->start(noteAfter(0.20, log, "third"));
  host->start(noteAfter(0.50, log, "later"));
  frames(1, 0.31);
  EXPECT_THAT(log, ::testing::ElementsAre("first", "second", "third"));
  frames(1, 0.31);
  EXPECT_THAT(log, ::testing::ElementsAre("first", "second", "third", "later"));
}

// A stopped copy's wait must not wake the copy that takes its place.
TEST_F(Waits, AStoppedWaitDoesNotWakeTheSequenceStartedAfterIt) {
  std::vector<std::string> log;
  SequenceId soon = host->start(noteAfter(0.1, log, "stopped"));
  host->stop(soon);
  host->start(noteAfter(5, log, "late"));
  frames(30);
  EXPECT_TRUE(log.empty());
  frames(300);
  EXPECT_THAT(log, ::testing::ElementsAre("late"));
}

// Thousands of copies started and stopped leave nothing behind that runs.
TEST_F(Waits, ManyStoppedCopiesLeaveOnlyTheLivingRunning) {
  std::vector<std::string> log;
  for (int round = 0; round < 20; ++round) {
    std::vector<SequenceId> ids;
    for (int i = 0; i < 200; ++i) ids.push_back(host->start(noteAfter(0.05 * (i % 7), log, "stopped")));
    for (SequenceId id : ids) host->stop(id);
    frames(1);
  }
  host->start(noteAfter(0.1, log, "kept"));
  frames(20);
  EXPECT_THAT(log, ::testing::ElementsAre("kept"));
  EXPECT_EQ(rt.scheduler().running(), 1u);  // the host's own 1000 s wait
}

}  // namespace
}  // namespace ih
