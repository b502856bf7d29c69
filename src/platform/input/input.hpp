// Input state for one frame: keys, pointer, touches, tilt.
//
// Devices (the window driver) and tests feed events through the inject*
// calls between frames; beginFrame() applies them, so "pressed this frame"
// and "released this frame" hold for exactly one frame. The same injected
// events give the same frames every run.
#pragma once

#include <array>
#include <string_view>
#include <vector>

namespace ih {

enum class Key {
  None, A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  Up, Down, Left, Right, Space, Enter, Escape, Tab, Backspace, LeftShift, RightShift,
  LeftControl, RightControl, Home, F1, F2, F3, F4, F5, F11, F12,
  Count
};

// "Escape" for Escape, "A" for A, ...; Key::None for unknown names.
Key keyFromName(std::string_view name);
std::string_view keyName(Key k);

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// A gamepad's analog controls: the left stick (-1..1, right and up positive)
// and the triggers (0..1), the right stick's sideways axis (-1..1). Several
// pads read as one: the last one moved.
enum class PadAxis { LeftX = 0, LeftY = 1, LeftTrigger = 2, RightTrigger = 3, RightX = 4 };

struct Vec2f {
  float x = 0, y = 0;
};

// A finger on the screen other than the one driving the pointer, so that two
// on-screen controls can be held at once (the gas pedal and the wheel).
struct TouchPoint {
  long long id = 0;
  Vec2f position;  // pixels, origin bottom-left, like the pointer
  bool pressed = false, held = false, released = false;  // this frame
  bool onWidget = false;  // its press went to an on-screen widget (see markOnWidget)
};

class Input {
 public:
  // Queries for the current frame.
  bool held(Key k) const { return state_[idx(k)].held; }
  bool pressed(Key k) const { return state_[idx(k)].pressed; }
  bool released(Key k) const { return state_[idx(k)].released; }
  bool anyKeyPressed() const;
  bool pointerHeld(PointerButton b = PointerButton::Left) const { return buttons_[bi(b)].held; }
  bool pointerPressed(PointerButton b = PointerButton::Left) const { return buttons_[bi(b)].pressed; }
  bool pointerReleased(PointerButton b = PointerButton::Left) const { return buttons_[bi(b)].released; }
  // Pointer position in window pixels, origin bottom-left.
  Vec2f pointerPosition() const { return pointer_; }
  // Horizontal pointer movement this frame, in pixels scaled by 0.1.
  float pointerAxisX() const { return axisX_; }
  int touchCount() const { return touches_; }
  // The extra fingers of this frame; one that lifted shows once with `released`.
  const std::vector<TouchPoint>& extraTouches() const { return extraTouches_; }
  // Device tilt as a gravity direction (x right, y up, z out of the screen), in g.
  float tiltX() const { return tilt_[0]; }
  float padAxis(PadAxis a) const { return pad_[static_cast<int>(a)]; }
  // Gamepads plugged in now.
  int padCount() const { return pads_; }
  bool hasTiltSensor() const { return hasTilt_; }
  // Whether the held pointer's press went to an on-screen widget.
  bool pointerOnWidget() const { return pointerOnWidget_ && buttons_[0].held; }

  // The UI says which presses it gave to a widget, once it has routed this
  // frame's; a bare finger (one on no widget) can then steer by itself
  // without a finger on the gas pedal doing so too. Holds until that finger
  // or the pointer lifts; takes effect at once, for the current frame.
  void markOnWidget(bool pointer, long long touchId, bool on);

  // Injection, applied at the next beginFrame().
  void injectKey(Key k, bool down);
  void injectPointerMove(float x, float y);
  void injectPointerButton(PointerButton b, bool down);
  void injectTouchCount(int n);
  // An extra finger: down (or moved while down) at x, y, or lifted.
  void injectTouch(long long id, float x, float y, bool down);
  void injectTilt(float x, float y, float z, bool sensorPresent = true);
  void injectPadAxis(PadAxis a, float value);
  // A pad plugged in (+1) or out (-1); the last one out lets go of the axes.
  void injectPadPlugged(bool in);
  // Releases everything held (focus lost, scene driver reset).
  void releaseAll();

  void beginFrame();

 private:
  struct KeyState {
    bool held = false, pressed = false, released = false;
  };
  struct Event {
    enum Kind { KeyEv, Move, Button, Touches, Tilt, Finger, Axis, Plug } kind;
    int code = 0;
    bool down = false;
    float x = 0, y = 0, z = 0;
    long long id = 0;  // a finger's
  };
  static int idx(Key k) { return static_cast<int>(k); }
  static int bi(PointerButton b) { return static_cast<int>(b); }
  std::array<KeyState, static_cast<int>(Key::Count)> state_{};
  std::array<KeyState, 3> buttons_{};
  Vec2f pointer_{};
  float lastPointerX_ = 0;
  float axisX_ = 0;
  int touches_ = 0;
  float tilt_[3] = {0, 0, 0};
  bool hasTilt_ = false;
  bool pointerOnWidget_ = false;
  float pad_[5] = {0, 0, 0, 0, 0};
  int pads_ = 0;
  std::vector<Event> queue_;
  std::vector<TouchPoint> extraTouches_;
};

}  // namespace ih
