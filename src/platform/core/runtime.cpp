/*
 * Drives scene objects through their lifecycle, frame by frame. Each frame updates time, carries
 * out a queued scene change, runs pending start steps, then physics, frame and late steps, resumes
 * sequences in between, and finally removes what was destroyed. Showing, starting or hiding a
 * behaviour bumps stepsChanged_ and structural changes mark the hierarchy dirty; the step walks
 * use both to decide when their cached lists must be rebuilt. Destruction is two-phase: destroy()
 * marks and queues, flushDestroyed() runs the goodbye steps and frees. While building_ is above
 * zero no lifecycle step runs, so a scene is whole before its first onCreate.
 */
#include "platform/core/runtime.hpp"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "platform/core/guarded.hpp"
#include "platform/core/log.hpp"

namespace ih {

namespace {
// The newest living Runtime. Each one remembers its predecessor in previous_ and puts it back when
// it goes, so nested runtimes must be destroyed in reverse order of creation.
Runtime* gCurrent = nullptr;

// Longest real time one frame may account for, in seconds: a stall of 2 s advances the clock by a
// third of a second.
constexpr double kMaxFrame = 1.0 / 3.0;
constexpr int kMaxPhysicsSteps = 8;
// Frames an asynchronous load spends "loading" before the swap, so a loading
// screen can show progress even for a scene that builds instantly.
constexpr int kAsyncFrames = 6;
}  // namespace

// ---- Behaviour ------------------------------------------------------------------

Runtime& Behaviour::runtime() const { return object().runtime(); }

void Behaviour::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Passes through refreshShown without permission to create, so enabling a behaviour whose object
  // was never active only records the flag; onCreate and onShow then come with activation.
  object().runtime().behaviourEnabledChanged(*this);
}

// Takes the coroutine handle out of the Sequence, so from here on it must be either handed to the
// scheduler or destroyed. An empty Sequence gives an empty id.
SequenceId Behaviour::start(Sequence seq) {
  Sequence::Handle h = seq.release();
  if (!h) return {};
  if (!object().activeInHierarchy() || destroyed()) {
    errorLog("sequence not started: " + object().path() + " is inactive");
    h.destroy();
    return {};
  }
  return runtime().scheduler().add(*this, h);
}

// An id that is not among this behaviour's sequences is ignored. The loop is left right after the
// stop, so it never goes on over a list the scheduler may have changed.
void Behaviour::stop(SequenceId id) {
  for (auto h : sequences_)
    if (h.promise().id == id.value) {
      runtime().scheduler().stop(h);
      return;
    }
}

// The base steps do nothing; the first call tells the runtime to stop calling.
void Behaviour::onPhysicsStep() {
  // Sets this step's bit, which collect() tests when it next rebuilds the lists. An override that
  // calls the base version sets the bit too and so drops out of the walk.
  unusedSteps_ |= 1u << Runtime::kPhysicsStep;
  runtime().markHierarchyDirty();
}
void Behaviour::onFrame() {
  unusedSteps_ |= 1u << Runtime::kFrameStep;
  runtime().markHierarchyDirty();
}
void Behaviour::onLateFrame() {
  unusedSteps_ |= 1u << Runtime::kLateFrameStep;
  runtime().markHierarchyDirty();
}

void Behaviour::stopAllSequences() { runtime().scheduler().stopAllOf(*this); }

// Cancelled sequences can still sit in the list, so its size would count too many.
int Behaviour::runningSequences() const {
  int n = 0;
  for (auto h : sequences_)
    if (!h.promise().cancelled) ++n;
  return n;
}

// Both parameters are taken by value so that they live in the coroutine's own frame; a reference
// would dangle once invoke() has returned.
static Sequence delayedCall(std::function<void()> fn, double seconds) {
  co_await wait(seconds);
  fn();
}

// Goes through start(), so on an inactive or destroyed behaviour the call is refused and fn never
// runs.
SequenceId Behaviour::invoke(std::function<void()> fn, double seconds) {
  return start(delayedCall(std::move(fn), seconds));
}

// ---- Runtime --------------------------------------------------------------------

Runtime::Runtime() : scheduler_(*this), persistent_(std::make_unique<Scene>("KeptAlive")) {
  persistent_->persistent_ = true;
  previous_ = gCurrent;
  gCurrent = this;
}

