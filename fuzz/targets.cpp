/*
 * Feeds raw bytes to the readers of scene files, automation scripts, saved settings and build
 * settings. Entries that read from disk write the bytes into a subfolder of one temporary folder
 * per process, emptied on each call, so an input does not meet the files of the one before. The
 * scene and script entries each build a Runtime of their own, while the registered fuzz classes
 * and the work folder last from input to input. Callers reach the entries through entryNamed.
 */
#include "fuzz/targets.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/script.hpp"
#include "platform/ads/ad_settings.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/settings_store.hpp"
#include "platform/data/build_settings.hpp"
#include "platform/data/class_description.hpp"
#include "platform/data/scene_files.hpp"

namespace ih::fuzz {

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, emptied before each input and removed
// when the process ends (every regression case is a process of its own).
const std::string& workFolder() {
  // Made on first use. The destructor runs on a normal exit only: after an abort the folder stays,
  // with the last input still in it.
  static const struct Folder {
    std::string path = [] {
      std::string pattern = (fs::temp_directory_path() / "ih_fuzz_XXXXXX").string();
      if (!mkdtemp(pattern.data())) std::abort();
      return pattern;
    }();
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } folder;
  return folder.path;
}

// Removes what an earlier input left under this name, then creates the folder again. Failures go
// to ec and are not reported.
std::string freshFolder(const std::string& name) {
  std::string dir = workFolder() + "/" + name;
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  return dir;
}

// Binary mode keeps the bytes exactly as given, and size 0 leaves an empty file. The stream closes
// on return, so the reader that follows sees the whole content.
void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Components with every kind of field a scene file can set.
class FuzzLamp : public Component {
 public:
  IH_COMPONENT(FuzzLamp)
  float power = 0;
  template <class D>
  static void describe(D& d) {
    d.field("power", &FuzzLamp::power);
  }
};

// Covers plain values, vectors, an enum, lists, references to an object and to a component, and
// bindings, so an input can reach the conversion of each. A kind of field added to the scene
// format needs a member here and a line in describe.
class FuzzDoor : public Behaviour {
 public:
  IH_COMPONENT(FuzzDoor)
  enum class Mode { Open, Shut };
  int count = 0;
  float speed = 1;
  bool locked = false;
  std::string label;
  Vec2 size;
  Vec3 offset;
  Quat turn;
  Color tint;
  Mode mode = Mode::Open;
  std::vector<int> ids;
  std::vector<Vec3> points;
  Ref<SceneObject> panel;
  Ref<FuzzLamp> lamp;
  std::vector<Ref<SceneObject>> stops;
  Bindings onClick;
  // Targets for the bindings in onClick, one without an argument and one taking an int. They do
  // nothing, as only the lookup and the call matter.
  void Open() {}
  void Pick(int) {}
  template <class D>
  static void describe(D& d) {
    d.field("count", &FuzzDoor::count);
    d.field("speed", &FuzzDoor::speed);
    d.field("locked", &FuzzDoor::locked);
    d.field("label", &FuzzDoor::label);
    d.field("size", &FuzzDoor::size);
    d.field("offset", &FuzzDoor::offset);
    d.field("turn", &FuzzDoor::turn);
    d.field("tint", &FuzzDoor::tint);
    // The numbers must match the enumerators' values: Open is 0 and Shut is 1.
    d.field("mode", &FuzzDoor::mode, {{"Open", 0}, {"Shut", 1}});
    d.field("ids", &FuzzDoor::ids);
    d.field("points", &FuzzDoor::points);
    d.field("panel", &FuzzDoor::panel);
    d.field("lamp", &FuzzDoor::lamp);
    d.field("stops", &FuzzDoor::stops);
    d.field("onClick", &FuzzDoor::onClick);
    d.method("Open", &FuzzDoor::Open);
    d.method("Pick", &FuzzDoor::Pick);
  }
};

// The registry is global and outlives each input, so the static initializer adds the classes on
// the first call and later calls do nothing.
void registerFuzzClasses() {
  static bool done = [] {
    ClassRegistry::global().add<FuzzLamp>();
    ClassRegistry::global().add<FuzzDoor>();
    return true;
  }();
  (void)done;
}

// Keeps the log quiet and its lines from piling up across inputs.
struct QuietLog {
  LogCapture capture;
};

}  // namespace

// Tries the same bytes as a scene and then as a prefab. The classes must be registered before the
// load, or their names would not be found.
void scene(const uint8_t* data, size_t size) {
  registerFuzzClasses();
  QuietLog quiet;
  std::string assets = freshFolder("assets");
  fs::create_directories(assets + "/scenes");
  fs::create_directories(assets + "/prefabs");
  writeFile(assets + "/scenes/Fuzz.json", data, size);
  writeFile(assets + "/prefabs/Fuzz.json", data, size);
  // A well-formed prefab next to the input, so that bytes naming Part have something to find. The
  // temporary stream closes at the end of the statement, before anything is loaded.
  std::ofstream(assets + "/prefabs/Part.json")
      << R"({"name": "Part", "components": [{"class": "FuzzLamp", "fields": {"power": 2}}], "children": [{"name": "Tip"}]})";
  Runtime rt;
  installSceneFiles(rt, assets);
  if (rt.loadSceneNow("Fuzz")) rt.frame(1.0 / 60);
  // Runs even when the scene did not load, since bytes that fail as a scene may still do as a
  // prefab. The frame after it steps whatever was created.
  instantiatePrefab(rt, "Fuzz");
  rt.frame(1.0 / 60);
  rt.shutdown();
}

