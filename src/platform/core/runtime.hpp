// The runtime: loaded scenes, the frame loop, time, input and sequences.
//
// One frame (Runtime::frame):
//   1. input events are applied; frame time clamped to 1/3 s; scaled = frame × time scale
//   2. a pending scene change is carried out; start steps run for new behaviours
//   3. physics: while the scaled-time accumulator holds a fixed step (at most 8):
//      onPhysicsStep for all, each System's physicsStep (the world step and its
//      contact notifications), then sequences waiting for the physics step;
//      then each System's afterPhysics (bodies drawn between their last two steps)
//   4. onFrame for all, in hierarchy order
//   5. sequences and delayed calls that are due resume
//   6. onLateFrame
//   7. render; then end of frame: end-of-frame sequences resume, destroyed
//      objects go, a direct scene load requested this frame is queued for
//      step 2 of the next frame, Systems finish the frame (the settings store
//      commits)
//
// Exactly one Runtime is current at a time (Runtime::current()), which is how
// game code reaches time, input and scenes without threading a pointer through.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/object.hpp"
#include "platform/core/screen.hpp"
#include "platform/core/sequence.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"

namespace ih {

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  bool persistent() const { return persistent_; }

 private:
  friend class Runtime;
  friend class Transform;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool persistent_ = false;
};

// A platform service plugged into the frame loop (physics, renderer, UI, store).
class System {
 public:
  virtual ~System() = default;
  virtual void beginFrame() {}                    // after input, before the scene change
  virtual void physicsStep(float /*dt*/) {}       // after every onPhysicsStep
  virtual void afterPhysics() {}                  // after the frame's physics steps, before onFrame
  virtual void afterFrame() {}                    // after onLateFrame, before render
  virtual void render() {}                        // skipped headless
  virtual void endFrame() {}                      // last thing in a frame
  virtual void sceneUnloading() {}                // before a scene's objects go
  virtual void sceneLoaded(Scene&) {}             // after a scene is built
  // A frame in which the game is held (a full-screen ad is up): no game step
  // runs and no time passes for the game; input still arrives and the
  // screen is still drawn, so whatever holds the game can be used.
  virtual void heldFrame(double /*unscaledSeconds*/) {}
};

// Builds a named scene's objects. Returns false (after logging one clear
// message) when the scene cannot be built; the current scene then stays.
using SceneBuilder = std::function<bool(Runtime&, Scene&)>;
// Looked up when no builder is registered for a name (scene files).
using SceneSource = std::function<bool(Runtime&, const std::string& name, Scene&)>;

// An asynchronous scene load in progress.
struct SceneLoadProgress {
  std::string sceneName;
  float progress = 0;  // 0..1; holds at 0.9 while activation is not allowed
  bool done = false;
  bool failed = false;
  // Cleared by a loading screen that wants to stay up a little longer; the
  // new scene replaces the old one at the first frame it is set again.
  bool allowActivation = true;
};

// Keeps every running sequence and the waits they sleep in. A wait costs
// nothing until it is due: timed waits sit in a heap ordered by their end,
// frame-counted waits in a list per kind. Due sequences resume in the order
// they were started.
class Scheduler {
 public:
  explicit Scheduler(Runtime& rt) : rt_(rt) {}
  ~Scheduler();
  SequenceId add(Behaviour& owner, Sequence::Handle h);
  void stop(Sequence::Handle h);
  void stopAllOf(Behaviour& owner);
  // Resumes sequences whose wait of `kind` is due.
  void resumeDue(WaitKind kind);
  size_t running() const { return live_; }
  Runtime& runtime() const { return rt_; }
  // A sequence has just suspended on the wait its promise describes.
  void waiting(Sequence::Handle h);