Runtime::~Runtime() {
  // Runs hide and destroy steps while the scheduler, the scenes and the per-run state still exist.
  shutdown();
  scenes_.clear();
  persistent_.reset();
  // Per-run state last, newest first: objects going away may still reach it.
  std::vector<Slot> slots = std::move(slots_);
  while (!slots.empty()) slots.pop_back();
  // Restored last, so that code running during the teardown still gets this runtime from
  // current().
  gCurrent = previous_;
}

Runtime::Slot* Runtime::slot(const void* key) const {
  for (Slot& s : slots_)
    if (s.key == key) return &s;
  return nullptr;
}

// Adds an empty slot for a key seen for the first time. The slots live in a vector, so a returned
// reference or pointer holds only until another new key is added.
Runtime::Slot& Runtime::slotFor(const void* key) const {
  if (Slot* s = slot(key)) return *s;
  return slots_.emplace_back(Slot{key});
}

void Runtime::shutdown() {
  // Everything goes with its hide and destroy steps, as at the end of a run.
  for (auto& s : scenes_)
    for (auto& r : s->roots_) destroy(*r);
  for (auto& r : persistent_->roots_) destroy(*r);
  // Runs the steps of everything marked above, and of whatever those steps destroy in turn, before
  // the lists are cleared.
  flushDestroyed();
  scenes_.clear();
  persistent_->roots_.clear();
  markHierarchyDirty();
}

// Precondition: a Runtime exists. Callers that cannot be sure ask hasCurrent() first.
Runtime& Runtime::current() {
  assert(gCurrent && "no Runtime is current");
  return *gCurrent;
}
bool Runtime::hasCurrent() { return gCurrent != nullptr; }

