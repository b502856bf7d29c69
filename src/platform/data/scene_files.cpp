#include "platform/data/scene_files.hpp"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/core/log.hpp"
#include "platform/data/asset_paths.hpp"
#include "platform/data/class_description.hpp"
#include "platform/data/json_text.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ih {

namespace {

using nlohmann::json;

// The one message a bad file produces.
struct LoadError {
  std::string file, objectPath, field, problem;
  std::string message() const {
    std::string m = file + ": ";
    if (!objectPath.empty()) m += "object \"" + objectPath + "\": ";
    if (!field.empty()) m += "field \"" + field + "\": ";
    return m + problem;
  }
};

// Where the paths of one file start: the roots a scene file made, or the
// root of one prefab instance.
struct Scope {
  std::string file;
  SceneObject* base = nullptr;       // prefab files
  std::vector<SceneObject*> roots;   // scene files
};

class ScopeResolver : public ReferenceResolver {
 public:
  ScopeResolver(const Scope& s, const Runtime& rt) : scope_(s), rt_(rt) {}
  SceneObject* resolveObject(const json& value, std::string& error) override {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) {
      error = "expected a path, found " + detail::typeNameOf(value);
      return nullptr;
    }
    const std::string path = value.get<std::string>();
    if (path.empty()) return nullptr;
    SceneObject* found = nullptr;
    if (scope_.base && path[0] == '/') {
      // Out of the prefab to the scene it is built into: a level's prefab,
      // built when the level is played, reaching its scene's HUD.
      found = path.size() > 1 ? rt_.findIncludingInactive(std::string_view(path).substr(1)) : nullptr;
    } else if (scope_.base) {
      found = path == "." ? scope_.base : scope_.base->child(path);
    } else {
      std::string_view rel = path[0] == '/' ? std::string_view(path).substr(1) : std::string_view(path);
      size_t slash = rel.find('/');
      std::string head(rel.substr(0, slash));
      for (SceneObject* r : scope_.roots)
        if (r->name() == head) {
          found = slash == std::string::npos ? r : r->child(std::string(rel.substr(slash + 1)));
          break;
        }
    }
    if (!found) error = "no object at \"" + path + "\"";
    return found;
  }

 private:
  const Scope& scope_;
  const Runtime& rt_;
};

// A reference field, applied once every object of the file exists.
struct PendingField {
  Component* component;
  const FieldSetter* setter;
  json value;
  const Scope* scope;
  std::string label;
};

bool ignoredKey(const std::string& k) { return !k.empty() && k[0] == '_'; }

