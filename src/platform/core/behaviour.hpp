// Behaviour: a component with game logic, called by the frame loop.
//
// Steps, in the order the runtime calls them:
//   onCreate       once, when the object first becomes active in a loaded scene
//                  (at once when added to an active object at run time);
//                  runs whether or not the behaviour is enabled.
//   onShow/onHide  each time the behaviour becomes enabled-and-active / stops being so.
//   onStart        once, before the first per-frame step, after every object of
//                  the scene had its onCreate; only while enabled.
//   onPhysicsStep  each fixed physics step.
//   onFrame        each frame, in hierarchy order.
//   onLateFrame    each frame, after every onFrame and the sequence step.
//   contact steps  inside the physics step (delivered by the physics module).
//   onDestroy      when the object or the behaviour is removed (end of frame),
//                  for behaviours that had onCreate.
// Per-frame steps run only for started behaviours that are enabled and active.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/object.hpp"
#include "platform/core/sequence.hpp"

namespace ih {

class Collider;
struct Collision;

class Behaviour : public Component {
 public:
  bool enabled() const { return enabled_; }
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return shown_; }
  bool started() const { return started_; }

  // Runs `seq` at once up to its first wait; it then belongs to this behaviour.
  // Refused (with an error line) while the object is inactive, as it would
  // stop straight away.
  SequenceId start(Sequence seq);
  void stop(SequenceId id);
  void stopAllSequences();
  int runningSequences() const;

  // Calls `fn` after `seconds` of scaled time (a sequence like any other).
  SequenceId invoke(std::function<void()> fn, double seconds);
  template <class T>
  SequenceId invoke(void (T::*method)(), double seconds) {
    T* self = static_cast<T*>(this);
    return invoke([self, method] { (self->*method)(); }, seconds);
  }

  virtual void onCreate() {}
  virtual void onShow() {}
  virtual void onHide() {}
  virtual void onStart() {}
  // A behaviour that does not override one of these three is taken off that
  // step's list after the first call, so it costs nothing per frame.
  virtual void onPhysicsStep();
  virtual void onFrame();
  virtual void onLateFrame();
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionBegin(Collision&) {}
  virtual void onCollisionEnd(Collision&) {}
  virtual void onDestroy() {}

 protected:
  Runtime& runtime() const;

 private:
  friend class Runtime;
  friend class Scheduler;
  bool enabled_ = true;
  bool created_ = false;
  bool shown_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  unsigned char unusedSteps_ = 0;  // bits of the per-frame steps not overridden
  std::vector<Sequence::Handle> sequences_;
};

}  // namespace ih