void Runtime::removeSystem(System* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

// ---- The frame -------------------------------------------------------------------

void Runtime::frame(double unscaledSeconds) {
  // 1. input and time
  input_.beginFrame();
  // The clamp comes before the scale: a 0.5 s frame counts as 0.333 s, and with timeScale 2
  // frameDuration becomes 0.667. Negative input and negative scales count as zero.
  double dt = std::clamp(unscaledSeconds, 0.0, kMaxFrame);
  double scale = std::max(0.0, time_.timeScale);
  time_.unscaledFrameDuration = static_cast<float>(dt);
  time_.frameDuration = static_cast<float>(dt * scale);
  time_.unscaledTime += dt;
  time_.time += dt * scale;
  ++time_.frameCount;
  // From here on loadScene() stores its request apart, so a scene asked for by a step is queued at
  // the end of this frame and swapped in at the start of the next.
  inFrame_ = true;
  for (System* s : systems_) s->beginFrame();

  // 2. scene change, then start steps
  carryOutSceneChange();
  flushStarts();

  // 3. physics
  accumulator_ += dt * scale;
  int steps = 0;
  const double fixed = time_.fixedDuration;
  // Spends the scaled time in fixed steps and carries the rest over: with a step of 0.02 and 0.05
  // accumulated, two steps run and 0.01 stays. The tiny tolerance keeps rounding from delaying a
  // step that is due.
  while (accumulator_ + 1e-9 >= fixed && steps < kMaxPhysicsSteps) {
    // A behaviour shown during the previous physics step needs its onStart before canStep() lets
    // it take part in this one.
    flushStarts();
    time_.inPhysicsStep = true;
    runStep(kPhysicsStep, "onPhysicsStep", &Behaviour::onPhysicsStep);
    for (System* s : systems_) s->physicsStep(static_cast<float>(fixed));
    time_.fixedTime += fixed;
    ++time_.physicsStepCount;
    scheduler_.resumeDue(WaitKind::PhysicsStep);
    time_.inPhysicsStep = false;
    accumulator_ -= fixed;
    ++steps;
  }
  // With a step of 0.02 and 0.3 accumulated, eight steps use 0.16; the 0.14 left is more than one
  // step and is discarded. A remainder of one step or less is kept.
  if (steps == kMaxPhysicsSteps && accumulator_ > fixed) accumulator_ = 0;  // too slow: drop the backlog
  // The unspent part of a step as a fraction: 0.01 left of 0.02 gives 0.5. The clamp also absorbs
  // a slightly negative rest left by the tolerance above.
  time_.physicsLag = fixed > 0 ? static_cast<float>(std::clamp(accumulator_ / fixed, 0.0, 1.0)) : 0.0f;
  for (System* s : systems_) s->afterPhysics();

  // 4. per-frame step
  flushStarts();
  runStep(kFrameStep, "onFrame", &Behaviour::onFrame);

  // 5. sequences and delayed calls
  scheduler_.resumeDue(WaitKind::NextFrame);
  scheduler_.resumeDue(WaitKind::Scaled);
  scheduler_.resumeDue(WaitKind::Realtime);

  // 6. late step
  runStep(kLateFrameStep, "onLateFrame", &Behaviour::onLateFrame);
  for (System* s : systems_) s->afterFrame();

  // 7. render and end of frame
  if (!headless_)
    for (System* s : systems_) s->render();
  // Runs after rendering, or in its place when headless, and before removal, so these sequences
  // can still reach objects destroyed during the frame.
  scheduler_.resumeDue(WaitKind::EndOfFrame);
  flushDestroyed();
  queueRequestedLoad();
  inFrame_ = false;
  for (System* s : systems_) s->endFrame();
}

// A frame in which the game stands still: the clock, physics, behaviour steps, sequences and scene
// changes do not advance. Input, systems and rendering go on, destroyed objects are still removed,
// and a requested load is queued for the next full frame.
void Runtime::heldFrame(double unscaledSeconds) {
  input_.beginFrame();
  double dt = std::clamp(unscaledSeconds, 0.0, kMaxFrame);
  inFrame_ = true;
  for (System* s : systems_) s->heldFrame(dt);
  if (!headless_)
    for (System* s : systems_) s->render();
  flushDestroyed();
  queueRequestedLoad();
  inFrame_ = false;
  for (System* s : systems_) s->endFrame();
}

void Runtime::queueRequestedLoad() {
  if (requestedLoad_.empty()) return;
  pendingLoad_ = std::move(requestedLoad_);
  // A moved-from string has no guaranteed content; if it were not emptied, the same load could be
  // queued again next frame.
  requestedLoad_.clear();
}

// Looks only at the behaviour and its own object: destroy() marks a whole subtree, and shown_
// already reflects the enabled flag and the activity of all ancestors.
bool Runtime::canStep(const Behaviour& b) const {
  return b.started_ && b.shown_ && !b.pendingDestroy_ && !b.object().pendingDestroy();
}

void Runtime::runStep(Step step, const char* name, void (Behaviour::*fn)()) {
  // Holds only behaviours able to step when the walk begins, each with its position in the full
  // list for the handover to walkWhole().
  const std::vector<Ready>& ready = readyList(step);
  const unsigned long long seen = stepsChanged_;
  const size_t n = ready.size();
  for (size_t i = 0; i < n; ++i) {
    // Behaviours and their objects lie all over the heap: in a big scene the
    // walk waits on memory, unless the ones a few places ahead are asked for early.
    if (i + 32 < n) {
      __builtin_prefetch(ready[i + 32].behaviour);
      __builtin_prefetch(reinterpret_cast<const char*>(ready[i + 32].behaviour) + 64);
    }
    if (i + 16 < n) {
      // Follows the pointer of a behaviour requested 16 places earlier, which has likely arrived
      // by now. This really reads the behaviour, so entries must stay alive during the walk;
      // removal waiting for flushDestroyed() ensures that.
      const char* o = reinterpret_cast<const char*>(&ready[i + 16].behaviour->object());
      __builtin_prefetch(o);
      __builtin_prefetch(o + 64);
      __builtin_prefetch(o + 128);
    }
    Behaviour* b = ready[i].behaviour;
    // Asked again although the list was filtered, because an earlier behaviour in this walk may
    // have hidden or destroyed this one.
    if (canStep(*b)) guarded(*b, name, [b, fn] { (b->*fn)(); });
    // A step that showed, started or moved behaviours may have made one
    // further on able to step in this same walk: finish it as the whole list.
    if (stepsChanged_ != seen) {
      // Example: the ready entries sit at full positions 3, 10 and 40. If the one at 10 shows a
      // behaviour at 20, the walk goes on from 11 and still reaches 20, without repeating 3 or 10.
      walkWhole(step, ready[i].at + 1, name, fn);
      return;
    }
  }
}

void Runtime::walkWhole(Step step, size_t from, const char* name, void (Behaviour::*fn)()) {
  // Works on a copy of the remaining entries, so a rebuild of the step lists cannot disturb the
  // loop. Behaviours attached meanwhile are not in it and wait for a later walk.
  stepWalk_.assign(stepLists_[step].begin() + static_cast<std::ptrdiff_t>(from), stepLists_[step].end());
  const std::vector<Behaviour*>& list = stepWalk_;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // Behaviours and their objects lie all over the heap: in a big scene the
    // walk waits on memory, unless the ones a few places ahead are asked for early.
    if (i + 32 < n) {
      __builtin_prefetch(list[i + 32]);
      __builtin_prefetch(reinterpret_cast<const char*>(list[i + 32]) + 64);
    }
    if (i + 16 < n) {
      const char* o = reinterpret_cast<const char*>(&list[i + 16]->object());
      __builtin_prefetch(o);
      __builtin_prefetch(o + 64);
      __builtin_prefetch(o + 128);
    }
    Behaviour* b = list[i];
    if (canStep(*b)) guarded(*b, name, [b, fn] { (b->*fn)(); });
  }
}

