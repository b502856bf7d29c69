/*
 * Translates SDL events into the Runtime's Input. Keys and pad buttons go through two lookup
 * functions; positions are scaled to drawable pixels, stick values to -1..1, and accelerometer
 * readings to a gravity direction. handle() takes one event at a time and keeps what later events
 * depend on: which fingers are down and which one drives the pointer, the open gamepads, and which
 * sensor may tilt. Positions come out right only after setSizes has been given the real sizes, and
 * openMotionSensors does nothing until the SDL library is loaded.
 */
#include "platform/render/sdl_input.hpp"

#include <cmath>

#include "platform/sdl/sdl_calls.hpp"

namespace ih {

// Letters and digits are mapped by their distance from the start of the range, so Key must list A
// to Z and Num0 to Num9 without gaps: SDLK_c lies 2 past SDLK_a and gives Key::A + 2. A key with
// no entry gives Key::None, which handle() answers with false.
Key keyFromSdl(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
  switch (k) {
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;  // the phone's back key acts as Escape
    case SDLK_AC_HOME:
    case SDLK_HOME: return Key::Home;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    default: return Key::None;
  }
}

Key keyFromGamepad(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_A: return Key::Enter;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
    case SDL_CONTROLLER_BUTTON_START: return Key::Escape;
    case SDL_CONTROLLER_BUTTON_X: return Key::Space;
    case SDL_CONTROLLER_BUTTON_Y: return Key::V;  // the flight camera switch
    default: return Key::None;
  }
}

// `out` is written only when the result is true. z needs no turning, since the screen turns about
// that axis: a device flat on its back reads about (0, 0, 9.8) and gives (0, 0, -1) in each
// orientation.
bool gravityOnScreen(const float reading[3], SDL_DisplayOrientation o, float out[3]) {
  // At rest an accelerometer reads the push that holds it up, so gravity is
  // the opposite way.
  float x = -reading[0], y = -reading[1], z = -reading[2];
  float len = std::sqrt(x * x + y * y + z * z);
  // Below a fifth of standard gravity, about 1.96 m/s², the direction means little. The test also
  // keeps the divisions below away from zero.
  if (len < 0.2f * SDL_STANDARD_GRAVITY) return false;
  // A screen turned a quarter from the device's natural way has its axes
  // turned the other way round against the device's.
  float sx = x, sy = y;
  // Landscape with the right side up: the reading is about (9.8, 0, 0), so x is -9.8 and y is 0.
  // That makes sx 0 and sy -9.8, which ends as (0, -1), straight down the screen.
  switch (o) {
    case SDL_ORIENTATION_LANDSCAPE: sx = -y, sy = x; break;          // right side up
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: sx = y, sy = -x; break;  // left side up
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: sx = -x, sy = -y; break;
    // Portrait and an unknown orientation keep the device's own axes.
    default: break;
  }
  out[0] = sx / len;
  out[1] = sy / len;
  out[2] = z / len;
  return true;
}

SdlInputTranslator::~SdlInputTranslator() {
  for (auto& [id, pad] : pads_) sdl::SDL_GameControllerClose(pad);
  // The sensor is closed before its subsystem is shut down, and the subsystem only if this object
  // started it, because SDL counts starts and stops.
  if (openSensor_) sdl::SDL_SensorClose(openSensor_);
  if (sensorsUp_) sdl::SDL_QuitSubSystem(SDL_INIT_SENSOR);
}

