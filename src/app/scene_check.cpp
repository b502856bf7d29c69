/*
 * Builds a scene in a private Runtime, without stepping it, and collects what would load and then
 * go wrong in play. runCheck() calls checkScene() per name, which makes a fresh SceneChecker; its
 * run() loads the scene file, hangs the level prefabs under their levels, then lets the checks
 * append lines to one shared CheckResult. The order matters: building the contents fills madeBy_,
 * which names the file in a message, and checkManager() fills levelIndex_, through which the later
 * checks decide what level an object is in. Loader messages are gathered by capturing the log
 * while a load runs.
 */
#include "app/scene_check.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "level/game_manager.hpp"
#include "level/level_content.hpp"
#include "mechanics/checkpoints.hpp"
#include "mechanics/game_controller.hpp"
#include "mechanics/zone_rules.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/data/asset_paths.hpp"
#include "platform/data/class_description.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/vehicle/autopilot.hpp"

namespace ih::app {

namespace {

// An empty path or field leaves its part out, so a message about a whole file comes out as
// "scenes/a.json: could not be loaded".
std::string line(const std::string& file, const std::string& path, const std::string& field, const std::string& what) {
  std::string m = file + ": ";
  if (!path.empty()) m += "object \"" + path + "\": ";
  if (!field.empty()) m += "field \"" + field + "\": ";
  return m + what;
}

// Visits a parent before its children, depth first. The child list is iterated live, so fn must
// not add, remove or reparent children of the objects being walked.
void walk(SceneObject& o, const std::function<void(SceneObject&)>& fn) {
  fn(o);
  for (auto& c : o.children()) walk(*c, fn);
}

// The separator depends on whether anything was written yet: {"A", "B"} gives "A, B", and an empty
// list gives an empty string.
std::string joined(const std::vector<std::string_view>& words) {
  std::string out;
  for (std::string_view w : words) out += (out.empty() ? "" : ", ") + std::string(w);
  return out;
}

// Holds the state of one check. Nothing resets the members, so an instance serves for one run(),
// and the maps are keyed by raw pointers into the Runtime that run() owns, which makes them
// meaningless once it returns.
class SceneChecker {
 public:
  SceneChecker(const std::string& assetDir, const std::string& name)
      : assetDir_(assetDir), sceneFile_("scenes/" + name + ".json") {}

  // `name` has to be the one given to the constructor, because sceneFile_, used in the messages,
  // was built from that. finish() returns a reference to result_, which is copied into the return
  // value.
  CheckResult run(const std::string& name) {
    Runtime rt;
    rt.setAssetFolder(assetDir_);
    // An open build block for the whole check: objects are made, never shown,
    // so no creation step runs and nothing starts playing.
    rt.beginBuild();
    {
      // The enclosing braces end this capture before buildLevelContents() opens its own for each
      // prefab.
      LogCapture capture;
      if (!buildSceneFromFile(rt, assetDir_, name)) {
        for (const LogLine& l : capture.lines())
          if (l.level == LogLevel::Error) result_.problems.push_back(l.text);
        // A load that fails without an Error line still has to leave a problem behind, or
        // runCheck() would count the scene as having none.
        if (result_.problems.empty()) result_.problems.push_back(sceneFile_ + ": could not be loaded");
        result_.loadErrors = result_.problems;
        return finish(rt);
      }
    }
    // Contents come first so that prefab objects already hang under their levels when the checks
    // walk the tree. The managers follow, since the three checks after them depend on levelIndex_.
    buildLevelContents(rt);
    for (gameManager* gm : rt.findAll<gameManager>(true)) checkManager(*gm);
    checkReferences(rt);
    checkAutopilots(rt);
    checkTags(rt);
    return finish(rt);
  }

 private:
  // Both ways out of run() pass through here, so the list of files read is filled in for a scene
  // that failed to load too.
  CheckResult& finish(Runtime& rt) {
    const auto& read = rt.perRun<AssetFilesRead>().files;
    result_.files.assign(read.begin(), read.end());
    return result_;
  }

  void loadError(std::string line) {
    // Copies before the next statement moves; swapped, the problem list would receive a moved-from
    // string.
    result_.problems.push_back(line);
    result_.loadErrors.push_back(std::move(line));
  }

