// ironhaul: command line, data folder and store, the game's services, then
// the windowed, headless or scripted driver.
#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/class_reference.hpp"
#include "app/demo_run.hpp"
#include "app/game_setup.hpp"
#include "app/headless_driver.hpp"
#include "app/live_reload.hpp"
#include "app/options.hpp"
#include "app/scene_check.hpp"
#include "app/script.hpp"
#include "app/script_devices.hpp"
#include "app/window_driver.hpp"
#include "frontend/load_error_screen.hpp"
#include "level/game_manager.hpp"
#include "mechanics/helicopter.hpp"
#include "platform/ads/local_ads.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/asset_cache.hpp"
#include "platform/core/asset_folder.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/log.hpp"
#include "platform/core/open_link.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/sdl/libraries_ahead.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/vehicle/autopilot.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace {

// The window run's libraries opened ahead (see libraries_ahead.hpp); told
// when the first frame is shown.
ih::sdl::LibrariesAhead* gLibrariesAhead = nullptr;

bool displayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// A scene with nothing in it, for tools and tests of the driver itself.
void registerBuiltInScenes(ih::Runtime& rt) {
  rt.registerScene("Empty", [](ih::Runtime&, ih::Scene&) { return true; });
}

ih::app::ScriptHooks scriptHooks(ih::UiSystem& ui, const std::string& dataFolder) {
  ih::app::ScriptHooks h;
  h.dataFileLines = [dataFolder](const std::string& name) -> std::optional<std::vector<std::string>> {
    std::ifstream in(dataFolder + "/" + name);
    if (dataFolder.empty() || !in) return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  h.click = [&ui](ih::SceneObject& o) { return ui.click(o); };
  h.pointerDown = [&ui](ih::SceneObject& o) { return ui.pointerDown(o); };
  h.pointerUp = [&ui](ih::SceneObject& o) { return ui.pointerUp(o); };
  h.pointerObstacle = [&ui](ih::SceneObject& o) { return ui.pointerObstacle(o); };
  h.setToggle = [&ui](ih::SceneObject& o, bool on) { return ui.setToggle(o, on); };
  h.labelText = [](ih::SceneObject& o) { return ih::labelText(o); };
  h.placeVehicle = [](ih::SceneObject& o, double x, double y, double z) {
    auto* v = o.get<ih::VehicleController>();
    if (!v) return false;
    v->placeAt({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}, o.transform().rotation());
    return true;
  };
  h.rotorSpeed = [](ih::SceneObject& o) -> std::optional<float> {
    if (auto* r = o.get<ih::HeliRotorController>()) return r->RotarSpeed();
    return std::nullopt;
  };
  h.sliderValue = [](ih::SceneObject& o) -> std::optional<float> {
    if (auto* s = o.get<ih::Slider>()) return s->value();
    return std::nullopt;
  };
  h.imageAlpha = [](ih::SceneObject& o) -> std::optional<float> {
    if (auto* i = o.get<ih::Image>()) return i->color.a;
    return std::nullopt;
  };
  h.picture = [](ih::SceneObject& o) -> std::optional<std::string> {
    if (auto* img = o.get<ih::Image>()) return img->sprite;
    return std::nullopt;
  };
  h.audioPlaying = [](ih::SceneObject& o) -> std::optional<bool> {
    if (auto* a = o.get<ih::AudioSource>()) return a->isPlaying();
    return std::nullopt;
  };
  h.setInt = [](const std::string& k, int v) { ih::SavedSettings::current().setInt(k, v); };
  h.setFloat = [](const std::string& k, float v) { ih::SavedSettings::current().setFloat(k, v); };
  h.getInt = [](const std::string& k) { return ih::SavedSettings::current().getInt(k); };
  h.getFloat = [](const std::string& k) { return ih::SavedSettings::current().getFloat(k); };
  h.autopilot = [](bool on) { ih::Autopilot::setEnabledGlobally(on); };
  h.levelFlag = [](const std::string& name) -> std::optional<bool> {
    ih::gameManager* gm = ih::gameManager::instance.get();
    if (!gm) return std::nullopt;
    if (name == "isGunAttach") return gm->isGunAttach;
    if (name == "isMissionCompleted") return gm->isMissionCompleted;
    if (name == "isObjective") return gm->isObjective;
    if (name == "isPause") return gm->isPause;
    if (name == "fading") return gm->FadeImage && gm->FadeImage->enabled();
    return std::nullopt;
  };
  return h;
}

std::optional<std::string> readFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The line shown over the game while its progress cannot be saved.
std::string saveNotice() {
  const std::string& problem = ih::SavedSettings::current().saveProblem();
  return problem.empty() ? std::string() : "Progress cannot be saved: " + problem;
}

int printPrefs(const std::string& dataFolder) {
  std::string problem;
  auto store = ih::SavedSettings::readOnly(ih::savedSettingsPath(dataFolder), problem);
  if (!store) {
    std::fprintf(stderr, "ironhaul: saved settings cannot be read: %s\n", problem.c_str());
    return 1;
  }
  ih::printSettings(*store, stdout);
  return 0;
}

// The routes of the autopilots on show, for the inspector's overview.
std::vector<std::vector<ih::Vec3>> autopilotRoutes(ih::Runtime& rt) {
  std::vector<std::vector<ih::Vec3>> routes;
  for (ih::Autopilot* a : rt.findAll<ih::Autopilot>()) routes.push_back(a->points());
  return routes;
}

ih::app::WindowOptions windowOptions(const ih::app::Options& opt, ih::Runtime& rt) {
  ih::app::WindowOptions w;
  w.width = opt.width;
  w.height = opt.height;
  w.fullscreen = opt.fullscreen;
  w.screenshot = opt.screenshot;
  w.frames = opt.frames;
  w.seconds = opt.seconds;
  w.fixedDt = opt.fixedDt;
  w.maxFramesPerSecond = opt.maxFps;
  w.samples = opt.samples;
  w.renderScale = opt.renderScale;
  w.step = [](ih::Runtime& r, double dt) { ih::ads::frameOrHold(r, dt); };
  w.notice = saveNotice;
  if (gLibrariesAhead && !opt.headless)
    w.firstFrameShown = [] { gLibrariesAhead->remember(); };
  // The inspector's overview: routes drawn, the pointer's point on the colliders.
  w.routes = [&rt] { return autopilotRoutes(rt); };
  w.groundPick = [&rt](ih::Vec3 from, ih::Vec3 dir) -> std::optional<ih::Vec3> {
    ih::RaycastHit hit;
    if (const ih::PhysicsWorld* world = ih::PhysicsWorld::of(rt); world && world->raycast(from, dir, 5000, hit))
      return hit.point;
    return std::nullopt;
  };
  return w;
}

bool loadFirstScene(ih::Runtime& rt, const std::string& name) {
  // The reason a first scene fails is in the log; say it on the terminal too.
  ih::LogCapture capture;
  if (rt.loadSceneNow(name)) return true;
  std::string why;
  for (auto& line : capture.lines())
    if (line.level == ih::LogLevel::Error) why = line.text;
  std::fprintf(stderr, "ironhaul: scene \"%s\" could not be loaded: %s\n", name.c_str(), why.c_str());
  return false;
}

// A headless run has no one to show a browser to: links are logged, not opened.
bool recordLink(const std::string& url) {
  ih::debugLog("link recorded, not opened (headless run): " + url);
  return true;
}

// SIGINT / SIGTERM during a script: the run stops between frames and says
// where it was, instead of vanishing as if it had passed or failed.
volatile std::sig_atomic_t gStopSignal = 0;
extern "C" void onStopSignal(int sig) { gStopSignal = sig; }

class StopSignals {
 public:
  StopSignals() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &oldInt_);
    sigaction(SIGTERM, &sa, &oldTerm_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
  }

 private:
  struct sigaction oldInt_ {}, oldTerm_ {};
};

