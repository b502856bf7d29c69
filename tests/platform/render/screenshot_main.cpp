// render_screenshot OUT.png [FRAMES] [WIDTH] [HEIGHT] [es|desktop] [inspector|fullscreen|cameras|widgets|edge|glass|-]
//                   [offscreen|-] [SAMPLES] [RENDER_SCALE]
// Opens the window on the demo scene with an overlay that draws a known
// rectangle (or, with "widgets", the UI's canvas of every widget kind; with
// "edge", only a white square turned on black), asking SAMPLES per pixel, and
// writes the screen after FRAMES frames ("offscreen": with no display at
// all, as headless screenshots are taken), the 3D view drawn at RENDER_SCALE
// of the window's size (default 1; 0: as the GPU suits). Exit codes are
// runWindowed's (3: no window could be opened), or 4 when an error was logged.
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/window_driver.hpp"
#include "platform/core/log.hpp"
#include "platform/render/components.hpp"
#include "support/demo_scene.hpp"
#include "platform/render/overlay.hpp"
#include "support/demo_canvas.hpp"
#include "app/ui_overlay.hpp"
#include "platform/ui/ui_system.hpp"
#include "screenshot_layout.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_screenshot OUT.png [FRAMES] [WIDTH] [HEIGHT] [es|desktop] [inspector|fullscreen|cameras|notice]\n");
    return 2;
  }
  ih::app::WindowOptions o;
  o.screenshot = argv[1];
  o.frames = argc > 2 ? std::atoll(argv[2]) : 5;
  o.width = argc > 3 ? std::atoi(argv[3]) : 640;
  o.height = argc > 4 ? std::atoi(argv[4]) : 360;
  o.desktopGl = argc > 5 && std::string(argv[5]) == "desktop";
  o.offscreen = argc > 7 && std::string(argv[7]) == "offscreen";
  if (argc > 8) o.samples = std::atoi(argv[8]);  // the virtual display's CPU renderer would have none
  // Full size unless asked: the pictures are checked pixel by pixel.
  o.renderScale = argc > 9 ? static_cast<float>(std::atof(argv[9])) : 1.0f;

  ih::Runtime rt;
  rt.registerScene("Demo", [](ih::Runtime& r, ih::Scene&) {
    ih::buildDemoScene(r);
    return true;
  });
  if (!rt.loadSceneNow("Demo")) return 1;
  std::string extra = argc > 6 ? argv[6] : "";
  if (extra == "edge" || extra == "glass") {
    // Slanted white edges on black: only anti-aliasing makes grey pixels.
    // "glass": half-clear red over the left half, square and background.
    rt.registerScene("Edge", [glass = extra == "glass"](ih::Runtime& r, ih::Scene&) {
      ih::SceneObject& eye = r.create("Eye");
      eye.transform().setLocalPosition({0, 0, -6});
      auto& cam = eye.add<ih::Camera>();
      cam.clearFlags = ih::CameraClear::SolidColor;
      cam.backgroundColor = {0, 0, 0, 1};
      ih::SceneObject& square = r.create("Square");
      square.transform().setLocalEulerAngles({0, 0, 27});
      auto& m = square.add<ih::MeshRenderer>();
      m.size = {3, 3, 0.1f};
      m.material.unlit = true;
      m.castShadows = false;
      if (glass) {
        ih::SceneObject& pane = r.create("Pane");
        pane.transform().setLocalPosition({-2.5f, 0, -2});  // nearer the eye than the square
        auto& g = pane.add<ih::MeshRenderer>();
        g.size = {5, 8, 0.1f};
        g.material.unlit = true;
        g.material.color = {1, 0, 0, 0.5f};
        g.castShadows = false;
      }
      return true;
    });
    if (!rt.loadSceneNow("Edge")) return 1;
  }
  if (extra == "inspector") rt.input().injectKey(ih::Key::F1, true);
  if (extra == "notice") o.notice = [] { return std::string("Progress cannot be saved: the file is read-only"); };
  // Asked the way game code asks; the driver applies it on the next frame.
  if (extra == "fullscreen") rt.screen().setFullScreen(true);
  if (extra == "cameras") {
    // A corner view drawn after the main one (higher depth) that sees only
    // its background, and a full-screen camera that is switched off.
    ih::SceneObject& corner = rt.create("CornerCam");
    corner.transform().setLocalPosition({0, 300, 0});
    corner.transform().setLocalEulerAngles({-90, 0, 0});  // straight up at an empty sky
    auto& c = corner.add<ih::Camera>();
    c.depth = 1;
    c.clearFlags = ih::CameraClear::SolidColor;
    c.backgroundColor = {0, 0, 1, 1};
    c.viewportOrigin = {0.75f, 0.75f};
    c.viewportSize = {0.25f, 0.25f};
    ih::SceneObject& off = rt.create("OffCam");
    auto& o2 = off.add<ih::Camera>();
    o2.depth = 2;
    o2.clearFlags = ih::CameraClear::SolidColor;
    o2.backgroundColor = {1, 0, 0, 1};
    o2.setEnabled(false);
  }
  std::unique_ptr<ih::UiSystem> ui;
  if (extra == "widgets") {
    ui = std::make_unique<ih::UiSystem>(rt);
    rt.addSystem(ui.get());
    ih::buildUiDemoCanvas(rt);
    ih::installUiOverlay(rt);
  } else if (extra != "edge" && extra != "glass") {
    ih::setOverlayDrawer(rt, [](ImDrawList& list, int, int) {
      const auto& p = ih::testing::kOverlayPanel;
      list.AddRectFilled(ImVec2(p.x, p.y), ImVec2(p.x + p.w, p.y + p.h), IM_COL32(p.r, p.g, p.b, 255));
    });
  }
  ih::LogCapture log;
  int code = ih::app::runWindowed(rt, o);
  if (ui) rt.removeSystem(ui.get());
  // Any error line (a shader that does not build, a GL error) fails the run.
  for (const ih::LogLine& line : log.lines())
    if (line.level == ih::LogLevel::Error) {
      std::fprintf(stderr, "render_screenshot: %s\n", line.text.c_str());
      if (code == 0) code = 4;
    }
  return code;
}
