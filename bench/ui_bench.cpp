// UI cost per frame on the CPU: the demo canvas (every widget kind) laid out
// and routed by the UiSystem, and drawn into an ImGui draw list. The GPU
// side is the renderer's ImGui pass and is measured with the renderer.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "support/demo_canvas.hpp"
#include "platform/ui/draw.hpp"
#include "platform/ui/ui_system.hpp"

namespace {

struct UiBenchScene {
  ih::Runtime rt;
  ih::UiSystem ui{rt};
  UiBenchScene() {
    rt.screen().width = 1280;
    rt.screen().height = 720;
    rt.addSystem(&ui);
    rt.registerScene("Demo", [](ih::Runtime& r, ih::Scene&) {
      ih::buildUiDemoCanvas(r);
      return true;
    });
    rt.loadSceneNow("Demo");
  }
};

void BM_UiFrame(benchmark::State& state) {
  UiBenchScene s;
  for (auto _ : state) s.rt.frame(1 / 60.0);
}
BENCHMARK(BM_UiFrame);

void BM_UiDraw(benchmark::State& state) {
  UiBenchScene s;
  s.rt.frame(1 / 60.0);
  ImFontAtlas atlas;
  ih::loadUiFonts(s.rt, atlas);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGuiContext* ctx = ImGui::CreateContext(&atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = {1280, 720};
  io.DeltaTime = 1 / 60.0f;
  long long vertices = 0;
  for (auto _ : state) {
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    ih::drawCanvases(s.rt, *list, 1280, 720);
    vertices = list->VtxBuffer.Size;
    ImGui::EndFrame();
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  ImGui::DestroyContext(ctx);
  ih::clearUiFonts(s.rt);
}
BENCHMARK(BM_UiDraw);

}  // namespace

BENCHMARK_MAIN();