const std::vector<Runtime::Ready>& Runtime::readyList(Step step) {
  // First level of the cache: every behaviour that uses a step, in hierarchy order, whether it can
  // step or not. All steps are rebuilt together, and kept-alive objects come after those of the
  // loaded scenes.
  if (hierarchyDirty_) {
    for (auto& l : stepLists_) l.clear();
    for (auto& s : scenes_)
      for (auto& r : s->roots_) collect(*r);
    for (auto& r : persistent_->roots_) collect(*r);
    hierarchyDirty_ = false;
  }
  // Most behaviours of a scene sit in hidden screens and levels: the walk
  // visits only those that could step, found again only after a change.
  std::vector<Ready>& ready = ready_[step];
  // Second level: the entries that can step now. readyBuilt_ covers the first call, when the
  // counters may agree although no list was made yet.
  if (readyAt_[step] != stepsChanged_ || !readyBuilt_[step]) {
    ready.clear();
    const std::vector<Behaviour*>& list = stepLists_[step];
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
      if (i + 16 < n) {
        __builtin_prefetch(list[i + 16]);
        __builtin_prefetch(reinterpret_cast<const char*>(list[i + 16]) + 64);
      }
      if (i + 8 < n) __builtin_prefetch(reinterpret_cast<const char*>(&list[i + 8]->object()) + 64);
      if (canStep(*list[i])) ready.push_back({list[i], i});
    }
    readyAt_[step] = stepsChanged_;
    readyBuilt_[step] = true;
  }
  return ready;
}

// Parents come before their children and components keep their order on the object, which fixes
// the order in which behaviours step.
void Runtime::collect(SceneObject& o) {
  for (auto& c : o.components_)
    if (auto* b = componentAs<Behaviour>(c.get()))
      for (int s = 0; s < kSteps; ++s)
        if (!(b->unusedSteps_ & (1u << s))) stepLists_[s].push_back(b);
  for (auto& c : o.ownedChildren_) collect(*c);
}

// ---- Lifecycle ------------------------------------------------------------------

void Runtime::refreshShown(Behaviour& b, bool allowCreate) {
  // Brings one behaviour in line with its object's state, running onCreate, onShow or onHide as
  // needed. During a build it does nothing; activateTree() catches up once the build is over.
  if (building_ > 0) return;
  SceneObject& o = b.object();
  bool active = o.activeInHierarchy() && !b.pendingDestroy_ && !o.pendingDestroy_;
  if (active && !b.created_ && allowCreate) {
    // Set before the call, so a step that changes activity and leads back here cannot run onCreate
    // twice.
    b.created_ = true;
    guarded(b, "onCreate", [&b] { b.onCreate(); });
    // onCreate may have hidden or destroyed the object, so the earlier answer no longer counts.
    active = o.activeInHierarchy() && !b.pendingDestroy_ && !o.pendingDestroy_;
  }
  // The enabled flag matters only from here on: a disabled behaviour on an active object still
  // gets its onCreate, but no onShow.
  bool want = active && b.enabled_ && b.created_;
  if (want && !b.shown_) {
    b.shown_ = true;
    ++stepsChanged_;
    guarded(b, "onShow", [&b] { b.onShow(); });
    // onShow may have hidden the behaviour again, in which case no start is queued. startQueued_
    // prevents a second entry when it is hidden and shown again before the flush.
    if (b.shown_ && !b.started_ && !b.startQueued_) {
      b.startQueued_ = true;
      pendingStart_.push_back(Ref<Behaviour>(&b));
    }
  } else if (!want && b.shown_) {
    b.shown_ = false;
    ++stepsChanged_;
    guarded(b, "onHide", [&b] { b.onHide(); });
  }
}

