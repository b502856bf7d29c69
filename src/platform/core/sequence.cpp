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
  p.scheduler->waiting(h);
}
}  // namespace detail

// ---- Scheduler ------------------------------------------------------------------

namespace {
// Waits end when the clock reaches them; the slack absorbs the rounding of
// summed frame times (60 frames of 1/60 s end a 1 s wait).
constexpr double kSlack = 1e-7;
}  // namespace

Scheduler::~Scheduler() {
  for (auto& s : slots_)
    if (s.h) s.h.destroy();
}

SequenceId Scheduler::add(Behaviour& owner, Sequence::Handle h) {
  auto& p = h.promise();
  p.owner = &owner;
  p.scheduler = this;
  p.id = nextId_++;
  if (freeSlots_.empty()) {
    p.slot = static_cast<unsigned>(slots_.size());
    slots_.push_back({h, p.id});
  } else {
    p.slot = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[p.slot] = {h, p.id};
  }
  ++live_;
  owner.sequences_.push_back(h);
  SequenceId id{p.id};
  resume(h);
  return id;
}

namespace {
bool laterEnd(const auto& a, const auto& b) { return a.until > b.until; }
int timedIndex(WaitKind k) { return k == WaitKind::Scaled ? 0 : 1; }
int countedIndex(WaitKind k) { return k == WaitKind::NextFrame ? 0 : k == WaitKind::EndOfFrame ? 1 : 2; }
}  // namespace

void Scheduler::waiting(Sequence::Handle h) {
  auto& p = h.promise();
  switch (p.waitKind) {
    case WaitKind::Scaled:
    case WaitKind::Realtime: {
      auto& heap = timed_[timedIndex(p.waitKind)];
      heap.push_back({p.until, p.id, p.slot});
      std::push_heap(heap.begin(), heap.end(), laterEnd<Wait, Wait>);
      break;
    }
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
    case WaitKind::PhysicsStep: counted_[countedIndex(p.waitKind)].push_back({0, p.id, p.slot}); break;
    case WaitKind::None: break;
  }
}

void Scheduler::resume(Sequence::Handle h) {
  auto& p = h.promise();
  p.waitKind = WaitKind::None;
  p.running = true;
  h.resume();
  p.running = false;
  if (h.done() || p.cancelled) finish(h);
}

void Scheduler::finish(Sequence::Handle h, bool unlist) {
  auto& p = h.promise();
  if (unlist && p.owner) {
    auto& mine = p.owner->sequences_;
    mine.erase(std::remove(mine.begin(), mine.end(), h), mine.end());
  }
  if (p.slot < slots_.size() && slots_[p.slot].h == h) {
    slots_[p.slot] = {};
    freeSlots_.push_back(p.slot);
    --live_;
    if (p.waitKind != WaitKind::None) ++stale_;  // its wait stays listed until purged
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
  if (owner.sequences_.empty()) return;
  // One pass over the owner's list, not one search of it per sequence.
  std::vector<Sequence::Handle> mine;
  mine.swap(owner.sequences_);
  for (auto h : mine) {
    if (h.promise().running) {
      h.promise().cancelled = true;  // ends when it next suspends; stays listed till then
      owner.sequences_.push_back(h);
    } else {
      finish(h, false);
    }
  }
}

void Scheduler::purgeStale() {
  auto gone = [this](const Wait& w) { return !current(w); };
  for (auto& heap : timed_) {
    heap.erase(std::remove_if(heap.begin(), heap.end(), gone), heap.end());
    std::make_heap(heap.begin(), heap.end(), laterEnd<Wait, Wait>);
  }
  for (auto& list : counted_) list.erase(std::remove_if(list.begin(), list.end(), gone), list.end());
  stale_ = 0;
}

void Scheduler::resumeDue(WaitKind kind) {
  const Time& t = rt_.time();
  // Stopped sequences leave their waits behind; sweep them once they outnumber the living.
  if (stale_ > 64 && stale_ > live_) purgeStale();
  // Collect first: sequences that start or wait again while this runs wait
  // for the next round.
  due_.clear();
  if (kind == WaitKind::Scaled || kind == WaitKind::Realtime) {
    const double now = (kind == WaitKind::Scaled ? t.time : t.unscaledTime) + kSlack;
    auto& heap = timed_[timedIndex(kind)];
    while (!heap.empty() && heap.front().until <= now) {
      std::pop_heap(heap.begin(), heap.end(), laterEnd<Wait, Wait>);
      if (current(heap.back())) due_.push_back(heap.back());
      heap.pop_back();
    }
  } else if (kind != WaitKind::None) {
    auto& list = counted_[countedIndex(kind)];
    keep_.clear();
    for (const Wait& w : list) {
      if (!current(w)) continue;
      auto& p = slots_[w.slot].h.promise();
      bool due = kind == WaitKind::PhysicsStep ? t.physicsStepCount >= p.physicsStep : t.frameCount >= p.frame;
      (due ? due_ : keep_).push_back(w);
    }
    list.swap(keep_);
  }
  if (due_.size() > 1)
    std::sort(due_.begin(), due_.end(), [](const Wait& a, const Wait& b) { return a.id < b.id; });
  // A swap: a resumed sequence may start others, which use the scratch lists.
  std::vector<Wait> batch;
  batch.swap(due_);
  for (const Wait& w : batch) {
    if (!current(w)) continue;  // stopped by one resumed before it
    Sequence::Handle h = slots_[w.slot].h;
    auto& p = h.promise();
    if (p.waitKind != kind || p.running) continue;
    resume(h);
  }
  batch.clear();
  if (due_.capacity() < batch.capacity()) due_.swap(batch);
}

}  // namespace ih