// The window run, or with `offscreen` the same frames drawn with no display
// (headless pictures). One line says why when no GL context can be had.
int runDrawn(ih::Runtime& rt, ih::app::WindowOptions w, bool offscreen) {
  w.offscreen = offscreen;
  std::string why;
  int code = ih::app::runWindowed(rt, w, &why);
  if (code != ih::app::kNoWindow) return code;
  if (offscreen) {
    std::fprintf(stderr, "ironhaul: no off-screen GL context could be made for the picture (%s)\n", why.c_str());
    return 2;
  }
  std::fprintf(stderr, "ironhaul: no window could be opened (%s); try --headless\n", why.c_str());
  return code;
}

// Runs a script; its leading "set" lines are carried out before the first
// scene loads. With a display (and no --headless) it runs in the window, so
// its screenshots show the game.
int runScript(ih::Runtime& rt, ih::UiSystem& ui, const ih::app::Options& opt, const std::string& firstScene,
              const std::string& dataFolder, const std::string& text) {
  const std::string& name = opt.script;
  std::vector<ih::app::ScriptCommand> commands;
  if (auto err = ih::app::parseScript(text, commands)) {
    std::fprintf(stderr, "%s:%s\n", name.c_str(), err->c_str() + 5);  // "line N: ..." -> "FILE:N: ..."
    return 1;
  }
  // A headless script that takes pictures draws off-screen: the same frames
  // as in a window, with no display needed.
  const bool pictures = std::any_of(commands.begin(), commands.end(), [](const ih::app::ScriptCommand& c) {
    return !c.words.empty() && c.words[0] == "screenshot";
  });
  const bool drawn = !opt.headless || pictures;
  std::string pendingShot;
  ih::app::ScriptHooks hooks = scriptHooks(ui, dataFolder);
  if (drawn)
    hooks.screenshot = [&pendingShot](const std::string& path) {
      pendingShot = path;
      return true;
    };
  // Fingers and the pad go through the window's own translation of SDL events.
  ih::app::ScriptDevices devices(rt);
  hooks.touchPoint = [&ui](ih::SceneObject& o) { return ui.pressPoint(o); };
  hooks.finger = [&devices](long long id, float x, float y, bool down) { devices.finger(id, x, y, down); };
  hooks.fingerMove = [&devices](long long id, float x, float y) { devices.fingerMove(id, x, y); };
  hooks.plugPad = [&devices] { return devices.plugPad(); };
  hooks.padButton = [&devices](int b, bool down) { devices.padButton(b, down); };
  hooks.padAxis = [&devices](int a, float v) { devices.padAxis(a, v); };
  hooks.tilt = [&devices](float degrees) { devices.tilt(degrees); };
  hooks.padTilt = [&devices](float degrees) { devices.padTilt(degrees); };
  ih::app::ScriptRunner runner(rt, hooks, std::move(commands), opt.fixedDt);
  StopSignals stopSignals;
  runner.applyLeadingSettings();
  if (!runner.failed()) {
    if (!loadFirstScene(rt, firstScene)) return 1;
    if (!drawn) {
      while (!gStopSignal && runner.beforeFrame() && !rt.quitRequested()) ih::ads::frameOrHold(rt, opt.fixedDt);
    } else {
      ih::app::WindowOptions w = windowOptions(opt, rt);
      w.fixedFrameTime = true;
      w.step = [&runner](ih::Runtime& r, double dt) {
        if (!gStopSignal && runner.beforeFrame())
          ih::ads::frameOrHold(r, dt);
        else
          r.requestQuit();
      };
      w.screenshotRequest = [&pendingShot] { return std::exchange(pendingShot, std::string()); };
      if (int code = runDrawn(rt, w, opt.headless)) return code;
    }
  }
  if (int sig = gStopSignal) {
    std::fprintf(stderr, "%s:%d: interrupted by %s before the script ended\n", name.c_str(), runner.currentLine(),
                 sig == SIGINT ? "SIGINT" : "SIGTERM");
    return 128 + sig;
  }
  if (runner.failed()) {
    std::fprintf(stderr, "%s:%s\n", name.c_str(), runner.failure().c_str() + 5);
    return 1;
  }
  return 0;
}