// Shows a subtree from the top down, each object's components before its children. Objects
// switched off themselves are skipped with everything below them.
void Runtime::activateTree(SceneObject& o) {
  if (building_ > 0 || !o.activeSelf_ || o.pendingDestroy_) return;
  // Components may be added while we walk; index, do not iterate.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (!o.activeInHierarchy()) return;  // a step hid us again
    c->onActivityChanged();
    if (auto* b = componentAs<Behaviour>(c)) refreshShown(*b, true);
  }
  for (size_t i = 0; i < o.ownedChildren_.size(); ++i) {
    if (!o.activeInHierarchy()) return;
    activateTree(*o.ownedChildren_[i]);
  }
}

// Expects the object to be inactive already, since refreshShown() reads the current state to
// decide on onHide.
void Runtime::deactivateTree(SceneObject& o) {
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    c->onActivityChanged();
    if (auto* b = componentAs<Behaviour>(c)) {
      refreshShown(*b, false);
      // Hiding an object ends its behaviours' sequences, even for disabled ones. Disabling a
      // behaviour alone does not pass through here and leaves them running.
      scheduler_.stopAllOf(*b);
    }
  }
  for (size_t i = 0; i < o.ownedChildren_.size(); ++i) {
    SceneObject& child = *o.ownedChildren_[i];
    // A child switched off itself was hidden before, so its subtree has nothing to leave.
    if (child.activeSelf_) deactivateTree(child);
  }
}

void Runtime::activityChanged(SceneObject& o, bool wasActive) {
  markHierarchyDirty();
  bool now = o.activeInHierarchy();
  // Only a real flip of the activity in the hierarchy counts: switching on an object under a
  // hidden parent runs no steps.
  if (now == wasActive || building_ > 0) return;
  if (now)
    activateTree(o);
  else
    deactivateTree(o);
}

void Runtime::behaviourEnabledChanged(Behaviour& b) { refreshShown(b, false); }

// On an active object a behaviour gets onCreate and onShow before this returns, while onStart
// waits for the next flushStarts(). On an inactive one everything waits for activation.
void Runtime::componentAttached(Component& c) {
  markHierarchyDirty();
  if (building_ > 0) return;
  SceneObject& o = c.object();
  if (!o.activeInHierarchy()) return;
  c.onActivityChanged();
  if (auto* b = componentAs<Behaviour>(&c)) refreshShown(*b, true);
}

void Runtime::flushStarts() {
  // Start steps may show further behaviours, which queue up anew; looping until the queue is empty
  // starts them in the same flush.
  while (!pendingStart_.empty()) {
    std::vector<Ref<Behaviour>> batch;
    batch.swap(pendingStart_);
    for (auto& r : batch) {
      Behaviour* b = r.get();
      if (!b) continue;
      // Cleared even if the behaviour is hidden by now, so that showing it later can queue it
      // again.
      b->startQueued_ = false;
      if (b->shown_ && !b->started_ && !b->pendingDestroy_) {
        b->started_ = true;
        ++stepsChanged_;
        guarded(*b, "onStart", [b] { b->onStart(); });
      }
    }
  }
}

// ---- Objects ----------------------------------------------------------------------

SceneObject& Runtime::create(std::string name, SceneObject* parent) {
  auto obj = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *obj;
  if (parent) {
    ref.transform_.parent_ = &parent->transform_;
    parent->ownedChildren_.push_back(std::move(obj));
  } else {
    // Roots made by a scene builder belong to the scene under construction, not to the one still
    // on display.
    Scene* target = buildTarget_ ? buildTarget_ : activeScene();
    if (!target) {
      scenes_.push_back(std::make_unique<Scene>("Untitled"));
      target = scenes_.back().get();
    }
    ref.scene_ = target;
    target->roots_.push_back(std::move(obj));
  }
  markHierarchyDirty();
  return ref;
}

void Runtime::endBuild(SceneObject* root) {
  // Builds can nest; only the end that brings the count to zero activates, and only the root
  // passed to that call.
  if (building_ > 0) --building_;
  if (building_ == 0 && root && root->activeInHierarchy()) activateTree(*root);
}

void Runtime::destroy(SceneObject& obj) {
  if (obj.pendingDestroy_) return;
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    o.pendingDestroy_ = true;
    for (auto& c : o.ownedChildren_) mark(*c);
  };
  // The whole subtree is marked at once, which stops its steps right away, but only the top object
  // is queued. The second call for a marked object does nothing.
  mark(obj);
  pendingDestroyObjects_.push_back(Ref<SceneObject>(&obj));
  markHierarchyDirty();
}

