// One frame of a 2,000-object scene in which 1,000 sequences wait.
#include <benchmark/benchmark.h>

#include "platform/core/runtime.hpp"
#include "spinner.hpp"

namespace {

using ih::bench::Spinner;

class Waiter : public ih::Behaviour {
 public:
  IH_COMPONENT(Waiter)
  int loops = 0;
  // The interval is copied into the coroutine when onStart calls it, so changing the member later
  // does not alter a running loop.
  ih::Sequence loop(double every) {
    for (;;) {
      co_await ih::wait(every);
      ++loops;
    }
  }
  double every = 1;
  void onStart() override { start(loop(every)); }
};

void BM_FrameOf2000ObjectsWith1000Sequences(benchmark::State& state) {
  ih::Runtime rt;
  rt.registerScene("Bench", [](ih::Runtime& r, ih::Scene&) {
    // 200 groups of 10 objects, three levels deep, like vehicles with parts.
    for (int g = 0; g < 200; ++g) {
      auto& root = r.create("Group" + std::to_string(g));
      root.add<Spinner>();
      ih::SceneObject* parent = &root;
      for (int i = 1; i < 10; ++i) {
        // Parts 3, 6 and 9 hang from the root and the others from the part before, giving chains
        // such as 3, 4, 5.
        auto& o = r.create("Part" + std::to_string(i), i % 3 == 0 ? &root : parent);
        o.transform().setLocalPosition({float(i), 0, 0});
        if (i % 2 == 0) o.add<Spinner>();
        // Five waiters in each of 200 groups make the 1,000 sequences. Intervals run from 0.5 to
        // 6.5 s: group 1, part 3 gives 13 % 7 = 6, so 6.5 s.
        if (i <= 5) o.add<Waiter>().every = 0.5 + (g * 10 + i) % 7;
        parent = &o;
      }
    }
    return true;
  });
  rt.loadSceneNow("Bench");
  rt.frame(1.0 / 60);
  for (auto _ : state) rt.frame(1.0 / 60);
  state.counters["sequences"] = static_cast<double>(rt.scheduler().running());
}
BENCHMARK(BM_FrameOf2000ObjectsWith1000Sequences)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
