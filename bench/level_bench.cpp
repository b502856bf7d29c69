// A Career level as the game plays it, in-process and headless: the
// "GamePlay" scene loaded with the level chosen, the briefing closed, then
// 10 s of play at 60 frames a second with the autopilot driving.
//
//   build/bench/level_bench                       every Career level
//   build/bench/level_bench --benchmark_filter=/15 level 15 only
//
// The figure is the wall time of the load and the 600 frames together: the
// scene holds every level, so it shows what the inactive ones cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/game_setup.hpp"
#include "level/game_manager.hpp"
#include "level/level_objective.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "state/saved_keys.hpp"

namespace {

using namespace ih;

double loadAndPlay(int level) {
  auto store = SavedSettings::inMemory();
  Runtime rt;
  rt.addSystem(store.get());
  BuildSettings settings;
  loadBuildSettings(IH_DEFAULT_ASSET_DIR, settings);
  auto services = std::make_unique<app::GameServices>(rt, settings, "", false);
  installSceneFiles(rt, IH_DEFAULT_ASSET_DIR);
  store->setInt(keys::Modes, 1);
  store->setInt(keys::LevelNumber, level);
  store->setInt(keys::LevelCompleted, level + 1);
  store->setInt(keys::Controlls, 2);
  auto begin = std::chrono::steady_clock::now();
  rt.loadSceneNow("GamePlay");
  rt.frame(1.0 / 60);
  if (auto* brief = rt.findFirst<Level_Objective>()) brief->Play();
  Autopilot::setEnabledGlobally(true);
  for (int i = 0; i < 600; ++i) rt.frame(1.0 / 60);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  Autopilot::setEnabledGlobally(false);
  services.reset();
  rt.removeSystem(store.get());
  return s;
}

void BM_CareerLevelLoadAndTenSeconds(benchmark::State& state) {
  LogCapture quiet;  // the game's log lines stay out of the figures
  double total = 0;
  for (auto _ : state) {
    double s = loadAndPlay(static_cast<int>(state.range(0)));
    state.SetIterationTime(s);
    total += s;
  }
  state.counters["seconds"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CareerLevelLoadAndTenSeconds)->DenseRange(0, 15)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