  void problem(const SceneObject& o, const std::string& field, const std::string& what) {
    result_.problems.push_back(line(fileOf(o), o.path(), field, what));
  }

  // The file an object was written in: its level prefab's, or the scene's.
  std::string fileOf(const SceneObject& o) const {
    // Climbs from the object itself to its root, and the nearest recorded ancestor wins. The climb
    // works because buildLevelContents() records the prefab's top objects, not their descendants.
    for (const SceneObject* a = &o; a; a = a->parent()) {
      auto it = madeBy_.find(a);
      if (it != madeBy_.end()) return it->second;
    }
    return sceneFile_;
  }

  // The index of the level `o` belongs to, or -1 outside every level.
  int levelOf(const SceneObject& o) const {
    // The nearest level above wins, the object itself included, so an object in a level nested
    // inside another belongs to the inner one.
    for (const SceneObject* a = &o; a; a = a->parent()) {
      auto it = levelIndex_.find(a);
      if (it != levelIndex_.end()) return it->second;
    }
    return -1;
  }

  std::string levelName(int i) const {
    // The null test matters because levels_ keeps a slot for an entry that names no object; such a
    // level is shown by its number alone.
    return "level " + std::to_string(i) + (i < static_cast<int>(levels_.size()) && levels_[i] ? " (" + levels_[i]->path() + ")" : "");
  }

  // What LevelContent does when a level is first shown, without its steps.
  void buildLevelContents(Runtime& rt) {
    // A prefab that fails is noted and the loop goes on, so one broken level does not hide the
    // problems of the others.
    for (LevelContent* lc : rt.findAll<LevelContent>(true)) {
      if (lc->prefab.empty()) continue;
      SceneObject& level = lc->object();
      std::string why;
      // An empty `full` stands for a refused name or a path that could not be made. If `why` is
      // still empty further down, the message falls back to "no such prefab".
      std::string full = isSafeAssetPath(lc->prefab, why)
                             ? assetFilePath(assetDir_, "prefabs/" + lc->prefab + ".json", why)
                             : std::string();
      // With an error_code, is_regular_file() returns false on a file system error instead of
      // throwing.
      std::error_code ec;
      if (full.empty() || !std::filesystem::is_regular_file(full, ec)) {
        loadError(line(fileOf(level), level.path(), "LevelContent.prefab",
                       why.empty() ? "no such prefab: prefabs/" + lc->prefab + ".json" : why));
        continue;
      }
      LogCapture capture;
      SceneObject* root = instantiatePrefab(rt, assetDir_, lc->prefab, &level);
      if (!root) {
        for (const LogLine& l : capture.lines())
          if (l.level == LogLevel::Error) loadError(l.text);
        continue;
      }
      // The pointers are copied out first because setParent() takes a child away from root, which
      // would upset a loop running over root->children() itself.
      std::vector<SceneObject*> children;
      for (auto& c : root->children()) children.push_back(c.get());
      for (SceneObject* c : children) {
        c->transform().setParent(&level.transform(), true);
        // Recorded per child, since after the move the prefab's root is no longer among the
        // child's ancestors and fileOf() could not find the file through it.
        madeBy_[c] = "prefabs/" + lc->prefab + ".json";
      }
      // The emptied root is switched off rather than destroyed.
      root->setActive(false);
    }
  }

