#include "app/script_devices.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/render/sdl_input.hpp"
#include "platform/sdl/sdl_calls.hpp"

namespace ih::app {

namespace {
struct Named {
  std::string_view name;
  int value;
};

constexpr Named kButtons[] = {
    {"A", SDL_CONTROLLER_BUTTON_A},
    {"B", SDL_CONTROLLER_BUTTON_B},
    {"X", SDL_CONTROLLER_BUTTON_X},
    {"Y", SDL_CONTROLLER_BUTTON_Y},
    {"Back", SDL_CONTROLLER_BUTTON_BACK},
    {"Start", SDL_CONTROLLER_BUTTON_START},
    {"DpadUp", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"DpadDown", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"DpadLeft", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"DpadRight", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    {"LeftShoulder", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"RightShoulder", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
};

constexpr Named kAxes[] = {
    {"LeftX", SDL_CONTROLLER_AXIS_LEFTX},
    {"LeftY", SDL_CONTROLLER_AXIS_LEFTY},
    {"RightX", SDL_CONTROLLER_AXIS_RIGHTX},
    {"LeftTrigger", SDL_CONTROLLER_AXIS_TRIGGERLEFT},
    {"RightTrigger", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
};

template <size_t N>
std::optional<int> find(const Named (&table)[N], std::string_view name) {
  for (const Named& n : table)
    if (n.name == name) return n.value;
  return std::nullopt;
}
}  // namespace

std::optional<int> padButtonFromName(std::string_view name) { return find(kButtons, name); }
std::optional<int> padAxisFromName(std::string_view name) { return find(kAxes, name); }
bool padAxisIsTrigger(int axis) {
  return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

struct ScriptDevices::Impl {
  Runtime& rt;
  std::unique_ptr<SdlInputTranslator> translator = std::make_unique<SdlInputTranslator>();
  bool sdlUp = false;
  int device = -1;
  SDL_JoystickID padId = -1;
  bool sensor = false;  // the stand-in accelerometer is in use
  explicit Impl(Runtime& r) : rt(r) {}

  void send(const SDL_Event& e) {
    // Fingers arrive as fractions of the window; the screen's pixels serve
    // as both its points and its drawable here.
    const Screen& s = rt.screen();
    translator->setSizes(s.width, s.height, s.width, s.height);
    translator->handle(e, rt);
  }
};

ScriptDevices::ScriptDevices(Runtime& rt) : impl_(std::make_unique<Impl>(rt)) {}

ScriptDevices::~ScriptDevices() {
  Impl& m = *impl_;
  if (m.device >= 0) {
    m.translator.reset();  // closes the pad before it is unplugged
    sdl::SDL_JoystickDetachVirtual(m.device);
  }
  if (m.sdlUp) sdl::SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void ScriptDevices::finger(long long id, float x, float y, bool down) {
  sendFinger(down ? SDL_FINGERDOWN : SDL_FINGERUP, id, x, y);
}

void ScriptDevices::fingerMove(long long id, float x, float y) { sendFinger(SDL_FINGERMOTION, id, x, y); }

void ScriptDevices::sendFinger(unsigned type, long long id, float x, float y) {
  const Screen& s = impl_->rt.screen();
  const bool down = type != SDL_FINGERUP;
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = static_cast<SDL_FingerID>(id);
  e.tfinger.x = x / static_cast<float>(std::max(1, s.width));
  e.tfinger.y = 1.0f - y / static_cast<float>(std::max(1, s.height));  // SDL's y points down
  e.tfinger.pressure = down ? 1.0f : 0.0f;
  impl_->send(e);
}

std::string ScriptDevices::plugPad() {
  Impl& m = *impl_;
  if (m.device >= 0) return "";
  // The window library is opened only now: fingers need none of it.
  if (!sdl::load()) return "no gamepad support: the window library could not be opened";
  if (!m.sdlUp) {
    if (sdl::SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return std::string("no gamepad support: ") + sdl::SDL_GetError();
    m.sdlUp = true;
  }
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "script pad";
  int device = sdl::SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) return std::string("no gamepad could be plugged in: ") + sdl::SDL_GetError();
  m.device = device;
  m.padId = sdl::SDL_JoystickGetDeviceInstanceID(device);
  // SDL queues its own notice of the new pad; in a window that would plug it
  // in a second time, so this one event is the only one.
  sdl::SDL_FlushEvents(SDL_JOYDEVICEADDED, SDL_JOYDEVICEADDED);
  sdl::SDL_FlushEvent(SDL_CONTROLLERDEVICEADDED);
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEADDED;
  e.cdevice.which = device;
  m.send(e);
  return "";
}

void ScriptDevices::padButton(int button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  impl_->send(e);
}

void ScriptDevices::padAxis(int axis, float value) {
  // The game reads the stick up as positive; SDL sends it as negative.
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) value = -value;
  value = std::clamp(value, -1.0f, 1.0f);
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(std::lround(value >= 0 ? value * 32767.0f : value * 32768.0f));
  impl_->send(e);
}

namespace {
constexpr SDL_SensorID kScriptSensor = 1;

// What an accelerometer reads when rolled `degrees` clockwise from level,
// in axes where y points up the screen: the push that holds it against gravity.
void rolledReading(float degrees, float& right, float& up) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  right = -std::sin(r) * SDL_STANDARD_GRAVITY;
  up = std::cos(r) * SDL_STANDARD_GRAVITY;
}
}  // namespace

void ScriptDevices::tilt(float degrees) {
  Impl& m = *impl_;
  if (!m.sensor) {
    m.translator->useAccelerometer(kScriptSensor);
    m.sensor = true;
  }
  float right, up;
  rolledReading(degrees, right, up);
  SDL_Event e{};
  e.type = SDL_SENSORUPDATE;
  e.sensor.which = kScriptSensor;
  // On its side, right side up: the device's own x points up the screen and
  // its y to the screen's left.
  e.sensor.data[0] = up;
  e.sensor.data[1] = -right;
  m.send(e);
}

void ScriptDevices::padTilt(float degrees) {
  float right, up;
  rolledReading(degrees, right, up);
  SDL_Event e{};
  e.type = SDL_CONTROLLERSENSORUPDATE;
  e.csensor.which = impl_->padId;
  e.csensor.sensor = SDL_SENSOR_ACCEL;
  e.csensor.data[0] = right;
  e.csensor.data[1] = up;
  impl_->send(e);
}

}  // namespace ih::app
