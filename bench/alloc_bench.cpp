// Heap allocations a frame makes, counted by replacing operator new in this
// program: Career level 0 driven by the autopilot, headless, at 60 frames a
// second (the game steps, physics, UI layout; no drawing). A frame loop that
// allocates a little every frame fragments the heap and costs time on a phone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/game_setup.hpp"
#include "app/script.hpp"
#include "platform/ads/local_ads.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/vehicle/autopilot.hpp"

namespace {
// Both totals are constant-initialised, so allocations made by static constructors before main are
// counted safely. They are atomic because other threads may allocate at the same time.
std::atomic<long long> gAllocations{0}, gBytes{0};
}  // namespace

// Counts the bytes asked for, not what malloc rounds them up to. A zero-size request becomes one
// byte, because malloc(0) may return null and that would be thrown as bad_alloc.
void* operator new(std::size_t n) {
  ++gAllocations;
  gBytes += static_cast<long long>(n);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array allocation is counted once. The deletes below
// all use free because the memory came from malloc.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

void BM_CareerLevel0AllocationsPerFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the X's in place, so the path has to sit in a writable string.
  std::string folder = (fs::temp_directory_path() / "ih-alloc-XXXXXX").string();
  if (!mkdtemp(folder.data())) return state.SkipWithError("no temporary folder");
  ih::BuildSettings build;
  if (!ih::loadBuildSettings(IH_DEFAULT_ASSET_DIR, build)) return state.SkipWithError("no settings file");
  auto store = ih::openSavedSettings("");
  ih::Runtime rt;
  rt.addSystem(store.get());
  ih::installSceneFiles(rt, IH_DEFAULT_ASSET_DIR);
  {
    ih::app::GameServices services(rt, build, folder, false);
    ih::app::ScriptHooks hooks;
    hooks.click = [&services](ih::SceneObject& o) { return services.ui().click(o); };
    hooks.setInt = [](const std::string& k, int v) { ih::SavedSettings::current().setInt(k, v); };
    hooks.setFloat = [](const std::string& k, float v) { ih::SavedSettings::current().setFloat(k, v); };
    hooks.autopilot = [](bool on) { ih::Autopilot::setEnabledGlobally(on); };
    std::vector<ih::app::ScriptCommand> commands;
    ih::app::parseScript(R"(set int "First Time Play" 1
set int Controlls 1
set int "Level Completed" 1
set int Modes 1
set int "Level Number" 0
wait until active Canvas/Objective/Dialog/Play true within 30
click Canvas/Objective/Dialog/Play
click "Canvas/Controls Hint/Box/OK"
autopilot on
wait 3
)",
                         commands);
    ih::app::ScriptRunner runner(rt, hooks, std::move(commands), 1.0 / 60);
    // Comes before the scene load, so the settings it applies are in place when the scene is
    // built.
    runner.applyLeadingSettings();
    if (!rt.loadSceneNow("GamePlay")) return state.SkipWithError("the scene did not load");
    while (runner.beforeFrame()) ih::ads::frameOrHold(rt, 1.0 / 60);  // driving, settled
    long long frames = 0, allocations = 0, bytes = 0;
    for (auto _ : state) {
      // The totals are read right before and after the frame, so only the difference counts and
      // the benchmark loop's own allocations stay out.
      long long a = gAllocations, b = gBytes;
      ih::ads::frameOrHold(rt, 1.0 / 60);
      allocations += gAllocations - a;
      bytes += gBytes - b;
      ++frames;
    }
    // The fixed 600 iterations keep the divisor above zero; 1,200 allocations over them would
    // report 2 per frame.
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
    // The switch is global and would outlast this runtime, so it is turned off again.
    ih::Autopilot::setEnabledGlobally(false);
  }
  rt.removeSystem(store.get());
  fs::remove_all(folder);
}
// A fixed count makes each run measure the same 10 s of driving (600 / 60).
BENCHMARK(BM_CareerLevel0AllocationsPerFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
