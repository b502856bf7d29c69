// Frame time of the demo scene grown to 500 meshes at 1280x720, drawn for
// real (window, shadows, sky, fog, lamp glows), against a 16 ms budget.
// Needs a display (DISPLAY=:99 under Xvfb); skipped with a message otherwise.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>

#include "platform/render/demo_scene.hpp"
#include "platform/render/components.hpp"
#include "platform/render/frame_scene.hpp"
#include "platform/render/gl_window.hpp"
#include "platform/render/renderer.hpp"

namespace {

constexpr int kMeshes = 500;

// Builds the demo scene with crates added until it holds `meshes` meshes.
// `distinct` gives every crate its own size, so nothing can share a batch.
void buildScene(ih::Runtime& rt, int meshes, bool distinct) {
  rt.registerScene("Bench", [meshes, distinct](ih::Runtime& r, ih::Scene&) {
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

BENCHMARK(BM_Frame500MeshesBatched)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Frame500MeshesEachItsOwnBatch)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Frame500MeshesNoShadows)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Collect500Meshes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
