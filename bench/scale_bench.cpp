// How the runtime's costs grow with the scene: 1k, 10k and 100k objects.
// Each figure should grow with the object count, not its square:
//   - building a scene (in code, and from a scene file);
//   - tearing a scene down while half its objects wait in a sequence;
//   - destroying the roots of a scene one at a time;
//   - registering rigid bodies with the physics world (1k, 10k);
//   - one frame, per object (flat from 1k to 100k).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigid_body.hpp"
#include "spinner.hpp"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

using ih::bench::Spinner;

class Waiter : public ih::Behaviour {
 public:
  IH_COMPONENT(Waiter)
  ih::Sequence loop() {
    for (;;) co_await ih::wait(1000);
  }
  void onStart() override { start(loop()); }
};

// Groups of ten objects, three levels deep, like vehicles with their parts;
// every other object spins, every other one waits in a sequence.
void buildGroups(ih::Runtime& r, int objects, bool sequences) {
  for (int g = 0; g < objects / 10; ++g) {
    auto& root = r.create("Group" + std::to_string(g));
    root.add<Spinner>();
    ih::SceneObject* parent = &root;
    for (int i = 1; i < 10; ++i) {
      auto& o = r.create("Part" + std::to_string(i), i % 3 == 0 ? &root : parent);
      o.transform().setLocalPosition({float(i), 0, 0});
      if (i % 2 == 0) o.add<Spinner>();
      if (sequences && i % 2 == 1) o.add<Waiter>();
      if (i % 3 != 0) parent = &o;
    }
  }
}

void registerGroups(ih::Runtime& rt, int objects, bool sequences) {
  rt.registerScene("Big", [=](ih::Runtime& r, ih::Scene&) {
    buildGroups(r, objects, sequences);
    return true;
  });
  rt.registerScene("Empty", [](ih::Runtime&, ih::Scene&) { return true; });
}

void perObject(benchmark::State& state, double totalSeconds, long long runs) {
  state.counters["ns_per_object"] =
      totalSeconds / std::max(1LL, runs) / static_cast<double>(state.range(0)) * 1e9;
}

void BM_BuildScene(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  double total = 0;
  for (auto _ : state) {
    ih::Runtime rt;
    registerGroups(rt, n, false);
    auto t = Clock::now();
    rt.loadSceneNow("Big");
    double s = since(t);
    state.SetIterationTime(s);
    total += s;
  }
  perObject(state, total, state.iterations());
}

// The same groups written as a scene file and read through the scene loader.
void BM_BuildSceneFromFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("ih-scale-" + std::to_string(n));
  fs::create_directories(dir / "scenes");
  {
    std::ofstream f(dir / "scenes" / "Big.json");
    f << "{\"objects\": [";
    for (int g = 0; g < n / 10; ++g) {
      f << (g ? "," : "") << "{\"name\": \"Group" << g << "\", \"position\": [" << g << ", 0, 0], \"children\": [";
      for (int i = 1; i < 10; ++i)
        f << (i > 1 ? "," : "") << "{\"name\": \"Part" << i << "\", \"position\": [" << i
          << ", 0, 0], \"children\": []}";
      f << "]}";
    }
    f << "]}";
  }
  double total = 0;
  for (auto _ : state) {
    ih::Runtime rt;
    ih::installSceneFiles(rt, dir.string());
    auto t = Clock::now();
    if (!rt.loadSceneNow("Big")) state.SkipWithError("the scene file did not load");
    double s = since(t);
    state.SetIterationTime(s);
    total += s;
  }
  perObject(state, total, state.iterations());
  fs::remove_all(dir);
}

// Half the objects wait in a sequence; the scene gives way to an empty one.
void BM_TeardownWithSequences(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ih::Runtime rt;
    registerGroups(rt, n, true);
    rt.loadSceneNow("Big");
    state.counters["sequences"] = static_cast<double>(rt.scheduler().running());
    auto t = Clock::now();
    rt.loadSceneNow("Empty");
    state.SetIterationTime(since(t));
  }
}

void BM_DestroyRootsOneByOne(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ih::Runtime rt;
    rt.registerScene("Roots", [n](ih::Runtime& r, ih::Scene&) {
      for (int i = 0; i < n; ++i) r.create("Root" + std::to_string(i));
      return true;
    });
    rt.loadSceneNow("Roots");
    std::vector<ih::SceneObject*> roots;
    for (auto& r : rt.activeScene()->roots()) roots.push_back(r.get());
    auto t = Clock::now();
    for (ih::SceneObject* r : roots) rt.destroy(*r);
    rt.flushDestroyed();
    state.SetIterationTime(since(t));
  }
}

// Each body a root with a box collider on a child, as the level props are.
void BM_RegisterBodies(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ih::Runtime rt;
    ih::PhysicsWorld world(rt);
    rt.registerScene("Bodies", [n](ih::Runtime& r, ih::Scene&) {
      for (int i = 0; i < n; ++i) {
        auto& o = r.create("Box" + std::to_string(i));
        o.transform().setLocalPosition({float(i % 100) * 3, 1, float(i / 100) * 3});
        o.add<ih::RigidBody>();
        r.create("Shape", &o).add<ih::BoxCollider>();
      }
      return true;
    });
    auto t = Clock::now();
    rt.loadSceneNow("Bodies");
    world.sync();
    state.SetIterationTime(since(t));
    state.counters["bodies"] = world.bodyCount();
  }
}

void BM_FramePerObject(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ih::Runtime rt;
  registerGroups(rt, n, true);
  rt.loadSceneNow("Big");
  rt.frame(1.0 / 60);
  double total = 0;
  for (auto _ : state) {
    auto t = Clock::now();
    rt.frame(1.0 / 60);
    double s = since(t);
    state.SetIterationTime(s);
    total += s;
  }
  perObject(state, total, state.iterations());
}

BENCHMARK(BM_BuildScene)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildSceneFromFile)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeardownWithSequences)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyRootsOneByOne)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterBodies)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramePerObject)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