// Edit distance, letters compared without case: "Route" is next to "route".
size_t distance(const std::string& a, const std::string& b) {
  auto low = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (low(a[i - 1]) == low(b[j - 1]) ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// " (nearest: a, b, c)": the three valid names closest to a mistyped one.
template <class Map>
std::string nearest(const std::string& asked, const Map& valid) {
  std::vector<std::pair<size_t, std::string>> ranked;
  for (const auto& [name, unused] : valid) ranked.emplace_back(distance(asked, name), name);
  if (ranked.empty()) return " (the class has no fields)";
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::string out = " (nearest: ";
  for (size_t i = 0; i < ranked.size() && i < 3; ++i) out += (i ? ", " : "") + ranked[i].second;
  return out + ")";
}

class Reader {
 public:
  Reader(Runtime& rt, std::string assetDir) : rt_(rt), assetDir_(std::move(assetDir)) {}

  // The first object this reader made, so a failed run-time copy can be hidden.
  SceneObject* firstCreated() const { return first_; }

  void readScene(const std::string& name) {
    const std::string file = "scenes/" + name + ".json";
    json doc = loadFile(file, "scenes/", name);
    if (!doc.is_object()) fail(file, "", "", "a scene file is an object with \"objects\"");
    for (auto& [k, v] : doc.items())
      if (k != "objects" && !ignoredKey(k)) fail(file, "", k, "unknown key");
    Scope& scope = newScope(file);
    if (!doc.contains("objects")) return;
    json& objects = doc["objects"];
    if (!objects.is_array()) fail(file, "", "objects", "expected an array, found " + detail::typeNameOf(objects));
    for (size_t i = 0; i < objects.size(); ++i) {
      SceneObject& o = buildEntry(objects[i], nullptr, scope, "objects[" + std::to_string(i) + "]");
      scope.roots.push_back(&o);
      // Built, and what its references say is copied aside: a big scene's
      // text does not have to be held whole while the rest is built.
      objects[i] = nullptr;
    }
  }

  SceneObject& readPrefab(const std::string& name, SceneObject* parent) {
    return instantiateNow(name, parent);
  }

  void resolveAll() {
    for (size_t i = 0; i < pending_.size(); ++i) {
      PendingField& p = pending_[i];
      ScopeResolver resolver(*p.scope, rt_);
      std::string err;
      bool ok = p.setter->apply(*p.component, p.value, resolver, err);
      if (!ok) fail(p.scope->file, p.component->object().path(), p.label, err.empty() ? "bad value" : err);
    }
  }

 private:
  [[noreturn]] static void fail(const std::string& file, const std::string& path, const std::string& field,
                                const std::string& problem) {
    throw LoadError{file, path, field, problem};
  }

  Scope& newScope(const std::string& file) {
    scopes_.emplace_back();
    scopes_.back().file = file;
    return scopes_.back();
  }

  // Reads and parses `folder` + `name` + ".json"; `file` is how messages name it.
  // A missing or unsafe file is the fault of whoever named it: the
  // referring file and field when there is one.
  json loadFile(const std::string& file, const std::string& folder, const std::string& name,
                const std::string& fromFile = "", const std::string& fromPath = "",
                const std::string& fromField = "") {
    std::string problem;
    std::string full = isSafeAssetPath(name, problem) ? assetFilePath(assetDir_, folder + name + ".json", problem) : "";
    if (full.empty()) {
      if (fromFile.empty()) fail(file, "", "", problem);
      fail(fromFile, fromPath, fromField, problem);
    }
    rt_.perRun<AssetFilesRead>().files.insert(full);
    std::ifstream in(full, std::ios::binary);
    std::error_code ec;
    if (!in || std::filesystem::is_directory(full, ec)) {
      if (fromFile.empty()) fail(file, "", "", "no such file");
      fail(fromFile, fromPath, fromField, "no such file: " + file);
    }
    std::stringstream text;
    text << in.rdbuf();
    JsonTextError err;
    std::optional<json> doc = parseJsonText(text.str(), err);
    if (!doc) fail(file, err.objectPath, err.field, err.problem);
    return std::move(*doc);
  }

  SceneObject& create(const std::string& name, SceneObject* parent) {
    SceneObject& o = rt_.create(name, parent);
    if (!first_) first_ = &o;
    return o;
  }

  // The building is a work list rather than a recursion: however deep a file
  // nests its objects and prefabs, the native stack holds one step at a time.
  // Steps run last-in first-out, so each object's subtree is done before its
  // next sibling starts, in file order.
  struct Step {
    enum Kind { Entry, Instance, PrefabDone } kind = Entry;
    const json* j = nullptr;
    SceneObject* parent = nullptr;
    Scope* scope = nullptr;
    std::string where;
    int depth = 0;              // of the entry: objects and prefab roots it sits in
    SceneObject** out = nullptr;  // where an entry puts the object it becomes
  };

  // One entry of "objects" or "children" (a plain object or a prefab
  // instance) with everything below it.
  SceneObject& buildEntry(const json& j, SceneObject* parent, Scope& scope, const std::string& where, int depth = 1) {
    SceneObject* result = nullptr;
    std::vector<Step> todo;
    todo.push_back({Step::Entry, &j, parent, &scope, where, depth, &result});
    run(todo);
    return *result;
  }

  void run(std::vector<Step>& todo) {
    while (!todo.empty()) {
      Step st = std::move(todo.back());
      todo.pop_back();
      switch (st.kind) {
        case Step::Entry: entry(st, todo); break;
        case Step::Instance: applyInstance(*st.j, **st.out, *st.scope, st.depth, todo); break;
        case Step::PrefabDone:
          st.scope->base = *st.out;
          prefabStack_.pop_back();
          break;
      }
    }
  }

  void entry(const Step& st, std::vector<Step>& todo) {
    const json& j = *st.j;
    Scope& scope = *st.scope;
    const std::string& where = st.where;
    // Made only for messages and prefab copies, not for every object.
    auto parentPath = [&st] { return st.parent ? st.parent->path() : std::string(); };
    // Prefabs inside prefabs add up; past this depth a file is a mistake.
    if (st.depth > kMaxObjectDepth)
      fail(scope.file, parentPath(), where, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    if (!j.is_object()) fail(scope.file, parentPath(), where, "expected an object, found " + detail::typeNameOf(j));
    if (j.contains("prefab")) {
      // Until the copy exists, messages name the object it is meant to become.
      std::string meant = parentPath();
      if (j.contains("name") && j["name"].is_string())
        meant = (meant.empty() ? "" : meant + "/") + j["name"].get<std::string>();
      const json& p = j["prefab"];
      if (!p.is_string()) fail(scope.file, meant, where + ".prefab", "expected a prefab name");
      // The copy is built first, then what this entry says about it.
      todo.push_back({Step::Instance, &j, nullptr, &scope, "", st.depth, st.out});
      instantiate(p.get<std::string>(), st.parent, scope.file, meant, where + ".prefab", st.depth + 1, st.out, todo);
      return;
    }
    static const std::set<std::string> keys = {"name", "tag", "active", "position", "rotation",
                                               "scale", "components", "children"};
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
      fail(scope.file, parentPath(), where + ".name", "every object needs a name");
    SceneObject& o = create(j["name"].get<std::string>(), st.parent);
    *st.out = &o;
    checkKeys(j, keys, scope.file, o, "");
    applyProperties(j, o, scope.file);
    addComponents(j, o, scope);
    addChildren(j, o, scope, st.depth + 1, todo);
  }

  // Queues the building of prefab `name` under `parent`; its root goes to *out.
  void instantiate(const std::string& name, SceneObject* parent, const std::string& fromFile,
                   const std::string& fromPath, const std::string& fromField, int depth, SceneObject** out,
                   std::vector<Step>& todo) {
    const std::string file = "prefabs/" + name + ".json";
    std::string problem;
    if (!isSafeAssetPath(name, problem)) {
      if (fromFile.empty()) fail(file, "", "", problem);
      fail(fromFile, fromPath, fromField, problem);
    }
    for (const std::string& open : prefabStack_)
      if (open == name) fail(fromFile.empty() ? file : fromFile, fromPath, fromField, "prefab \"" + name + "\" contains itself");
    // A level holds many copies of a few prefabs: read each file once.
    auto cached = documents_.find(name);
    if (cached == documents_.end())
      cached = documents_.emplace(name, loadFile(file, "prefabs/", name, fromFile, fromPath, fromField)).first;
    // Open until its root's whole subtree is built, so a prefab met again
    // inside itself is caught.
    prefabStack_.push_back(name);
    Scope& scope = newScope(file);
    todo.push_back({Step::PrefabDone, nullptr, nullptr, &scope, "", depth, out});
    todo.push_back({Step::Entry, &cached->second, parent, &scope, "root", depth, out});
  }

  SceneObject** slot() {
    slots_.push_back(nullptr);
    return &slots_.back();
  }

  SceneObject& instantiateNow(const std::string& name, SceneObject* parent) {
    SceneObject* root = nullptr;
    std::vector<Step> todo;
    instantiate(name, parent, "", "", "prefab", 1, &root, todo);
    run(todo);
    return *root;
  }

  // What a scene (or an outer prefab) says about one prefab instance.
  void applyInstance(const json& j, SceneObject& root, Scope& outer, int depth, std::vector<Step>& todo) {
    static const std::set<std::string> keys = {"prefab", "name", "tag", "active", "position", "rotation",
                                               "scale", "overrides", "components", "children"};
    checkKeys(j, keys, outer.file, root, "");
    if (j.contains("name")) {
      if (!j["name"].is_string() || j["name"].get<std::string>().empty())
        fail(outer.file, root.path(), "name", "expected a non-empty string");
      root.setName(j["name"].get<std::string>());
    }
    applyProperties(j, root, outer.file);
    if (j.contains("overrides")) {
      const json& list = j["overrides"];
      if (!list.is_array()) fail(outer.file, root.path(), "overrides", "expected an array");
      for (size_t i = 0; i < list.size(); ++i) applyOverride(list[i], root, outer, i);
    }
    addComponents(j, root, outer);
    addChildren(j, root, outer, depth + 1, todo);
  }

  void applyOverride(const json& o, SceneObject& root, Scope& outer, size_t index) {
    const std::string where = "overrides[" + std::to_string(index) + "]";
    if (!o.is_object()) fail(outer.file, root.path(), where, "expected an object");
    static const std::set<std::string> keys = {"path", "name", "tag", "active", "position", "rotation",
                                               "scale", "class", "enabled", "fields"};
    checkKeys(o, keys, outer.file, root, where);
    SceneObject* target = &root;
    if (o.contains("path")) {
      if (!o["path"].is_string()) fail(outer.file, root.path(), where + ".path", "expected a path");
      std::string p = o["path"].get<std::string>();
      if (!p.empty() && p != ".") target = root.child(p);
      if (!target) fail(outer.file, root.path(), where + ".path", "no object \"" + p + "\" in the prefab");
    }
    if (o.contains("name")) {
      if (!o["name"].is_string() || o["name"].get<std::string>().empty())
        fail(outer.file, target->path(), where + ".name", "expected a non-empty string");
      target->setName(o["name"].get<std::string>());
    }
    applyProperties(o, *target, outer.file);
    if (!o.contains("class")) {
      if (o.contains("fields") || o.contains("enabled"))
        fail(outer.file, target->path(), where, "fields need the \"class\" of their component");
      return;
    }
    if (!o["class"].is_string()) fail(outer.file, target->path(), where + ".class", "expected a class name");
    std::string cls = o["class"].get<std::string>();
    const ClassInfo* info = ClassRegistry::global().find(cls);
    if (!info) fail(outer.file, target->path(), where + ".class", "unknown class \"" + cls + "\"");
    Component* c = nullptr;
    for (auto& comp : target->components())
      if (cls == comp->className()) {
        c = comp.get();
        break;
      }
    if (!c) fail(outer.file, target->path(), where + ".class", "the object has no " + cls);
    applyEnabled(o, *c, outer.file, cls);
    applyFields(o, *c, *info, outer);
  }

  // The object's path is only made for the message: most objects have none.
  static void checkKeys(const json& j, const std::set<std::string>& allowed, const std::string& file,
                        const SceneObject& o, const std::string& where) {
    for (auto& [k, v] : j.items())
      if (!allowed.count(k) && !ignoredKey(k))
        fail(file, o.path(), where.empty() ? k : where + "." + k, "unknown key");
  }

  static Vec3 vec3(const json& j, const std::string& file, const SceneObject& o, const char* key) {
    Vec3 v;
    if (!detail::fromJson(j, v)) fail(file, o.path(), key, "expected [x, y, z], found " + detail::typeNameOf(j));
    return v;
  }

  // name is handled by the callers; this is the rest of an object's own keys.
  static void applyProperties(const json& j, SceneObject& o, const std::string& file) {
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) fail(file, o.path(), "tag", "expected a string, found " + detail::typeNameOf(j["tag"]));
      o.setTag(j["tag"].get<std::string>());
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean())
        fail(file, o.path(), "active", "expected true or false, found " + detail::typeNameOf(j["active"]));
      o.setActive(j["active"].get<bool>());
    }
    if (j.contains("position")) o.transform().setLocalPosition(vec3(j["position"], file, o, "position"));
    if (j.contains("rotation")) o.transform().setLocalEulerAngles(vec3(j["rotation"], file, o, "rotation"));
    if (j.contains("scale")) o.transform().setLocalScale(vec3(j["scale"], file, o, "scale"));
  }

  void addComponents(const json& j, SceneObject& o, Scope& scope) {
    if (!j.contains("components")) return;
    const json& list = j["components"];
    if (!list.is_array()) fail(scope.file, o.path(), "components", "expected an array, found " + detail::typeNameOf(list));
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string where = "components[" + std::to_string(i) + "]";
      const json& cj = list[i];
      if (!cj.is_object()) fail(scope.file, o.path(), where, "expected an object, found " + detail::typeNameOf(cj));
      static const std::set<std::string> keys = {"class", "enabled", "fields"};
      checkKeys(cj, keys, scope.file, o, where);
      if (!cj.contains("class") || !cj["class"].is_string())
        fail(scope.file, o.path(), where + ".class", "every component needs a class name");
      std::string cls = cj["class"].get<std::string>();
      const ClassInfo* info = ClassRegistry::global().find(cls);
      if (!info) fail(scope.file, o.path(), where + ".class", "unknown class \"" + cls + "\"");
      Component& c = o.attach(info->create());
      applyEnabled(cj, c, scope.file, cls);
      applyFields(cj, c, *info, scope);
    }
  }

  static void applyEnabled(const json& j, Component& c, const std::string& file, const std::string& cls) {
    if (!j.contains("enabled")) return;
    if (!j["enabled"].is_boolean()) fail(file, c.object().path(), cls + ".enabled", "expected true or false");
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (!b) fail(file, c.object().path(), cls + ".enabled", cls + " cannot be disabled");
    b->setEnabled(j["enabled"].get<bool>());
  }

  void applyFields(const json& j, Component& c, const ClassInfo& info, Scope& scope) {
    if (!j.contains("fields")) return;
    const json& fields = j["fields"];
    if (!fields.is_object()) fail(scope.file, c.object().path(), info.name + ".fields", "expected an object");
    for (auto& [k, v] : fields.items()) {
      if (ignoredKey(k)) continue;
      const std::string label = info.name + "." + k;
      auto it = info.fields.find(k);
      if (it == info.fields.end()) fail(scope.file, c.object().path(), label, "unknown field" + nearest(k, info.fields));
      if (it->second.isReference) {
        pending_.push_back({&c, &it->second, v, &scope, label});
        continue;
      }
      ScopeResolver none(scope, rt_);
      std::string err;
      if (!it->second.apply(c, v, none, err)) fail(scope.file, c.object().path(), label, err.empty() ? "bad value" : err);
    }
  }

  // Queued last to first, so they are built first to last.
  void addChildren(const json& j, SceneObject& o, Scope& scope, int depth, std::vector<Step>& todo) {
    if (!j.contains("children")) return;
    const json& list = j["children"];
    if (!list.is_array()) fail(scope.file, o.path(), "children", "expected an array, found " + detail::typeNameOf(list));
    for (size_t i = list.size(); i-- > 0;)
      todo.push_back({Step::Entry, &list[i], &o, &scope, "children[" + std::to_string(i) + "]", depth, slot()});
  }

  Runtime& rt_;
  std::string assetDir_;
  std::deque<Scope> scopes_;     // stable addresses for PendingField::scope
  std::map<std::string, json> documents_;  // prefab files by name, alive while building
  std::vector<std::string> prefabStack_;
  std::vector<PendingField> pending_;
  SceneObject* first_ = nullptr;
  std::deque<SceneObject*> slots_;  // where queued entries put their objects (stable addresses)
  static constexpr int kMaxObjectDepth = 100;
};

}  // namespace