// Plays the demonstration and tells what happened, as a player would see it.
int runDemo(ih::Runtime& rt, ih::UiSystem& ui, ih::app::Options& opt, const std::string& firstScene,
            const std::string& dataFolder) {
  ih::LogCapture log;
  std::string briefing;
  opt.script = "(demo)";
  int code = runScript(rt, ui, opt, firstScene, dataFolder, ih::app::demoScript());
  if (ih::SceneObject* text = rt.findIncludingInactive("Canvas/Objective/Dialog/Text"))
    briefing = ih::labelText(*text).value_or("");
  std::printf("Briefing: %s\n", briefing.c_str());
  for (const auto& line : log.lines()) {
    const std::string& t = line.text;
    if (t.rfind("levelCompelte", 0) == 0 || t.rfind("Level Number 0 Level", 0) == 0 || t == "Mission Completed Manager" ||
        t.rfind("collider name==", 0) == 0 || t == "damage")
      std::printf("  %s\n", t.c_str());
  }
  bool completed = code == 0;
  std::printf("Outcome: %s\n", completed ? "mission completed" : "the level was not completed");
  std::printf("Analytics events (%s/analytics.jsonl):\n", dataFolder.c_str());
  if (auto events = readFile(dataFolder + "/analytics.jsonl")) std::printf("%s", events->c_str());
  std::printf("Saved settings of this run are in %s\n", dataFolder.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  ih::app::Options opt;
  if (auto code = ih::app::parseOptions(argc, argv, opt)) return *code;
  ih::logsink::setStderr(opt.verbose);
  if (opt.classes) {
    ih::app::registerAllClasses();
    std::fputs(ih::app::classReference().c_str(), stdout);
    return 0;
  }
  // The checker reads assets only: no data folder, store, display or log file.
  if (opt.check) {
    std::string looked;
    const std::string assetDir = ih::findAssetFolder(ih::executableFolder(), IH_ASSETS_FROM_BINARY, looked);
    if (assetDir.empty()) {
      std::fprintf(stderr, "ironhaul: no asset folder found (looked in %s); set %s to the assets folder\n",
                   looked.c_str(), ih::kAssetFolderVariable);
      return 1;
    }
    ih::app::registerAllClasses();
    return ih::app::runCheck(assetDir, opt.checkScenes, stdout);
  }

  // The player's own cache, even for the demo's fresh data folder.
  const std::string cacheFolder = ih::resolveCacheFolder(opt.dataDir);
  // Without a display, ./run shows the game playing itself headless.
  bool demo = opt.play && !displayAvailable() && opt.script.empty();
  if (demo) {
    std::printf("No display found: playing Career level 0 headless with the autopilot.\n");
    opt.headless = true;
    if (opt.dataDir.empty()) opt.dataDir = ih::app::makeDemoDataFolder();
    if (opt.scene.empty()) opt.scene = "GamePlay";
  }
  // Without a display a window would open nowhere and run unseen forever.
  // Scripts then run headless, as they do with --headless.
  if (!opt.headless && !opt.prefs && !displayAvailable() && !std::getenv("SDL_VIDEODRIVER")) {
    if (opt.script.empty() || !opt.screenshot.empty()) {
      std::fprintf(stderr, "ironhaul: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); use --headless\n");
      return 2;
    }
    opt.headless = true;
  }
  // A window run opens the libraries its window will want while it reads its
  // settings and its first scene.
  std::optional<ih::sdl::LibrariesAhead> librariesAhead;
  if (!opt.headless && !opt.prefs) {
    librariesAhead.emplace(ih::AssetCache(cacheFolder));
    gLibrariesAhead = &*librariesAhead;
  }
  std::string why;
  // --prefs only reads: it makes no folder, no store and no lock.
  std::string dataFolder = ih::resolveDataFolder(opt.dataDir, !opt.prefs, &why);
  if (dataFolder.empty()) {
    std::fprintf(stderr, "ironhaul: %s\n", why.c_str());
    return 2;
  }
  if (opt.prefs) return printPrefs(dataFolder);
  if (std::string problem = ih::folderWriteProblem(dataFolder); !problem.empty()) {
    std::fprintf(stderr, "ironhaul: %s; choose another with --data-dir\n", problem.c_str());
    return 2;
  }
  // Taken before the log is opened: a second game must not wipe the first's log.
  ih::DataFolderLock lock;
  if (!lock.acquire(dataFolder, why)) {
    std::fprintf(stderr, "ironhaul: %s\n", why.c_str());
    return 2;
  }
  // In a window the player sees a notice instead (see saveNotice).
  if (std::string problem = ih::storeWriteProblem(dataFolder); !problem.empty() && opt.headless) {
    std::fprintf(stderr, "ironhaul: %s\n", problem.c_str());
    return 2;
  }
  ih::openRunLog(dataFolder);
  // Declared before the runtime: behaviours still write settings as it shuts down.
  auto store = ih::openSavedSettings(dataFolder);
  if (!store->saveProblem().empty() && opt.headless)
    std::fprintf(stderr, "ironhaul: progress cannot be saved for now (%s); the game goes on and saves once it can\n",
                 store->saveProblem().c_str());

  ih::BuildSettings build;
  std::string looked;
  const std::string assetDir = ih::findAssetFolder(ih::executableFolder(), IH_ASSETS_FROM_BINARY, looked);
  if (assetDir.empty()) {
    std::fprintf(stderr, "ironhaul: no asset folder found (looked in %s); set %s to the assets folder\n", looked.c_str(),
                 ih::kAssetFolderVariable);
    return 1;
  }
  ih::debugLog("asset folder: " + assetDir);
  {
    ih::LogCapture capture;
    if (!ih::loadBuildSettings(assetDir, build)) {
      // The line names the file within assets/; say which assets/.
      std::string why = capture.lines().empty() ? "settings.json could not be read" : capture.lines().back().text;
      std::fprintf(stderr, "ironhaul: %s/%s\n", assetDir.c_str(), why.c_str());
      return 1;
    }
  }

  ih::Runtime rt;
  rt.setHeadless(opt.headless);
  if (opt.headless) ih::setLinkOpener(recordLink);
  rt.addSystem(store.get());
  registerBuiltInScenes(rt);
  ih::installSceneFiles(rt, assetDir);
  if (!opt.scene.empty() && !rt.sceneKnown(opt.scene)) {
    std::fprintf(stderr, "ironhaul: --scene %s: no such scene (looked for %s/scenes/%s.json)\n", opt.scene.c_str(),
                 assetDir.c_str(), opt.scene.c_str());
    rt.removeSystem(store.get());
    return 2;
  }
  int code = 0;
  {
    ih::app::GameServices services(rt, build, dataFolder, !opt.headless, cacheFolder);
    std::string first = opt.scene.empty() ? build.firstScene : opt.scene;
    // A scene change that fails leaves no screen waiting forever: a window
    // shows the error screen, a headless run stops with the reason.
    std::string loadFailure;
    if (opt.headless)
      rt.onSceneLoadFailed([&rt, &loadFailure](const std::string& scene, const std::string& why) {
        if (loadFailure.empty()) loadFailure = "scene \"" + scene + "\" could not be loaded: " + why;
        rt.requestQuit();
      });
    else
      ih::showLoadFailuresOnScreen(rt);
    if (demo) {
      code = runDemo(rt, services.ui(), opt, first, dataFolder);
    } else if (!opt.script.empty()) {
      auto text = readFile(opt.script);
      code = text ? runScript(rt, services.ui(), opt, first, dataFolder, *text) : 2;
    } else if (!loadFirstScene(rt, first)) {
      code = 1;
    } else if (opt.headless && opt.screenshot.empty()) {
      ih::app::RunLimits limits{opt.fixedDt, opt.frames, opt.seconds};
      ih::app::runHeadless(rt, limits);
    } else if (opt.headless || !opt.screenshot.empty()) {
      code = runDrawn(rt, windowOptions(opt, rt), opt.headless);
    } else {
      // A designer's window run: saved scene and prefab files come back in place.
      ih::app::LiveReload reload(rt, assetDir);
      ih::app::WindowOptions w = windowOptions(opt, rt);
      w.notice = [&reload] {
        return reload.error().empty() ? saveNotice() : "Not reloaded: " + reload.error();
      };
      code = runDrawn(rt, w, false);
    }
    if (!loadFailure.empty()) {
      std::fprintf(stderr, "ironhaul: %s\n", loadFailure.c_str());
      code = 1;
    }
    rt.onSceneLoadFailed({});
  }
  rt.removeSystem(store.get());
  return code;
}
