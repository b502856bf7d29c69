// Turns SDL events into the runtime's input: keys, one pointer, touch count.
//
// Mouse and touch both drive the pointer. A finger moves the pointer and
// holds the left button while it is down; the mouse events SDL makes up from
// touches are ignored so a tap is not counted twice. Gamepads, when present,
// press keys (keyFromGamepad) and are opened as they are plugged in. Positions become pixels
// of the drawable with the origin at the bottom left, as Input expects.
#pragma once

#include <SDL.h>

#include <map>
#include <set>

#include "platform/core/runtime.hpp"

namespace ih {

Key keyFromSdl(SDL_Keycode k);
// Gamepad buttons act as the keys a keyboard player would use: the pad as
// arrows, A as Enter, B and Back as Escape, Start as Escape (pause).
Key keyFromGamepad(Uint8 button);

class SdlInputTranslator {
 public:
  // Window size in points and drawable size in pixels (they differ on dense screens).
  void setSizes(int windowW, int windowH, int drawableW, int drawableH);
  // Applies one event; window close asks the runtime to quit. Returns true
  // when the event was one of ours (input or quit).
  bool handle(const SDL_Event& e, Runtime& rt);
  int fingersDown() const { return static_cast<int>(fingers_.size()); }
  ~SdlInputTranslator();

 private:
  void movePointer(Input& in, float xPoints, float yPoints);
  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
  std::set<SDL_FingerID> fingers_;
  std::set<SDL_FingerID> extraFingers_;  // came down while another finger drove the pointer
  SDL_FingerID pointerFinger_ = 0;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
};

}  // namespace ih