void Runtime::destroy(Component& c) {
  if (c.pendingDestroy_) return;
  c.pendingDestroy_ = true;
  pendingDestroyComponents_.push_back(Ref<Component>(&c));
  markHierarchyDirty();
}

void Runtime::destroyTree(SceneObject& o) {
  // Hide first (so the hide steps see a whole tree), then destroy steps.
  if (o.activeInHierarchy()) {
    // Switching off the top makes the whole subtree inactive, as deactivateTree() requires.
    o.activeSelf_ = false;
    markHierarchyDirty();
    deactivateTree(o);
  }
  // Parents say goodbye before their children. onDestroy goes only to behaviours that had
  // onCreate, whereas onDetach reaches every component visited.
  std::function<void(SceneObject&)> goodbye = [&](SceneObject& x) {
    for (size_t i = 0; i < x.components_.size(); ++i) {
      Component* c = x.components_[i].get();
      if (auto* b = componentAs<Behaviour>(c)) {
        scheduler_.stopAllOf(*b);
        if (b->created_) {
          b->created_ = false;
          guarded(*b, "onDestroy", [b] { b->onDestroy(); });
        }
      }
      c->onDetach();
    }
    for (size_t i = 0; i < x.ownedChildren_.size(); ++i)
      if (!x.ownedChildren_[i]->leaving_) goodbye(*x.ownedChildren_[i]);  // had its steps already
  };
  goodbye(o);
}

void Runtime::flushDestroyed() {
  // Goodbye steps may destroy more, so rounds repeat until both queues stay empty. Swapping each
  // queue out first keeps such additions from changing the list being walked.
  while (!pendingDestroyComponents_.empty() || !pendingDestroyObjects_.empty()) {
    std::vector<Ref<Component>> comps;
    comps.swap(pendingDestroyComponents_);
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c) continue;
      if (auto* b = componentAs<Behaviour>(c)) {
        if (b->shown_) {
          b->shown_ = false;
          ++stepsChanged_;
          guarded(*b, "onHide", [b] { b->onHide(); });
        }
        scheduler_.stopAllOf(*b);
        if (b->created_) {
          b->created_ = false;
          guarded(*b, "onDestroy", [b] { b->onDestroy(); });
        }
      }
      c->onDetach();
      // The owner's list is fetched before the erase, because erasing frees the component and c
      // must not be followed afterwards.
      auto& list = c->object().components_;
      list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
      markHierarchyDirty();
    }
    std::vector<Ref<SceneObject>> objs;
    objs.swap(pendingDestroyObjects_);
    std::vector<SceneObject*> leaving;
    for (auto& r : objs) {
      SceneObject* o = r.get();
      // If a parent and then its child were destroyed, the child is skipped here. In the opposite
      // order the child has its steps first, and the parent's goodbye passes over it.
      if (!o || leavingWithAncestor(*o)) continue;  // its ancestor's steps covered it
      destroyTree(*o);
      if (!r.get()) continue;
      o->leaving_ = true;
      leaving.push_back(o);
    }
    // Objects are freed only after the whole batch had its steps, so those steps can still reach
    // the others leaving with them.
    dropLeaving(leaving);
    markHierarchyDirty();
  }
}

// Takes the objects out of their parents' and scenes' lists, one pass per
// list however many leave it (one search per object made a scene's teardown
// quadratic). One whose ancestor leaves too goes with it.
bool Runtime::leavingWithAncestor(const SceneObject& o) {
  // The search starts at the object itself, so a caller interested only in ancestors passes the
  // parent.
  for (const SceneObject* x = &o; x; x = x->parent())
    if (x->leaving_) return true;
  return false;
}

void Runtime::dropLeaving(const std::vector<SceneObject*>& leaving) {
  using List = std::vector<std::unique_ptr<SceneObject>>;
  std::vector<List*> lists;
  for (SceneObject* o : leaving) {
    // Besides saving work, this keeps the collected lists valid: none of them lies inside a
    // leaving object, so erasing from one cannot free another.
    if (o->parent() && leavingWithAncestor(*o->parent())) continue;
    lists.push_back(o->parent() ? &o->parent()->ownedChildren_ : &o->scene()->roots_);
  }
  std::sort(lists.begin(), lists.end());
  lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
  for (List* list : lists) list->erase(std::remove_if(list->begin(), list->end(), [](auto& p) { return p->leaving_; }), list->end());
}