  void checkManager(gameManager& gm) {
    SceneObject& o = gm.object();
    const size_t n = gm.Levels.size();
    for (size_t i = 0; i < n; ++i) {
      SceneObject* level = gm.Levels[i].get();
      // Pushed before the tests below, so a null or repeated entry still takes a slot and the
      // entries after it do not shift.
      levels_.push_back(level);
      if (!level) {
        problem(o, "gameManager.Levels", "entry " + std::to_string(i) + " names no object");
        continue;
      }
      // The first entry naming a level keeps it. Overwriting the index would make that first
      // entry's own vehicle and camera look misplaced.
      if (levelIndex_.count(level)) {
        problem(o, "gameManager.Levels", "entry " + std::to_string(i) + " names " + level->path() + " again");
        continue;
      }
      levelIndex_[level] = static_cast<int>(i);
    }
    result_.levels += static_cast<int>(n);
    // Levels sets the expected length. With 5 levels and 3 entries the line reads "3 entries where
    // Levels has 5: level number 3 has none", counting from 0; a list that is too long gets the
    // two sizes alone.
    auto length = [&](const char* field, size_t have) {
      if (have == n) return;
      std::string what = std::to_string(have) + " entries where Levels has " + std::to_string(n);
      if (have < n) what += ": level number " + std::to_string(have) + " has none";
      problem(o, std::string("gameManager.") + field, what);
    };
    length("GameTime", gm.GameTime.size());
    length("VehiclePosition", gm.VehiclePosition.size());
    length("LevelCompleteCameras", gm.LevelCompleteCameras.size());
    // Null entries and objects outside the levels pass. Entry 1 pointing at an object under
    // Levels[0] gives in = 0, which differs from 1 and is reported.
    auto ownLevel = [&](const char* field, const std::vector<Ref<SceneObject>>& list) {
      for (size_t i = 0; i < std::min(list.size(), n); ++i) {  // entries past n: reported above
        const SceneObject* t = list[i].get();
        if (!t) continue;
        int in = levelOf(*t);
        if (in >= 0 && in != static_cast<int>(i))
          problem(o, std::string("gameManager.") + field,
                  "entry " + std::to_string(i) + " (" + t->path() + ") is in " + levelName(in) + ", not in " +
                      levelName(static_cast<int>(i)));
      }
    };
    ownLevel("VehiclePosition", gm.VehiclePosition);
    ownLevel("LevelCompleteCameras", gm.LevelCompleteCameras);
  }

  void forEachLevelObject(Runtime& rt, const std::function<void(SceneObject&, int)>& fn) {
    rt.forEachRoot([&](SceneObject& r) {
      walk(r, [&](SceneObject& o) {
        if (int in = levelOf(o); in >= 0) fn(o, in);
      });
    });
  }

  // Goes through the fields registered for a component's class; a class the registry does not know
  // is skipped, as is a field without a reference visitor.
  void checkReferences(Runtime& rt) {
    forEachLevelObject(rt, [&](SceneObject& o, int in) {
      for (auto& c : o.components()) {
        const ClassInfo* info = ClassRegistry::global().find(c->className());
        if (!info) continue;
        const bool autopilot = dynamic_cast<Autopilot*>(c.get()) != nullptr;
        for (const auto& field : info->fields) {
          // A named reference, not a structured binding: the lambda below captures it (clang 14).
          const std::string& name = field.first;
          const auto& setter = field.second;
          if (!setter.visitReferences || (autopilot && name == "vehicle")) continue;  // checkAutopilots says more
          setter.visitReferences(*c, [&](const SceneObject& target) {
            // A target outside the levels gives -1 and is accepted, so levels may refer to shared
            // objects.
            int other = levelOf(target);
            if (other >= 0 && other != in)
              problem(o, info->name + "." + name,
                      "refers to " + target.path() + " in " + levelName(other) + ", not in its own " + levelName(in));
          });
        }
      }
    });
  }

  // Stricter than checkReferences(): a vehicle outside the levels has index -1, differs from `in`
  // and is reported as well. An autopilot with no vehicle set passes.
  void checkAutopilots(Runtime& rt) {
    forEachLevelObject(rt, [&](SceneObject& o, int in) {
      auto* a = o.get<Autopilot>();
      if (!a || !a->vehicle) return;
      const SceneObject& v = a->vehicle->object();
      if (levelOf(v) != in)
        problem(o, "Autopilot.vehicle",
                "drives " + v.path() + (levelOf(v) >= 0 ? " of " + levelName(levelOf(v)) : std::string(" outside every level")) +
                    ", not a vehicle of its own " + levelName(in));
    });
  }

  // A level's tags are checked against the zone rules of the vehicle status
  // classes on its own vehicles (a tag outside every level, against all of
  // the scene's): what none of them handles does nothing when driven into.
  struct Handling {
    // Views that own no text, so what handledTags() points them at must outlive this struct.
    std::vector<std::string_view> tags;
    std::vector<std::string> classes;
    void add(const ZoneRules& rules, const char* cls) {
      // A class already listed adds nothing, so a level with ten vehicles of one kind lists its
      // tags once.
      if (std::find(classes.begin(), classes.end(), cls) != classes.end()) return;
      classes.push_back(cls);
      for (std::string_view t : handledTags(rules))
        if (std::find(tags.begin(), tags.end(), t) == tags.end()) tags.push_back(t);
    }
  };

