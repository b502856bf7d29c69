#include "platform/core/sequence.hpp"

#include <algorithm>
#include <string>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"

namespace ih {

void Sequence::promise_type::unhandled_exception() {
  // A failing sequence ends; the game goes on.
  try {
    throw;
  } catch (const std::exception& e) {
    errorLog(std::string("sequence stopped by an exception: ") + e.what());
  } catch (...) {
    errorLog("sequence stopped by an exception");
  }
}

namespace detail {
void WaitAwaiter::await_suspend(Sequence::Handle h) const {
  auto& p = h.promise();
  const Time& t = p.scheduler->runtime().time();
  p.waitKind = kind;
  switch (kind) {
    case WaitKind::Scaled: p.until = t.time + seconds; break;
    case WaitKind::Realtime: p.until = t.unscaledTime + seconds; break;
    case WaitKind::NextFrame: p.frame = t.frameCount + 1; break;
    case WaitKind::EndOfFrame: p.frame = t.frameCount; break;
    case WaitKind::PhysicsStep: p.physicsStep = t.physicsStepCount + 1; break;
    case WaitKind::None: break;
  }
}
}  // namespace detail

// ---- Scheduler ------------------------------------------------------------------

namespace {
// Waits end when the clock reaches them; the slack absorbs the rounding of
// summed frame times (60 frames of 1/60 s end a 1 s wait).
constexpr double kSlack = 1e-7;
}  // namespace

Scheduler::~Scheduler() {
  for (auto& h : tasks_)
    if (h) h.destroy();
}

SequenceId Scheduler::add(Behaviour& owner, Sequence::Handle h) {
  auto& p = h.promise();
  p.owner = &owner;
  p.scheduler = this;
  p.id = nextId_++;
  tasks_.push_back(h);
  owner.sequences_.push_back(h);
  SequenceId id{p.id};
  resume(h);
  return id;
}

void Scheduler::resume(Sequence::Handle h) {
  auto& p = h.promise();
  p.waitKind = WaitKind::None;
  p.running = true;
  h.resume();
  p.running = false;
  if (h.done() || p.cancelled) finish(h);
}

void Scheduler::finish(Sequence::Handle h) {
  auto& p = h.promise();
  if (p.owner) {
    auto& mine = p.owner->sequences_;
    mine.erase(std::remove(mine.begin(), mine.end(), h), mine.end());
  }
  auto it = std::find(tasks_.begin(), tasks_.end(), h);
  if (it != tasks_.end()) {
    *it = nullptr;
    ++free_;
  }
  h.destroy();
}

void Scheduler::stop(Sequence::Handle h) {
  auto& p = h.promise();
  if (p.running)
    p.cancelled = true;  // ends when it next suspends
  else
    finish(h);
}

void Scheduler::stopAllOf(Behaviour& owner) {
  auto copy = owner.sequences_;
  for (auto h : copy) stop(h);
}

void Scheduler::resumeDue(WaitKind kind) {
  const Time& t = rt_.time();
  // Sequences started while this runs wait for the next round.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    Sequence::Handle h = tasks_[i];
    if (!h) continue;
    auto& p = h.promise();
    if (p.waitKind != kind || p.running) continue;
    bool due = false;
    switch (kind) {
      case WaitKind::Scaled: due = t.time + kSlack >= p.until; break;
      case WaitKind::Realtime: due = t.unscaledTime + kSlack >= p.until; break;
      case WaitKind::NextFrame: due = t.frameCount >= p.frame; break;
      case WaitKind::EndOfFrame: due = t.frameCount >= p.frame; break;
      case WaitKind::PhysicsStep: due = t.physicsStepCount >= p.physicsStep; break;
      case WaitKind::None: break;
    }
    if (due) resume(h);
  }
  if (kind == WaitKind::EndOfFrame) compact();
}

void Scheduler::compact() {
  if (free_ < 64 || free_ * 2 < tasks_.size()) return;
  tasks_.erase(std::remove(tasks_.begin(), tasks_.end(), nullptr), tasks_.end());
  free_ = 0;
}

}  // namespace ih