void Runtime::keepAlive(SceneObject& obj) {
  // Only roots belong to a scene, so the whole tree containing the object moves. The objects keep
  // their addresses; just their owner changes.
  SceneObject* root = &obj;
  while (root->parent()) root = root->parent();
  Scene* s = root->scene_;
  if (!s || s == persistent_.get()) return;
  for (auto it = s->roots_.begin(); it != s->roots_.end(); ++it)
    if (it->get() == root) {
      persistent_->roots_.push_back(std::move(*it));
      s->roots_.erase(it);
      root->scene_ = persistent_.get();
      break;
    }
  markHierarchyDirty();
}

// ---- Finding ------------------------------------------------------------------------

void Runtime::forEachRoot(const std::function<void(SceneObject&)>& fn) const {
  // Walks by index so that fn may add roots to a list being visited. It must not add or remove
  // scenes meanwhile.
  for (auto& s : scenes_)
    for (size_t i = 0; i < s->roots_.size(); ++i) fn(*s->roots_[i]);
  for (size_t i = 0; i < persistent_->roots_.size(); ++i) fn(*persistent_->roots_[i]);
}

static SceneObject* findIn(SceneObject& o, std::string_view name, bool includeInactive) {
  // Descending from a root, testing each object's own flag is enough: an inactive one cuts off its
  // whole subtree.
  if (!includeInactive && !o.activeSelf()) return nullptr;
  if (o.name() == name) return &o;
  for (auto& c : o.children())
    if (SceneObject* f = findIn(*c, name, includeInactive)) return f;
  return nullptr;
}

static SceneObject* findPath(const Runtime& rt, std::string_view nameOrPath, bool includeInactive) {
  SceneObject* found = nullptr;
  size_t slash = nameOrPath.find('/');
  if (slash == std::string_view::npos) {
    rt.forEachRoot([&](SceneObject& r) {
      if (!found) found = findIn(r, nameOrPath, includeInactive);
    });
    return found;
  }
  // The first part must name a root and the rest is looked up below it: "UI/Menu/Play" searches
  // root "UI" for "Menu/Play". A plain name, handled above, matches at any depth.
  std::string_view head = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
  rt.forEachRoot([&](SceneObject& r) {
    if (found || r.name() != head) return;
    SceneObject* c = r.child(rest);
    // The child lookup also returns inactive objects, so activity is checked afterwards. On a
    // miss, the next root of the same name is tried.
    if (c && (includeInactive || c->activeInHierarchy())) found = c;
  });
  return found;
}

SceneObject* Runtime::find(std::string_view nameOrPath) const { return findPath(*this, nameOrPath, false); }
SceneObject* Runtime::findIncludingInactive(std::string_view nameOrPath) const {
  return findPath(*this, nameOrPath, true);
}

// ---- Scenes -----------------------------------------------------------------------

void Runtime::registerScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }

// Follows one alias, not a chain. The result may refer to the argument itself, so the argument
// must outlive it.
const std::string& Runtime::sceneAnswering(const std::string& name) const {
  auto it = sceneAliases_.find(name);
  return it == sceneAliases_.end() ? name : it->second;
}

bool Runtime::sceneKnown(const std::string& asked) const {
  const std::string& name = sceneAnswering(asked);
  return builders_.count(name) > 0 || (sceneSourceKnows_ && sceneSourceKnows_(name));
}

// Only records the name; the last request wins and the change happens at the start of a later
// frame().
void Runtime::loadScene(const std::string& name) {
  if (inFrame_)
    requestedLoad_ = name;
  else
    pendingLoad_ = name;
}

std::shared_ptr<SceneLoadProgress> Runtime::loadSceneAsync(const std::string& name) {
  if (asyncLoad_ && !asyncLoad_->done) asyncLoad_->failed = asyncLoad_->done = true;  // superseded
  asyncLoad_ = std::make_shared<SceneLoadProgress>();
  asyncLoad_->sceneName = name;
  // Nothing loads in the background: the countdown only spaces out the progress, and the scene is
  // built in one go when it ends.
  asyncFramesLeft_ = kAsyncFrames;
  return asyncLoad_;
}

