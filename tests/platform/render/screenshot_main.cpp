// render_screenshot OUT.png [FRAMES] [WIDTH] [HEIGHT] [es|desktop] [inspector|fullscreen]
// Opens the window on the demo scene with an overlay that draws a known
// rectangle, and writes the screen after FRAMES frames. Exit codes are
// runWindowed's (3: no window could be opened).
#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/window_driver.hpp"
#include "platform/render/demo_scene.hpp"
#include "platform/render/overlay.hpp"
#include "screenshot_layout.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: render_screenshot OUT.png [FRAMES] [WIDTH] [HEIGHT] [es|desktop] [inspector|fullscreen]\n");
    return 2;
  }
  ih::app::WindowOptions o;
  o.screenshot = argv[1];
  o.frames = argc > 2 ? std::atoll(argv[2]) : 5;
  o.width = argc > 3 ? std::atoi(argv[3]) : 640;
  o.height = argc > 4 ? std::atoi(argv[4]) : 360;
  o.desktopGl = argc > 5 && std::string(argv[5]) == "desktop";

  ih::Runtime rt;
  rt.registerScene("Demo", [](ih::Runtime& r, ih::Scene&) {
    ih::buildDemoScene(r);
    return true;
  });
  if (!rt.loadSceneNow("Demo")) return 1;
  std::string extra = argc > 6 ? argv[6] : "";
  if (extra == "inspector") rt.input().injectKey(ih::Key::F1, true);
  // Asked the way game code asks; the driver applies it on the next frame.
  if (extra == "fullscreen") rt.screen().setFullScreen(true);
  ih::setOverlayDrawer([](ImDrawList& list, int, int) {
    const auto& p = ih::testing::kOverlayPanel;
    list.AddRectFilled(ImVec2(p.x, p.y), ImVec2(p.x + p.w, p.y + p.h), IM_COL32(p.r, p.g, p.b, 255));
  });
  return ih::app::runWindowed(rt, o);
}