// The orientation is read ahead of the sensor checks, so it is refreshed even without sensor calls
// or when the sensors are already up.
void SdlInputTranslator::openMotionSensors() {
  if (!sdl::loaded()) return;
  if (sdl::SDL_GetDisplayOrientation) {
    SDL_DisplayOrientation o = sdl::SDL_GetDisplayOrientation(0);
    if (o != SDL_ORIENTATION_UNKNOWN) orientation_ = o;
  }
  // An older library has no sensors at all: tilt then stays absent.
  if (sensorsUp_ || !sdl::SDL_NumSensors || !sdl::SDL_SensorGetDeviceType || !sdl::SDL_SensorOpen ||
      !sdl::SDL_SensorGetInstanceID || !sdl::SDL_SensorClose)
    return;
  if (sdl::SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
  sensorsUp_ = true;
  const int n = sdl::SDL_NumSensors();
  // Stops at the first accelerometer that opens; one that fails to open is passed over for the
  // next.
  for (int i = 0; i < n && !openSensor_; ++i) {
    if (sdl::SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
    if (SDL_Sensor* s = sdl::SDL_SensorOpen(i)) {
      openSensor_ = s;
      // Sensor events carry the instance id, not the index used for opening, so the id is what
      // handle() has to compare.
      useAccelerometer(sdl::SDL_SensorGetInstanceID(s));
    }
  }
}

// Sizes are kept at 1 or more because the pointer and touch scaling divides by the window's size.
void SdlInputTranslator::setSizes(int windowW, int windowH, int drawableW, int drawableH) {
  windowW_ = std::max(1, windowW);
  windowH_ = std::max(1, windowH);
  drawableW_ = std::max(1, drawableW);
  drawableH_ = std::max(1, drawableH);
}

// Scales points to pixels and flips y. With an 800x600 window and a 1600x1200 drawable, (100, 50)
// becomes (200, 1100).
void SdlInputTranslator::movePointer(Input& in, float xPoints, float yPoints) {
  float sx = static_cast<float>(drawableW_) / windowW_, sy = static_cast<float>(drawableH_) / windowH_;
  in.injectPointerMove(xPoints * sx, static_cast<float>(drawableH_) - yPoints * sy);
}

// True means the event was recognised, not that input changed: a key repeat or a pad that fails to
// open also returns true.
bool SdlInputTranslator::handle(const SDL_Event& e, Runtime& rt) {
  Input& in = rt.input();
  switch (e.type) {
    case SDL_QUIT:
      rt.requestQuit();
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        rt.requestQuit();
        return true;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases that happen while another window has the focus may not arrive here, so whatever
        // is held is let go now.
        in.releaseAll();
        fingers_.clear();
        return true;
      }
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return true;
      Key k = keyFromSdl(e.key.keysym.sym);
      if (k == Key::None) return false;
      in.injectKey(k, e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // `which` is a device index in this event but an instance id in the removal, sensor and
      // button events, so pads_ is keyed by the instance id.
      if (SDL_GameController* pad = sdl::SDL_GameControllerOpen(e.cdevice.which)) {
        pads_[sdl::SDL_JoystickInstanceID(sdl::SDL_GameControllerGetJoystick(pad))] = pad;
        in.injectPadPlugged(true);
        // Its readings arrive only once asked for; a pad without motion has none.
        if (sdl::SDL_GameControllerHasSensor && sdl::SDL_GameControllerSetSensorEnabled &&
            sdl::SDL_GameControllerHasSensor(pad, SDL_SENSOR_ACCEL))
          sdl::SDL_GameControllerSetSensorEnabled(pad, SDL_SENSOR_ACCEL, SDL_TRUE);
      }
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Only a pad opened here is reported as unplugged.
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        sdl::SDL_GameControllerClose(it->second);
        pads_.erase(it);
        in.injectPadPlugged(false);
        // The last pad that tilted is gone: level, and the device's sensor
        // (if it has reported) takes over with its next reading.
        if (motionPads_.erase(e.cdevice.which) && motionPads_.empty()) in.injectTilt(0, -1, 0, deviceTilted_);
      }
      return true;
    case SDL_CONTROLLERSENSORUPDATE: {
      if (e.csensor.sensor != SDL_SENSOR_ACCEL || !pads_.count(e.csensor.which)) return false;
      // Marked before the reading is judged, so even one too weak to use gives this pad the say
      // over the device's own sensor.
      motionPads_.insert(e.csensor.which);
      // A pad is held the same way whatever the screen shows.
      float g[3];
      // Portrait is passed because it leaves the axes unturned.
      if (gravityOnScreen(e.csensor.data, SDL_ORIENTATION_PORTRAIT, g)) in.injectTilt(g[0], g[1], g[2]);
      return true;
    }
    case SDL_SENSORUPDATE: {
      // -1 means no accelerometer has been chosen.
      if (accelerometer_ < 0 || e.sensor.which != accelerometer_) return false;
      // Noted even while a pad has the say, since the removal of the last such pad passes this
      // flag on with the level tilt.
      deviceTilted_ = true;
      float g[3];
      if (motionPads_.empty() && gravityOnScreen(e.sensor.data, orientation_, g)) in.injectTilt(g[0], g[1], g[2]);
      return true;
    }
    case SDL_DISPLAYEVENT:
      if (e.display.event != SDL_DISPLAYEVENT_ORIENTATION) return false;
      if (e.display.data1 != SDL_ORIENTATION_UNKNOWN) orientation_ = static_cast<SDL_DisplayOrientation>(e.display.data1);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      // The range is -32768 to 32767, so each side has its own divisor and both ends land exactly
      // on -1 and 1.
      float v = e.caxis.value >= 0 ? e.caxis.value / 32767.0f : e.caxis.value / 32768.0f;
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX: in.injectPadAxis(PadAxis::LeftX, v); return true;
        case SDL_CONTROLLER_AXIS_LEFTY: in.injectPadAxis(PadAxis::LeftY, -v); return true;  // SDL's y points down
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: in.injectPadAxis(PadAxis::LeftTrigger, v); return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: in.injectPadAxis(PadAxis::RightTrigger, v); return true;
        case SDL_CONTROLLER_AXIS_RIGHTX: in.injectPadAxis(PadAxis::RightX, v); return true;
        default: return false;
      }
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Key k = keyFromGamepad(e.cbutton.button);
      if (k == Key::None) return false;
      in.injectKey(k, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      movePointer(in, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return false;
      PointerButton b = e.button.button == SDL_BUTTON_RIGHT    ? PointerButton::Right
                        : e.button.button == SDL_BUTTON_MIDDLE ? PointerButton::Middle
                                                               : PointerButton::Left;
      // The choice above turns an unknown button into Left, so extra buttons must be turned away
      // before anything is injected.
      if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
          e.button.button != SDL_BUTTON_MIDDLE)
        return false;
      // The move goes first so that the press or release happens at the click's own position.
      movePointer(in, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      in.injectPointerButton(b, e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Finger positions are fractions of the window.
      float x = e.tfinger.x * windowW_, y = e.tfinger.y * windowH_;
      SDL_FingerID id = e.tfinger.fingerId;
      // Fingers that came down while another drove the pointer are extra
      // touches until they lift, so two controls can be held at once.
      if (e.type == SDL_FINGERDOWN && !fingers_.empty()) extraFingers_.insert(id);
      if (extraFingers_.count(id)) {
        float sx = static_cast<float>(drawableW_) / windowW_, sy = static_cast<float>(drawableH_) / windowH_;
        in.injectTouch(static_cast<long long>(id), x * sx, static_cast<float>(drawableH_) - y * sy,
                       e.type != SDL_FINGERUP);
        // The id is dropped only after its lift has been sent as a touch.
        if (e.type == SDL_FINGERUP) extraFingers_.erase(id);
      }
      // Finger 1 lands and presses the left button; finger 2 lands and is only a touch. When 1
      // lifts, the button is released and 2 becomes the pointer finger, so its later motion moves
      // both the pointer and its touch.
      if (e.type == SDL_FINGERDOWN) {
        if (fingers_.empty()) {
          pointerFinger_ = e.tfinger.fingerId;
          movePointer(in, x, y);
          in.injectPointerButton(PointerButton::Left, true);
        }
        fingers_.insert(e.tfinger.fingerId);
      } else if (e.type == SDL_FINGERUP) {
        // Erased before the handover below, so a lifting finger cannot be chosen as its own
        // successor.
        fingers_.erase(e.tfinger.fingerId);
        if (e.tfinger.fingerId == pointerFinger_) {
          movePointer(in, x, y);
          in.injectPointerButton(PointerButton::Left, false);
          // The pointer passes to a finger still down, without a new press.
          pointerFinger_ = fingers_.empty() ? 0 : *fingers_.begin();
        }
      } else if (e.tfinger.fingerId == pointerFinger_) {
        movePointer(in, x, y);
      }
      // Sent after the set has changed, so the count includes a finger just landed and leaves out
      // one just lifted.
      in.injectTouchCount(fingersDown());
      return true;
    }
    default:
      return false;
  }
}

}  // namespace ih