bool Runtime::buildScene(const std::string& asked, std::unique_ptr<Scene>& out) {
  // A copy, since the returned reference could point into the alias table, which a builder might
  // change.
  const std::string name = sceneAnswering(asked);
  out = std::make_unique<Scene>(name);
  auto it = builders_.find(name);
  bool known = it != builders_.end() || sceneSource_;
  if (!known) {
    errorLog("scene \"" + name + "\" does not exist");
    out.reset();
    return false;
  }
  // Directs new roots into this scene, while the raised building_ count holds back their lifecycle
  // steps until installScene().
  buildTarget_ = out.get();
  ++building_;
  bool ok = it != builders_.end() ? it->second(*this, *out) : sceneSource_(*this, name, *out);
  --building_;
  buildTarget_ = nullptr;
  if (!ok) {
    // Never shown: drop it without lifecycle steps.
    out.reset();
    markHierarchyDirty();
    return false;
  }
  return true;
}

void Runtime::unloadScenes() {
  // Systems hear of it while the old objects are still whole. Kept-alive objects are not touched,
  // as they belong to the persistent scene.
  for (System* s : systems_) s->sceneUnloading();
  for (auto& s : scenes_)
    for (auto& r : s->roots_) destroy(*r);
  flushDestroyed();
  scenes_.clear();
  markHierarchyDirty();
}

bool Runtime::installScene(std::unique_ptr<Scene> scene) {
  // The new scene is already built at this point, so a failed build leaves the current one
  // running.
  unloadScenes();
  scenes_.push_back(std::move(scene));
  Scene& s = *scenes_.back();
  markHierarchyDirty();
  // A snapshot: a creation step may move its root out (keepAlive), which
  // would shift the list under an index and skip the next root.
  std::vector<SceneObject*> roots;
  for (auto& r : s.roots_) roots.push_back(r.get());
  for (SceneObject* r : roots) activateTree(*r);
  // Systems are told after the creation and show steps but before the start steps, which callers
  // flush later.
  for (System* sys : systems_) sys->sceneLoaded(s);
  return true;
}

// Swaps at once instead of at the next frame and includes the start steps. On failure it returns
// false and the old scene stays.
bool Runtime::loadSceneNow(const std::string& name) {
  std::unique_ptr<Scene> s;
  if (!buildScene(name, s)) return false;
  installScene(std::move(s));
  flushStarts();
  return true;
}

void Runtime::reportSceneFailure(const std::string& why) {
  if (!sceneLoadFailed_) return;
  SceneLoadFailed handler = sceneLoadFailed_;
  handler(activeSceneName(), why);
}

bool Runtime::buildAndReport(const std::string& name, std::unique_ptr<Scene>& out) {
  if (!sceneLoadFailed_) return buildScene(name, out);
  LogCapture capture;
  if (buildScene(name, out)) return true;
  std::string why = "the scene could not be built";
  for (const LogLine& l : capture.lines())
    if (l.level == LogLevel::Error) why = l.text;
  // A copy: the handler may replace itself.
  SceneLoadFailed handler = sceneLoadFailed_;
  handler(name, why);
  return false;
}

void Runtime::carryOutSceneChange() {
  // A direct load takes precedence over an asynchronous one, which is marked failed and done so
  // that whoever waits for it stops.
  if (!pendingLoad_.empty()) {
    std::string name = std::move(pendingLoad_);
    pendingLoad_.clear();
    if (asyncLoad_ && !asyncLoad_->done) asyncLoad_->failed = asyncLoad_->done = true;
    std::unique_ptr<Scene> s;
    if (buildAndReport(name, s)) installScene(std::move(s));
    return;
  }
  if (asyncLoad_ && !asyncLoad_->done) {
    if (asyncFramesLeft_ > 0) --asyncFramesLeft_;
    // With six frames, progress runs 0.15, 0.3 and so on to 0.75. On the sixth the scene is built,
    // or progress stays at 0.9 until activation is allowed.
    if (asyncFramesLeft_ > 0 || !asyncLoad_->allowActivation) {
      // Exactly 0.9 once loaded, so a loading screen can wait for that value.
      asyncLoad_->progress =
          asyncFramesLeft_ == 0 ? 0.9f : 0.9f * static_cast<float>(kAsyncFrames - asyncFramesLeft_) / kAsyncFrames;
      return;
    }
    // Holds on to this load's record, because a creation step in the new scene may start another
    // load and replace asyncLoad_.
    auto progress = asyncLoad_;
    std::unique_ptr<Scene> s;
    if (buildAndReport(progress->sceneName, s)) {
      installScene(std::move(s));
      progress->progress = 1.0f;
    } else {
      progress->failed = true;
    }
    progress->done = true;
  }
}

}  // namespace ih
