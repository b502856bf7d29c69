// Frame time at 1280x720, drawn for real: the game's own scenes through the
// window driver (the main menu; Career level 0 driven by the autopilot, as
// it comes, with its 3D view at the window's full size and with 4x
// anti-aliasing), and
// the demo scene grown to 500 meshes (shadows, sky, fog, lamp glows).
// Needs a display (DISPLAY=:99 under Xvfb); skipped with a message otherwise.
// On the software renderer the budgets are 6 ms (menu) and 12 ms (gameplay).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/game_setup.hpp"
#include "app/script.hpp"
#include "app/window_driver.hpp"
#include "platform/ads/local_ads.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/vehicle/autopilot.hpp"

#include "support/demo_scene.hpp"
#include "platform/render/components.hpp"
#include "platform/render/frame_scene.hpp"
#include "platform/render/gl_window.hpp"
#include "platform/render/renderer.hpp"

namespace {

constexpr int kMeshes = 500;

// Builds the demo scene with crates added until it holds `meshes` meshes.
// `distinct` gives every crate its own size, so nothing can share a batch.
void buildScene(ih::Runtime& rt, int meshes, bool distinct) {
  rt.registerScene("Bench", [meshes](ih::Runtime& r, ih::Scene&) {
    int base = 0;
    {
      ih::Runtime probe;
      probe.registerScene("Probe", [](ih::Runtime& p, ih::Scene&) {
        ih::buildDemoScene(p);
        return true;
      });
      probe.loadSceneNow("Probe");
      base = ih::collectFrameScene(probe).meshCount;
    }
    ih::buildDemoScene(r, std::max(0, meshes - base));
    return true;
  });
  rt.loadSceneNow("Bench");
  if (distinct) {
    float s = 0.6f;
    for (ih::MeshRenderer* m : rt.findAll<ih::MeshRenderer>())
      if (m->object().name() == "Crate") m->size = {s += 0.001f, 1, 1};
  }
}

void drawFrames(benchmark::State& state, bool distinct, bool shadows = true) {
  ih::GlWindow window;
  ih::GlWindowOptions o;
  o.width = 1280;
  o.height = 720;
  o.vsync = false;
  if (!window.open(o)) {
    state.SkipWithError(("no window to draw in: " + window.error()).c_str());
    return;
  }
  ih::Runtime rt;
  buildScene(rt, kMeshes, distinct);
  if (!shadows) rt.findFirst<ih::SunLight>()->shadows = false;
  ih::Renderer renderer(rt);
  if (!renderer.initGl()) {
    state.SkipWithError("the renderer's shaders do not run here");
    return;
  }
  rt.addSystem(&renderer);
  rt.setHeadless(false);
  window.drawableSize(rt.screen().width, rt.screen().height);
  for (int i = 0; i < 3; ++i) rt.frame(1.0 / 60);  // meshes and textures are made on first use
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    rt.frame(1.0 / 60);
    window.swap();
    glFinish();  // count the drawing, not just handing it over
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count() /
              std::max<double>(1, static_cast<double>(state.iterations()));
  char label[96];
  std::snprintf(label, sizeof label, "%.1f ms a frame, %s the 16 ms budget", ms, ms <= 16 ? "within" : "over");
  state.SetLabel(label);
  state.counters["meshes"] = renderer.lastStats().meshes;
  state.counters["culled"] = renderer.lastStats().culled;
  state.counters["draw_calls"] = renderer.lastStats().drawCalls;
  state.counters["batches"] = renderer.lastStats().batches;
  rt.removeSystem(&renderer);
}

void BM_Frame500MeshesBatched(benchmark::State& state) { drawFrames(state, false); }
void BM_Frame500MeshesEachItsOwnBatch(benchmark::State& state) { drawFrames(state, true); }
void BM_Frame500MeshesNoShadows(benchmark::State& state) { drawFrames(state, false, false); }

// The CPU side alone: walking the scene and grouping it into batches.
void BM_Collect500Meshes(benchmark::State& state) {
  ih::Runtime rt;
  buildScene(rt, kMeshes, false);
  for (auto _ : state) benchmark::DoNotOptimize(ih::collectFrameScene(rt).meshCount);
}

// A real scene through the window driver, as the game runs it (3D, UI
// overlay, present), uncapped. `script` gets it going; frames are timed from
// one step to the next once `measureFrom` says so, and the median is reported.
void realScene(benchmark::State& state, const char* scene, const char* script, double budgetMs, int samples = -1,
               float renderScale = -1, int width = 1280, int height = 720) {
  namespace fs = std::filesystem;
  std::string folder = (fs::temp_directory_path() / "ih-render-XXXXXX").string();
  if (!mkdtemp(folder.data())) return state.SkipWithError("no temporary folder");
  ih::BuildSettings build;
  if (!ih::loadBuildSettings(IH_DEFAULT_ASSET_DIR, build)) return state.SkipWithError("no settings file");
  auto store = ih::openSavedSettings("");
  std::vector<double> frames;
  // CPU of the whole process (the software renderer's threads too) over the
  // measured frames: a figure a busy machine does not inflate the way it
  // does wall time.
  auto cpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
  };
  // The main thread's own share: on a CPU renderer it shades vertices and
  // sets up and sorts every triangle, which the rasteriser threads then wait on.
  auto mainCpuNow = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
  };
  double cpuFrom = 0, cpuTo = 0, mainFrom = 0, mainTo = 0;
  for (auto _ : state) {
    ih::Runtime rt;
    rt.addSystem(store.get());
    ih::installSceneFiles(rt, IH_DEFAULT_ASSET_DIR);
    {
      ih::app::GameServices services(rt, build, folder, false);
      bool going = script == nullptr;
      ih::app::ScriptHooks hooks;
      hooks.click = [&services](ih::SceneObject& o) { return services.ui().click(o); };
      hooks.setInt = [](const std::string& k, int v) { ih::SavedSettings::current().setInt(k, v); };
      hooks.setFloat = [](const std::string& k, float v) { ih::SavedSettings::current().setFloat(k, v); };
      hooks.autopilot = [&going](bool on) {
        ih::Autopilot::setEnabledGlobally(on);
        going = true;
      };
      std::vector<ih::app::ScriptCommand> commands;
      ih::app::parseScript(script ? script : "wait 1000\n", commands);
      ih::app::ScriptRunner runner(rt, hooks, std::move(commands), 1.0 / 60);
      runner.applyLeadingSettings();
      if (!rt.loadSceneNow(scene)) return state.SkipWithError("the scene did not load");
      constexpr int kWarm = 30, kMeasured = 300;
      int counted = -kWarm;
      auto last = std::chrono::steady_clock::now();
      ih::app::WindowOptions w;
      w.vsync = false;
      w.maxFramesPerSecond = 0;
      w.skipUnchangedFrames = false;
      w.fixedFrameTime = true;
      w.samples = samples;
      w.renderScale = renderScale;
      w.width = width;
      w.height = height;
      w.step = [&](ih::Runtime& r, double dt) {
        auto now = std::chrono::steady_clock::now();
        if (going && counted == 0) cpuFrom = cpuNow(), mainFrom = mainCpuNow();
        if (going && counted++ >= 0) frames.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        if (counted == kMeasured) cpuTo = cpuNow(), mainTo = mainCpuNow();
        last = now;
        if (counted >= kMeasured || !runner.beforeFrame()) return r.requestQuit();
        ih::ads::frameOrHold(r, dt);
      };
      if (ih::app::runWindowed(rt, w) == ih::app::kNoWindow) return state.SkipWithError("no window to draw in");
      ih::Autopilot::setEnabledGlobally(false);
    }
    rt.removeSystem(store.get());
  }
  fs::remove_all(folder);
  if (frames.empty()) return state.SkipWithError("no frame was measured");
  std::sort(frames.begin(), frames.end());
  double median = frames[frames.size() / 2], p90 = frames[frames.size() * 9 / 10];
  state.counters["median_ms"] = median;
  state.counters["p90_ms"] = p90;
  state.counters["cpu_ms_per_frame"] = (cpuTo - cpuFrom) / static_cast<double>(frames.size());
  state.counters["main_cpu_ms_per_frame"] = (mainTo - mainFrom) / static_cast<double>(frames.size());
  char label[96];
  std::snprintf(label, sizeof label, "median %.1f ms, %s the %.0f ms budget", median,
                median <= budgetMs ? "within" : "over", budgetMs);
  state.SetLabel(label);
}