void installSceneFiles(Runtime& rt, const std::string& assetDir) {
  rt.setAssetFolder(assetDir);
  rt.setSceneSource(
      [assetDir](Runtime& r, const std::string& name, Scene&) { return buildSceneFromFile(r, assetDir, name); },
      [assetDir](const std::string& name) { return sceneFileExists(assetDir, name); });
}

bool sceneFileExists(const std::string& assetDir, const std::string& name) {
  std::string problem;
  if (!isSafeAssetPath(name, problem)) return false;
  std::string full = assetFilePath(assetDir, "scenes/" + name + ".json", problem);
  std::error_code ec;
  return !full.empty() && std::filesystem::is_regular_file(full, ec);
}

bool buildSceneFromFile(Runtime& rt, const std::string& assetDir, const std::string& name) {
  try {
    {
      Reader reader(rt, assetDir);
      reader.readScene(name);
      reader.resolveAll();
    }
#ifdef __GLIBC__
    // The file's documents are gone: their pages go back, so that a level
    // played for an hour does not hold the reading's peak all along.
    malloc_trim(0);
#endif
    return true;
  } catch (const LoadError& e) {
    errorLog(e.message());
  } catch (const std::exception& e) {
    errorLog("scenes/" + name + ".json: " + e.what());
  }
  return false;
}

SceneObject* instantiatePrefab(Runtime& rt, const std::string& name, SceneObject* parent) {
  return instantiatePrefab(rt, rt.assetFolder(), name, parent);
}

SceneObject* instantiatePrefab(Runtime& rt, const std::string& assetDir, const std::string& name,
                               SceneObject* parent) {
  Reader reader(rt, assetDir);
  SceneObject* root = nullptr;
  rt.beginBuild();
  try {
    root = &reader.readPrefab(name, parent);
    reader.resolveAll();
  } catch (const LoadError& e) {
    errorLog(e.message());
    root = nullptr;
  } catch (const std::exception& e) {
    errorLog("prefabs/" + name + ".json: " + e.what());
    root = nullptr;
  }
  if (!root) {
    // Hidden while still in the build block, so no step ever runs for it.
    if (SceneObject* partial = reader.firstCreated()) {
      partial->setActive(false);
      rt.endBuild(nullptr);
      rt.destroy(*partial);
    } else {
      rt.endBuild(nullptr);
    }
    return nullptr;
  }
  rt.endBuild(root);
  return root;
}

}  // namespace ih
