// Turns SDL events into the runtime's input: keys, one pointer, touch count,
// tilt.
//
// Mouse and touch both drive the pointer. A finger moves the pointer and
// holds the left button while it is down; the mouse events SDL makes up from
// touches are ignored so a tap is not counted twice. Gamepads, when present,
// press keys (keyFromGamepad) and are opened as they are plugged in. Positions become pixels
// of the drawable with the origin at the bottom left, as Input expects.
//
// Tilt comes from an accelerometer: the device's own, turned to the screen's
// orientation, or a gamepad's, which the player holds whatever the screen
// does. While a pad that reports motion is plugged in, it alone tilts; the
// device's readings count again once it is unplugged.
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

// An accelerometer's reading (m/s², in its device's own axes: x right, y up,
// z out of the screen, the device upright in its natural orientation) as the
// direction gravity pulls in the axes of a screen shown in orientation `o`,
// as a unit vector. False when the reading is too weak to tell (falling).
bool gravityOnScreen(const float reading[3], SDL_DisplayOrientation o, float out[3]);

class SdlInputTranslator {
 public:
  // Window size in points and drawable size in pixels (they differ on dense screens).
  void setSizes(int windowW, int windowH, int drawableW, int drawableH);
  // Applies one event; window close asks the runtime to quit. Returns true
  // when the event was one of ours (input or quit).
  bool handle(const SDL_Event& e, Runtime& rt);
  int fingersDown() const { return static_cast<int>(fingers_.size()); }
  // Opens the device's accelerometer, where there is one and the library has
  // sensor calls, and reads the screen's orientation. Call once the library
  // is up (the window is open); without a sensor tilt stays absent.
  void openMotionSensors();
  // Readings from this sensor tilt the input (openMotionSensors passes the
  // one it opened; a script, its stand-in).
  void useAccelerometer(SDL_SensorID id) { accelerometer_ = id; }
  SDL_DisplayOrientation orientation() const { return orientation_; }
  ~SdlInputTranslator();

 private:
  void movePointer(Input& in, float xPoints, float yPoints);
  int windowW_ = 1, windowH_ = 1, drawableW_ = 1, drawableH_ = 1;
  std::set<SDL_FingerID> fingers_;
  std::set<SDL_FingerID> extraFingers_;  // came down while another finger drove the pointer
  SDL_FingerID pointerFinger_ = 0;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::set<SDL_JoystickID> motionPads_;  // pads whose accelerometer has reported
  SDL_SensorID accelerometer_ = -1;
  SDL_Sensor* openSensor_ = nullptr;
  bool sensorsUp_ = false;
  bool deviceTilted_ = false;  // the device's accelerometer has reported
  // A game held sideways, until the display says otherwise.
  SDL_DisplayOrientation orientation_ = SDL_ORIENTATION_LANDSCAPE;
};

}  // namespace ih
