// ironhaul: command line, then the windowed or headless driver.
#include <cstdio>
#include <cstdlib>

#include "app/headless_driver.hpp"
#include "app/options.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"

namespace {

bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Until scene files exist, the build's only scene is an empty one made in code.
void registerBuiltInScenes(ih::Runtime& rt) {
  rt.registerScene("Empty", [](ih::Runtime&, ih::Scene&) { return true; });
}

}  // namespace

int main(int argc, char** argv) {
  ih::app::Options opt;
  if (auto code = ih::app::parseOptions(argc, argv, opt)) return *code;
  ih::logsink::setStderr(opt.verbose);

  ih::Runtime rt;
  registerBuiltInScenes(rt);

  if (opt.play && !displayAvailable()) {
    std::printf("No display found: running headless.\n");
    opt.headless = true;
    if (opt.frames < 0 && opt.seconds < 0) opt.seconds = 5;
  }
  if (!opt.headless) {
    std::fprintf(stderr, "ironhaul: the window driver is not built yet; use --headless\n");
    return 1;
  }
  std::string first = opt.scene.empty() ? "Empty" : opt.scene;
  if (!rt.loadSceneNow(first)) {
    std::fprintf(stderr, "ironhaul: scene \"%s\" could not be loaded\n", first.c_str());
    return 1;
  }
  ih::app::RunLimits limits{opt.fixedDt, opt.frames, opt.seconds};
  ih::app::runHeadless(rt, limits);
  return 0;
}