 private:
  struct Slot {
    Sequence::Handle h;
    unsigned long long id = 0;
  };
  struct Wait {
    double until;  // timed waits; 0 for counted ones
    unsigned long long id;
    unsigned slot;
  };
  void resume(Sequence::Handle h);
  // Ends a copy; `unlist` also takes it off its owner's list.
  void finish(Sequence::Handle h, bool unlist = true);
  void purgeStale();
  bool current(const Wait& w) const { return w.slot < slots_.size() && slots_[w.slot].id == w.id; }
  Runtime& rt_;
  std::vector<Slot> slots_;
  std::vector<unsigned> freeSlots_;
  std::vector<Wait> timed_[2];    // Scaled, Realtime: min-heaps on `until`
  std::vector<Wait> counted_[3];  // NextFrame, EndOfFrame, PhysicsStep
  std::vector<Wait> due_, keep_;  // scratch of resumeDue
  size_t live_ = 0;
  size_t stale_ = 0;  // waits listed for sequences that have ended
  unsigned long long nextId_ = 1;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& current();
  static bool hasCurrent();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }
  Scheduler& scheduler() { return scheduler_; }
  bool headless() const { return headless_; }
  void setHeadless(bool h) { headless_ = h; }

  // Runs one frame of `unscaledSeconds` (clamped to 1/3 s).
  void frame(double unscaledSeconds);
  // Runs a held frame: input, each System's heldFrame, render, end of frame.
  // The game's clock, steps and sequences stand still.
  void heldFrame(double unscaledSeconds);

  // Scenes.
  void registerScene(const std::string& name, SceneBuilder builder);
  // `knows` answers sceneKnown() for names the source can build.
  void setSceneSource(SceneSource source, std::function<bool(const std::string&)> knows = {}) {
    sceneSource_ = std::move(source);
    sceneSourceKnows_ = std::move(knows);
  }
  bool sceneKnown(const std::string& name) const;
  // Names that another scene answers to ("LevelSelection" -> "ModeSelection"):
  // loading an alias builds its target, and the loaded scene carries the
  // target's name. One step only; an alias naming another alias is not followed.
  void setSceneAliases(std::map<std::string, std::string> aliases) { sceneAliases_ = std::move(aliases); }
  // The scene that loading `name` builds.
  const std::string& sceneAnswering(const std::string& name) const;
  // Replaces the loaded scenes at the start of the next frame.
  void loadScene(const std::string& name);
  // Loads over a few frames; progress is readable meanwhile.
  std::shared_ptr<SceneLoadProgress> loadSceneAsync(const std::string& name);
  // Builds and shows a scene now (driver start-up and tests). False on failure.
  bool loadSceneNow(const std::string& name);
  Scene* activeScene() const { return scenes_.empty() ? nullptr : scenes_.front().get(); }
  std::string activeSceneName() const { return activeScene() ? activeScene()->name() : std::string(); }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene& persistentScene() { return *persistent_; }
  // Tells whether a scene change is waiting for the next frame.
  bool sceneChangePending() const { return !pendingLoad_.empty(); }
  // Called when a scene change asked with loadScene or loadSceneAsync cannot
  // be carried out, with the scene's name and the one line that says why
  // (the current scene stays). The driver shows it to the player.
  using SceneLoadFailed = std::function<void(const std::string& scene, const std::string& why)>;
  void onSceneLoadFailed(SceneLoadFailed handler) { sceneLoadFailed_ = std::move(handler); }
  // A scene that was built but could not be completed as it was shown (a
  // level's own prefab did not load): reported like a failed load of the
  // active scene, so the player is told instead of left in half a scene.
  void reportSceneFailure(const std::string& why);

  // Objects.
  // Creates an object (active) under `parent`, or as a root of the active scene.
  SceneObject& create(std::string name, SceneObject* parent = nullptr);
  // Objects built with create() inside a build block get their creation and
  // show steps when the block closes, as a whole, after every component is in.
  void beginBuild() { ++building_; }
  void endBuild(SceneObject* root);
  bool building() const { return building_ > 0; }
  void destroy(SceneObject& obj);
  void destroy(Component& c);
  // Moves the object's root to the persistent scene, out of reach of scene loads.
  void keepAlive(SceneObject& obj);

  // First active object with this name in any loaded scene ("A/B" paths too).
  SceneObject* find(std::string_view nameOrPath) const;
  SceneObject* findIncludingInactive(std::string_view nameOrPath) const;
  template <class T>
  T* findFirst(bool includeInactive = false) const {
    T* found = nullptr;
    forEachRoot([&](SceneObject& r) {
      if (!found) found = r.getInChildren<T>(includeInactive);
    });
    return found;
  }
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const {
    std::vector<T*> out;
    forEachRoot([&](SceneObject& r) { r.getAllInChildren<T>(out, includeInactive); });
    return out;
  }
  void forEachRoot(const std::function<void(SceneObject&)>& fn) const;
  // What findAll<T>() gives, kept until the scenes change: for what is asked
  // many times a frame. The list is the same as a new search would find, so
  // filter it as the search's result would be.
  template <class T>
  const std::vector<Ref<T>>& findAllKept() const;
  // Counts the changes to the loaded scenes that a search can see: objects
  // and components made, moved or destroyed, shown or hidden, and started.
  unsigned long long sceneChanges() const { return stepsChanged_; }

  // Systems plugged into the frame loop, called in the order added.
  void addSystem(System* s) { systems_.push_back(s); }
  void removeSystem(System* s);

  // Hides and destroys every object, kept-alive ones too (end of a run, while
  // the services the components use are still there).
  void shutdown();

  // What one run shares, hung off its Runtime rather than file-scope
  // globals, so that a fresh Runtime (each test's) starts clean:
  // - perRun<T>(): state of one type, made on first use, gone with the
  //   Runtime after every object (the steering scheme, the canvas list);
  // - service<T>(): a service someone else owns and provides for as long as
  //   it lives (the physics world); null when none is provided.
  template <class T>
  T& perRun() const;
  template <class T>
  T* service() const {
    const Slot* s = slot(keyOf<T>());
    return s ? static_cast<T*>(s->object) : nullptr;
  }
  template <class T>
  void provide(T* s) {
    slotFor(keyOf<T>()).object = s;
  }
  // Withdraws `s` if it is the one provided.
  template <class T>
  void withdraw(const T* s) {
    Slot* sl = slot(keyOf<T>());
    if (sl && sl->object == s) sl->object = nullptr;
  }

  // The asset folder scene files, prefabs and settings are read from.
  const std::string& assetFolder() const { return assetFolder_; }
  void setAssetFolder(std::string dir) { assetFolder_ = std::move(dir); }

  // Quit requests (the driver ends the run after the frame).
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Lifecycle plumbing used by SceneObject and Behaviour.
  void activityChanged(SceneObject& obj, bool wasActive);
  void behaviourEnabledChanged(Behaviour& b);
  void componentAttached(Component& c);
  void markHierarchyDirty() {
    hierarchyDirty_ = true;
    ++stepsChanged_;
  }

  // Runs pending start steps now (also done by frame()).
  void flushStarts();
  // Removes objects marked for destruction now (also done at the end of frame()).
  void flushDestroyed();

 private:
  void refreshShown(Behaviour& b, bool allowCreate);
  void activateTree(SceneObject& obj);
  void deactivateTree(SceneObject& obj);
  void destroyTree(SceneObject& obj);
  void unloadScenes();
  void dropLeaving(const std::vector<SceneObject*>& leaving);
  static bool leavingWithAncestor(const SceneObject& o);
  bool installScene(std::unique_ptr<Scene> scene);
  bool canStep(const Behaviour& b) const;
  bool buildScene(const std::string& name, std::unique_ptr<Scene>& out);
  void carryOutSceneChange();
  // A direct load asked during a frame waits for the start of the next one.
  void queueRequestedLoad();
  enum Step { kPhysicsStep, kFrameStep, kLateFrameStep, kSteps };
  // The behaviours that take `step`, in hierarchy order, that could step
  // now; each with its place in stepLists_ (kept between frames: no allocation).
  struct Ready {
    Behaviour* behaviour;
    size_t at;
  };
  const std::vector<Ready>& readyList(Step step);
  // Walks stepLists_[step] from `from` on, each behaviour asked at its turn.
  void walkWhole(Step step, size_t from, const char* name, void (Behaviour::*fn)());
  void collect(SceneObject& o);
  void runStep(Step step, const char* name, void (Behaviour::*fn)());
  friend class Behaviour;

  struct Slot {
    const void* key;
    void* object = nullptr;
    std::shared_ptr<void> owned;  // perRun state
  };
  // One address per type, the same in every translation unit.
  template <class T>
  static const void* keyOf() {
    static const char key = 0;
    return &key;
  }
  Slot* slot(const void* key) const;
  Slot& slotFor(const void* key) const;

  Time time_;
  Input input_;
  Screen screen_;
  Scheduler scheduler_;
  bool headless_ = true;
  bool quitRequested_ = false;
  double accumulator_ = 0;
  int building_ = 0;

  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  std::map<std::string, SceneBuilder> builders_;
  std::map<std::string, std::string> sceneAliases_;
  SceneSource sceneSource_;
  std::function<bool(const std::string&)> sceneSourceKnows_;
  Scene* buildTarget_ = nullptr;
  bool inFrame_ = false;
  std::string pendingLoad_;        // carried out at step 2 of the next frame
  SceneLoadFailed sceneLoadFailed_;
  bool buildAndReport(const std::string& name, std::unique_ptr<Scene>& out);
  std::string requestedLoad_;      // asked this frame
  std::shared_ptr<SceneLoadProgress> asyncLoad_;
  int asyncFramesLeft_ = 0;

  std::vector<Ref<Behaviour>> pendingStart_;
  std::vector<Ref<SceneObject>> pendingDestroyObjects_;
  std::vector<Ref<Component>> pendingDestroyComponents_;
  std::vector<Behaviour*> stepLists_[kSteps];
  std::vector<Behaviour*> stepWalk_;
  std::vector<Ready> ready_[kSteps];
  unsigned long long readyAt_[kSteps] = {};
  bool readyBuilt_[kSteps] = {};
  // Counts every change that can make a behaviour able or unable to step
  // (shown, started, destroyed, the hierarchy changed).
  unsigned long long stepsChanged_ = 0;
  bool hierarchyDirty_ = true;
  std::vector<System*> systems_;
  Runtime* previous_ = nullptr;
  std::string assetFolder_;
  mutable std::vector<Slot> slots_;  // few: a scan beats a map
};

template <class T>
T& Runtime::perRun() const {
  Slot& s = slotFor(keyOf<T>());
  if (!s.owned) {
    auto made = std::make_shared<T>();
    s.object = made.get();
    s.owned = std::move(made);
  }
  return *static_cast<T*>(s.object);
}

template <class T>
const std::vector<Ref<T>>& Runtime::findAllKept() const {
  struct Kept {
    unsigned long long at = 0;
    bool made = false;
    std::vector<Ref<T>> found;
  };
  Kept& k = perRun<Kept>();
  if (!k.made || k.at != stepsChanged_) {
    k.found.clear();
    forEachRoot([&](SceneObject& r) {
      std::vector<T*> here;
      r.getAllInChildren<T>(here);
      for (T* t : here) k.found.emplace_back(t);
    });
    k.at = stepsChanged_;
    k.made = true;
  }
  return k.found;
}

// Shortcuts for game code.
inline Time& frameClock() { return Runtime::current().time(); }
inline Input& input() { return Runtime::current().input(); }

}  // namespace ih
