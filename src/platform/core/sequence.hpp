// Timed sequences: C++20 coroutines resumed by the frame loop.
//
//   Sequence Door::openSlowly() {
//     co_await wait(1.0);          // scaled time; frozen at time scale 0
//     co_await waitRealtime(0.5);  // unscaled time
//     co_await nextFrame();        // resumes in the next frame's sequence step
//     co_await endOfFrame();       // resumes at the end of this frame
//     co_await nextPhysicsStep();  // resumes after the next physics step
//   }
//   start(openSlowly());
//
// A started sequence runs at once up to its first wait. It is owned by the
// behaviour that started it and ends when it returns, when stopped, when the
// owner is destroyed, or when the owner's object becomes inactive in the
// hierarchy. Disabling the behaviour alone does not stop it.
#pragma once

#include <coroutine>
#include <exception>
#include <memory>

namespace ih {

class Behaviour;
class Scheduler;

enum class WaitKind { None, Scaled, Realtime, NextFrame, EndOfFrame, PhysicsStep };

class Sequence {
 public:
  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double until = 0;        // time the wait ends (scaled or unscaled clock)
    long long frame = 0;     // frame on which a NextFrame wait may resume
    long long physicsStep = 0;
    bool running = false;    // inside resume(): destroying now would be unsafe
    bool cancelled = false;
    unsigned long long id = 0;
    unsigned slot = 0;       // the scheduler's slot holding this copy
    Behaviour* owner = nullptr;
    Scheduler* scheduler = nullptr;

    Sequence get_return_object() { return Sequence{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = o.h_;
      o.h_ = nullptr;
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

 private:
  Handle h_;
};

// Identifies one running copy of a sequence, to stop it early.
struct SequenceId {
  unsigned long long value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const SequenceId&) const = default;
};

namespace detail {
struct WaitAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter wait(double seconds) { return {WaitKind::Scaled, seconds}; }
inline detail::WaitAwaiter waitRealtime(double seconds) { return {WaitKind::Realtime, seconds}; }
inline detail::WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0}; }
inline detail::WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0}; }
inline detail::WaitAwaiter nextPhysicsStep() { return {WaitKind::PhysicsStep, 0}; }

}  // namespace ih
