/*
 * Turns device events into input state that stays the same for a whole frame. The inject calls
 * mostly just append to queue_; beginFrame clears last frame's pressed and released flags, replays
 * the queue in arrival order and empties it. Queries between two beginFrame calls therefore agree
 * with each other however many events arrive meanwhile. markOnWidget is the exception: it writes
 * to the current frame directly, so it has to come after the beginFrame that delivered the press.
 */
#include "platform/input/input.hpp"

#include <algorithm>
#include <string>

namespace ih {

namespace {
// Indexed by Key's value, so the order must follow the enum. The assert below catches a missing
// name but not two swapped ones.
constexpr std::string_view kNames[] = {
    "None", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Up",
    "Down", "Left", "Right", "Space", "Enter", "Escape", "Tab", "Backspace", "LeftShift", "RightShift",
    "LeftControl", "RightControl", "Home", "F1", "F2", "F3", "F4", "F5", "F11", "F12"};
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count));
}  // namespace

Key keyFromName(std::string_view name) {
  for (size_t i = 1; i < std::size(kNames); ++i)
    if (kNames[i] == name) return static_cast<Key>(i);
  if (name == "Back") return Key::Escape;  // a phone's back key arrives as Escape
  return Key::None;
}

std::string_view keyName(Key k) {
  auto i = static_cast<size_t>(k);
  return i < std::size(kNames) ? kNames[i] : "None";
}

bool Input::anyKeyPressed() const {
  for (auto& s : state_)
    if (s.pressed) return true;
  return false;
}

void Input::injectKey(Key k, bool down) {
  // Count is one past the end of state_, and beginFrame indexes with the code unchecked.
  if (k == Key::None || k == Key::Count) return;
  queue_.push_back({Event::KeyEv, static_cast<int>(k), down});
}
void Input::injectPointerMove(float x, float y) { queue_.push_back({Event::Move, 0, false, x, y}); }
void Input::injectPointerButton(PointerButton b, bool down) {
  queue_.push_back({Event::Button, static_cast<int>(b), down});
}
void Input::injectTouchCount(int n) { queue_.push_back({Event::Touches, n < 0 ? 0 : n}); }
void Input::injectTouch(long long id, float x, float y, bool down) {
  Event e{Event::Finger, 0, down, x, y};
  e.id = id;
  queue_.push_back(e);
}

void Input::injectTilt(float x, float y, float z, bool sensorPresent) {
  queue_.push_back({Event::Tilt, 0, sensorPresent, x, y, z});
}

void Input::markOnWidget(bool pointer, long long touchId, bool on) {
  if (pointer) {
    pointerOnWidget_ = on;
    return;
  }
  for (TouchPoint& t : extraTouches_)
    if (t.id == touchId) t.onWidget = on;
}

void Input::injectPadAxis(PadAxis a, float value) {
  queue_.push_back({Event::Axis, static_cast<int>(a), false, value});
}
void Input::injectPadPlugged(bool in) { queue_.push_back({Event::Plug, 0, in}); }

// Only queues the releases, so the next beginFrame reports them as ordinary ones, with released
// set for one frame.
void Input::releaseAll() {
  for (size_t i = 1; i < state_.size(); ++i)
    if (state_[i].held) queue_.push_back({Event::KeyEv, static_cast<int>(i), false});
  for (int b = 0; b < 3; ++b)
    if (buttons_[b].held) queue_.push_back({Event::Button, b, false});
}

void Input::beginFrame() {
  for (auto& s : state_) s.pressed = s.released = false;
  for (auto& s : buttons_) s.pressed = s.released = false;
  // Runs before the queue is applied, so a finger lifted in the last batch has been seen for one
  // frame and one lifted in this batch stays for the next.
  std::erase_if(extraTouches_, [](const TouchPoint& t) { return t.released; });
  for (auto& t : extraTouches_) t.pressed = false;
  // Flags change only on a real change of held, so a repeated down is not a second press. A down
  // and an up in one batch leave pressed and released both true and held false.
  auto apply = [](KeyState& s, bool down) {
    if (down && !s.held) s.pressed = true;
    if (!down && s.held) s.released = true;
    s.held = down;
  };
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Event::KeyEv: apply(state_[e.code], e.down); break;
      case Event::Button:
        apply(buttons_[e.code], e.down);
        if (e.code == 0 && !e.down) pointerOnWidget_ = false;
        break;
      case Event::Move: pointer_ = {e.x, e.y}; break;
      case Event::Touches: touches_ = e.code; break;
      case Event::Axis: {
        bool trigger = e.code == static_cast<int>(PadAxis::LeftTrigger) || e.code == static_cast<int>(PadAxis::RightTrigger);
        pad_[e.code] = std::clamp(e.x, trigger ? 0.0f : -1.0f, 1.0f);
        break;
      }
      case Event::Plug:
        // An unplug with no pad counted stays at 0 instead of going negative.
        pads_ = std::max(0, pads_ + (e.down ? 1 : -1));
        if (pads_ == 0) std::fill(std::begin(pad_), std::end(pad_), 0.0f);
        break;
      case Event::Finger: {
        auto it = std::find_if(extraTouches_.begin(), extraTouches_.end(), [&](auto& t) { return t.id == e.id; });
        if (e.down) {
          // A known id that is down again has only moved, so pressed stays clear. A lift for an
          // unknown id is ignored.
          if (it == extraTouches_.end()) {
            extraTouches_.push_back({e.id, {e.x, e.y}, true, true, false});
          } else {
            it->position = {e.x, e.y};
          }
        } else if (it != extraTouches_.end()) {
          it->position = {e.x, e.y};
          it->held = false;
          it->released = true;
        }
        break;
      }
      case Event::Tilt:
        tilt_[0] = e.x;
        tilt_[1] = e.y;
        tilt_[2] = e.z;
        hasTilt_ = e.down;
        break;
    }
  }
  queue_.clear();
  // Net movement over the batch: from x 100 to 130 gives 3, however many moves lay between.
  axisX_ = (pointer_.x - lastPointerX_) * 0.1f;
  lastPointerX_ = pointer_.x;
}

}  // namespace ih