// A script that does not parse ends here, before a Runtime is built. One that parses runs against
// a two-object scene, with hooks that keep its settings in memory instead of a store.
void script(const uint8_t* data, size_t size) {
  QuietLog quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<app::ScriptCommand> commands;
  if (app::parseScript(text, commands)) return;
  Runtime rt;
  rt.registerScene("Fuzz", [](Runtime& r, Scene&) {
    r.create("A").add<FuzzLamp>();
    r.create("B");
    return true;
  });
  // The hooks capture these maps and the text by reference, so they are declared before the runner
  // and outlive it.
  std::map<std::string, int> ints;
  std::map<std::string, float> floats;
  app::ScriptHooks h;
  h.setInt = [&](const std::string& k, int v) { ints[k] = v; };
  h.setFloat = [&](const std::string& k, float v) { floats[k] = v; };
  h.getInt = [&](const std::string& k) { return ints.count(k) ? ints[k] : 0; };
  h.getFloat = [&](const std::string& k) { return floats.count(k) ? floats[k] : 0.0f; };
  h.hasKey = [&](const std::string& k) { return ints.count(k) > 0 || floats.count(k) > 0; };
  // No click or pointer press is ever taken, so scripts also go down the path where the target
  // refuses it.
  h.click = h.pointerDown = h.pointerUp = [](SceneObject&) { return false; };
  // Whatever file name is asked for, the answer is the script's own text split into lines. That
  // gives the commands that read a data file varied content without touching the disk.
  h.dataFileLines = [&text](const std::string&) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return std::optional<std::vector<std::string>>(lines);
  };
  // The step is the same as the one given to rt.frame below, so the 120 frames at most cover 2
  // seconds of game time.
  app::ScriptRunner runner(rt, h, std::move(commands), 1.0 / 60);
  // Settings at the head of the script are applied before the scene loads, so the scene starts
  // with them in place.
  runner.applyLeadingSettings();
  if (runner.failed()) return;
  rt.loadSceneNow("Fuzz");
  // Waits may ask for days of frames; a few show what the commands do.
  for (int frame = 0; frame < 120 && runner.beforeFrame() && !rt.quitRequested(); ++frame) rt.frame(1.0 / 60);
  rt.shutdown();
}

// Opens the bytes as a settings file, changes each entry, commits, and reads the file back through
// a second, read-only store.
void store(const uint8_t* data, size_t size) {
  QuietLog quiet;
  std::string dir = freshFolder("store");
  std::string path = dir + "/settings.db";
  writeFile(path, data, size);
  bool saved = false;
  {
    // The inner scope destroys the writing store before the file is opened again, so the check
    // reads the file and not the writer's state.
    auto s = SavedSettings::open(path);
    for (const auto& e : s->entries()) {
      if (e.type == SavedSettings::Type::Int)
        s->setInt(e.key, s->getInt(e.key) + 1);
      else
        s->setFloat(e.key, s->getFloat(e.key) * 2);
    }
    // Written after the loop, so it replaces a Fuzz key that the input itself held. An input of 12
    // bytes stores 12, and 12 must come back below.
    s->setInt("Fuzz", static_cast<int>(size));
    s->commit();
    // Only a store that is persistent and reports no save problem is held to its word; otherwise a
    // missing value is no failure.
    saved = s->persistent() && s->saveProblem().empty();
  }
  std::string problem;
  auto again = SavedSettings::readOnly(path, problem);
  // A commit the store called good is in the file, whatever the file was before.
  if (saved && (!again || again->getInt("Fuzz") != static_cast<int>(size))) std::abort();
  // Printing to /dev/null still runs the formatting of each entry the reopened store holds.
  if (again) {
    FILE* sink = std::fopen("/dev/null", "w");
    printSettings(*again, sink);
    std::fclose(sink);
  }
}

// Input that loadBuildSettings rejects ends here. Otherwise the ad section is parsed in full,
// while the link section is only looked up and its result dropped.
void buildSettings(const uint8_t* data, size_t size) {
  QuietLog quiet;
  std::string dir = freshFolder("settings");
  writeFile(dir + "/settings.json", data, size);
  BuildSettings s;
  if (!loadBuildSettings(dir, s)) return;
  ads::AdSettings a;
  ads::readAdSettings(s.section("ads"), a);
  (void)s.section("links");
}

// The names double as the folder names under fuzz/regressions and fuzz/corpus. A new entry must
// also go into the name lists of the regression test, or its inputs are not run.
Entry entryNamed(const std::string& name) {
  static const std::map<std::string, Entry> entries = {
      {"scene", scene}, {"script", script}, {"store", store}, {"build_settings", buildSettings}};
  auto it = entries.find(name);
  return it == entries.end() ? nullptr : it->second;
}

}  // namespace ih::fuzz
