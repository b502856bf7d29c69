// ironhaul: command line, data folder and store, then the windowed or headless driver.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/headless_driver.hpp"
#include "app/options.hpp"
#include "app/script.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/scene_files.hpp"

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

ih::app::ScriptHooks scriptHooks() {
  ih::app::ScriptHooks h;
  h.setInt = [](const std::string& k, int v) { ih::SavedSettings::current().setInt(k, v); };
  h.setFloat = [](const std::string& k, float v) { ih::SavedSettings::current().setFloat(k, v); };
  h.getInt = [](const std::string& k) { return ih::SavedSettings::current().getInt(k); };
  h.getFloat = [](const std::string& k) { return ih::SavedSettings::current().getFloat(k); };
  return h;
}

int runScript(ih::Runtime& rt, const ih::app::Options& opt) {
  std::ifstream in(opt.script);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<ih::app::ScriptCommand> commands;
  if (auto err = ih::app::parseScript(text.str(), commands)) {
    std::fprintf(stderr, "%s:%s\n", opt.script.c_str(), err->c_str() + 5);
    return 1;
  }
  ih::app::ScriptRunner runner(rt, scriptHooks(), std::move(commands), opt.fixedDt);
  rt.setHeadless(true);
  while (runner.beforeFrame() && !rt.quitRequested()) rt.frame(opt.fixedDt);
  if (runner.failed()) {
    // "line N: ..." becomes "FILE:N: ..."
    std::fprintf(stderr, "%s:%s\n", opt.script.c_str(), runner.failure().c_str() + 5);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ih::app::Options opt;
  if (auto code = ih::app::parseOptions(argc, argv, opt)) return *code;
  ih::logsink::setStderr(opt.verbose);

  std::string dataFolder = ih::resolveDataFolder(opt.dataDir);
  if (opt.prefs) {
    auto store = ih::openSavedSettings(dataFolder);
    ih::printSettings(*store, stdout);
    return 0;
  }
  ih::openRunLog(dataFolder);
  auto store = ih::openSavedSettings(dataFolder);

  ih::BuildSettings build;
  const std::string assetDir = IH_DEFAULT_ASSET_DIR;
  if (!ih::loadBuildSettings(assetDir, build)) {
    std::fprintf(stderr, "ironhaul: %s/settings.json could not be read (see the log)\n", assetDir.c_str());
    return 1;
  }

  ih::Runtime rt;
  rt.addSystem(store.get());
  registerBuiltInScenes(rt);
  ih::installSceneFiles(rt, assetDir);

  if (opt.play && !displayAvailable()) {
    std::printf("No display found: running headless.\n");
    opt.headless = true;
    if (opt.frames < 0 && opt.seconds < 0) opt.seconds = 5;
  }
  if (!opt.headless) {
    std::fprintf(stderr, "ironhaul: the window driver is not built yet; use --headless\n");
    return 1;
  }
  std::string first = opt.scene.empty() ? build.firstScene : opt.scene;
  {
    // The reason a first scene fails is in the log; say it on the terminal too.
    ih::LogCapture capture;
    if (!rt.loadSceneNow(first)) {
      std::string why;
      for (auto& line : capture.lines())
        if (line.level == ih::LogLevel::Error) why = line.text;
      std::fprintf(stderr, "ironhaul: scene \"%s\" could not be loaded: %s\n", first.c_str(), why.c_str());
      return 1;
    }
  }
  int code = 0;
  if (!opt.script.empty()) {
    code = runScript(rt, opt);
  } else {
    ih::app::RunLimits limits{opt.fixedDt, opt.frames, opt.seconds};
    ih::app::runHeadless(rt, limits);
  }
  rt.removeSystem(store.get());
  return code;
}