void BM_MainMenuFrame(benchmark::State& state) { realScene(state, "MainMenu", nullptr, 6); }
// The 3D view at the window's full size, whatever the GPU (the comparison
// for the smaller picture a CPU renderer gets).
void BM_MainMenuFrameFullSize(benchmark::State& state) { realScene(state, "MainMenu", nullptr, 6, -1, 1); }
void BM_MainMenuFrame4x3(benchmark::State& state) { realScene(state, "MainMenu", nullptr, 6, -1, -1, 1024, 768); }
// The other menus, each as it first shows (no budget of their own; the
// menu's is the measure).
void BM_ModeSelectionFrame(benchmark::State& state) { realScene(state, "ModeSelection", nullptr, 6); }
void BM_CareerLevelsFrame(benchmark::State& state) { realScene(state, "CareerLevels", nullptr, 6); }
void BM_GarageFrame(benchmark::State& state) { realScene(state, "Garage", nullptr, 6); }
void BM_StoreFrame(benchmark::State& state) { realScene(state, "Store", nullptr, 6); }

const char* kCareerLevel0Drive = R"(set float "Sound Value" 1
set float "Music Value" 1
set int "First Time Play" 1
set int Controlls 1
set int "Level Completed" 1
set int Modes 1
set int "Level Number" 0
wait until active Canvas/Objective/Dialog/Play true within 30
click Canvas/Objective/Dialog/Play
click "Canvas/Controls Hint/Box/OK"
autopilot on
wait 1000
)";

// As a player gets it: anti-aliased on a graphics card, not on a CPU renderer.
void BM_CareerLevel0Frame(benchmark::State& state) { realScene(state, "GamePlay", kCareerLevel0Drive, 12); }
// What the anti-aliasing costs: the same drive with 4 samples a pixel.
void BM_CareerLevel0FrameFullSize(benchmark::State& state) {
  realScene(state, "GamePlay", kCareerLevel0Drive, 12, -1, 1);
}
void BM_CareerLevel0FrameAntiAliased(benchmark::State& state) {
  realScene(state, "GamePlay", kCareerLevel0Drive, 12, 4);
}

BENCHMARK(BM_MainMenuFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainMenuFrameFullSize)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainMenuFrame4x3)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ModeSelectionFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CareerLevelsFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GarageFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StoreFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CareerLevel0Frame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CareerLevel0FrameFullSize)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CareerLevel0FrameAntiAliased)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Frame500MeshesBatched)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Frame500MeshesEachItsOwnBatch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Frame500MeshesNoShadows)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Collect500Meshes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