  // Two passes over the tree, because a tagged object may be visited before the vehicle whose
  // rules decide about it.
  void checkTags(Runtime& rt) {
    if (levelIndex_.empty()) return;
    std::map<int, Handling> byLevel;  // -1: the whole scene
    rt.forEachRoot([&](SceneObject& r) {
      walk(r, [&](SceneObject& o) {
        int in = levelOf(o);
        if (o.get<GameController>()) {
          // Entered under the object's level and under -1 for the scene. When `in` is itself -1
          // the second add finds the class listed and does nothing.
          byLevel[in].add(kVehicleZones, "GameController");
          byLevel[-1].add(kVehicleZones, "GameController");
        }
        if (o.get<GameControllerFree>()) {
          byLevel[in].add(kFreeRideZones, "GameControllerFree");
          byLevel[-1].add(kFreeRideZones, "GameControllerFree");
        }
      });
    });
    rt.forEachRoot([&](SceneObject& r) {
      walk(r, [&](SceneObject& o) {
        const std::string& tag = o.tag();
        if (tag.empty() || tag == "Untagged") return;
        auto it = byLevel.find(levelOf(o));
        // A level without a vehicle status of its own is held against the rules gathered from the
        // whole scene.
        if (it == byLevel.end()) it = byLevel.find(-1);
        if (it == byLevel.end()) return;  // no vehicle status at all: not a driving scene
        const Handling& h = it->second;
        if (std::find(h.tags.begin(), h.tags.end(), tag) != h.tags.end()) return;
        // classes[0] exists because an entry of byLevel is created just before add() puts a class
        // in it.
        std::string by = h.classes[0] + (h.classes.size() > 1 ? " or " + h.classes[1] : "");
        problem(o, "tag", "\"" + tag + "\" is handled by nothing here (the " + by + " of " +
                              (levelOf(o) >= 0 && it->first >= 0 ? "its level" : "this scene") + " handles " +
                              joined(h.tags) + ")");
      });
    });
  }

  std::string assetDir_, sceneFile_;
  CheckResult result_;
  std::map<const SceneObject*, std::string> madeBy_;  // level prefab children -> their file
  // Empty until checkManager() has run, and until then levelOf() answers -1 for whatever it is
  // asked.
  std::map<const SceneObject*, int> levelIndex_;
  std::vector<const SceneObject*> levels_;
};

}  // namespace

CheckResult checkScene(const std::string& assetDir, const std::string& name) {
  // Tested before a Runtime is made, so a mistyped name gets one short line in both lists.
  if (!sceneFileExists(assetDir, name)) {
    CheckResult r;
    r.problems = r.loadErrors = {"scenes/" + name + ".json: no such scene"};
    return r;
  }
  return SceneChecker(assetDir, name).run(name);
}

std::vector<std::string> sceneNames(const std::string& assetDir) {
  std::vector<std::string> names;
  std::error_code ec;
  // If the folder cannot be opened, ec is set and the loop sees an empty range, giving an empty
  // list instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(assetDir) / "scenes", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  // Directory order is unspecified, so sorting keeps the output the same from run to run.
  std::sort(names.begin(), names.end());
  return names;
}

int runCheck(const std::string& assetDir, const std::vector<std::string>& scenes, std::FILE* out) {
  std::vector<std::string> names = scenes.empty() ? sceneNames(assetDir) : scenes;
  size_t problems = 0, badScenes = 0;
  int levels = 0;
  for (const std::string& name : names) {
    CheckResult r = checkScene(assetDir, name);
    for (const std::string& p : r.problems) std::fprintf(out, "%s\n", p.c_str());
    problems += r.problems.size();
    badScenes += r.problems.empty() ? 0 : 1;
    levels += r.levels;
  }
  if (problems) {
    // Three problems spread over two of five scenes print "3 problems in 2 of 5 scenes". The lines
    // themselves were already printed scene by scene.
    std::fprintf(out, "%zu problem%s in %zu of %zu scenes\n", problems, problems == 1 ? "" : "s", badScenes, names.size());
    return 1;
  }
  std::fprintf(out, "checked %zu scenes, %d levels: no problems\n", names.size(), levels);
  return 0;
}

}  // namespace ih::app
