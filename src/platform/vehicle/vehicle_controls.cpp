/*
 * Merges keyboard, gamepad and on-screen controls into one driving input, and switches the
 * on-screen controls on or off to suit the current scheme. Scheme, registered canvases and driving
 * gate are kept per run, while the record of which steering source moved last is shared at file
 * level. A canvas registers when created and is updated when shown and whenever the scheme
 * changes. Widgets hold the state left by pointer events and turn it into input only when asked to
 * add their share, which is then merged with keys and pad.
 */
#include "platform/vehicle/vehicle_controls.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.hpp"
#include "platform/input/input.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace ih {

namespace {
// The run's steering scheme, its controls canvases and the driving gate.
struct DrivingGate {
  Ref<const Behaviour> owner;
  std::function<bool()> live;
};
struct SchemeState {
  int scheme = 0;
  // In order of creation; onDestroy must take the canvas out, since these are plain pointers.
  std::vector<VehicleControls*> live;
  DrivingGate gate;
  Ref<const Behaviour> nothingToDrive;  // while set, no scheme's controls show
};
SchemeState& state(const Runtime& rt) { return rt.perRun<SchemeState>(); }
// Turns a difference of two bearings into the short way round: -350 becomes 10.
float wrap180(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}
}  // namespace

// ---- Scheme ----------------------------------------------------------------------

void VehicleControls::setScheme(Runtime& rt, int s) {
  // A number outside 0 to 3 leaves the current scheme as it is.
  if (s < 0 || s > 3) return;
  SchemeState& st = state(rt);
  st.scheme = s;
  // Loops over a copy, so a canvas that registers or unregisters while objects are switched does
  // not invalidate the iteration.
  for (VehicleControls* c : std::vector<VehicleControls*>(st.live)) c->applyScheme();
}
int VehicleControls::scheme(const Runtime& rt) { return state(rt).scheme; }
VehicleControls* VehicleControls::current(const Runtime& rt) {
  // With several canvases active, the one created first wins.
  for (VehicleControls* c : state(rt).live)
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

// Outside a run there is no scheme to set: 0, and no canvas.
void VehicleControls::setScheme(int s) {
  if (Runtime::hasCurrent()) setScheme(Runtime::current(), s);
}
int VehicleControls::scheme() { return Runtime::hasCurrent() ? scheme(Runtime::current()) : 0; }
VehicleControls* VehicleControls::current() {
  return Runtime::hasCurrent() ? current(Runtime::current()) : nullptr;
}

// Without a separate canvas object, the controls are looked for under this behaviour's own object.
SceneObject& VehicleControls::canvas() const {
  SceneObject* c = controlsCanvas.get();
  return c ? *c : object();
}

std::vector<OnScreenControl*> VehicleControls::controls() const {
  std::vector<OnScreenControl*> out;
  canvas().getAllInChildren<OnScreenControl>(out, true);
  return out;
}

void VehicleControls::applyScheme() {
  const bool anything = !state(object().runtime()).nothingToDrive;
  for (OnScreenControl* c : controls()) {
    if (&c->object() == &canvas()) continue;  // never hide the canvas itself
    bool serves = anything && c->servesScheme(scheme(object().runtime()));
    // Released before it is hidden, so a control held during a scheme change is let go first.
    if (!serves) c->release();
    c->object().setActive(serves);
  }
}

void VehicleControls::onCreate() { state(object().runtime()).live.push_back(this); }
void VehicleControls::onShow() { applyScheme(); }
void VehicleControls::onDestroy() {
  auto& live = state(object().runtime()).live;
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void VehicleControls::setDrivingGate(const Behaviour& owner, std::function<bool()> live) {
  // There is one gate per run: a later call replaces the earlier gate, whoever owned it.
  state(owner.object().runtime()).gate = {Ref<const Behaviour>(&owner), std::move(live)};
}

void VehicleControls::clearDrivingGate(const Behaviour& owner) {
  DrivingGate& g = state(owner.object().runtime()).gate;
  // Only the owner of the current gate can clear it, so a late call from a previous owner leaves a
  // newer gate in place.
  if (g.owner.get() == &owner) g = {};
}

void VehicleControls::setNothingToDrive(const Behaviour& owner) {
  SchemeState& st = state(owner.object().runtime());
  st.nothingToDrive = Ref<const Behaviour>(&owner);
  for (VehicleControls* c : std::vector<VehicleControls*>(st.live)) c->applyScheme();
}

bool VehicleControls::drivingLive(const Runtime& rt) {
  const DrivingGate& g = state(rt).gate;
  // Without an owner or a function there is no gate, and driving is live.
  if (!g.owner || !g.live) return true;
  return g.live();
}
bool VehicleControls::drivingLive() { return !Runtime::hasCurrent() || drivingLive(Runtime::current()); }

namespace {
// Keyboard, gamepad and the on-screen controls drive at once. Pedals add up
// (the strongest wins); for steering, the source the player moved last wins,
// and a source left alone never overrides another.
enum Source { kKeys, kPad, kScreen, kSources };
struct SteerSource {
  float last = 0;
  // Value of gSteerTick at the last movement; -1 until the source first moves.
  long long movedAt = -1;
};
SteerSource gSteer[kSources];
long long gSteerTick = 0;

// Cuts off the dead zone and stretches the rest back to full range, so the output starts from
// zero. With dz 0.15, an input of 0.575 gives 0.5 and 1 still gives 1.
float deadZoned(float v, float dz) {
  if (std::fabs(v) < dz) return 0;
  return (v - std::copysign(dz, v)) / (1 - dz);
}
}  // namespace

DriveInput VehicleControls::playerInput(const Runtime& rt) {
  const Input& in = const_cast<Runtime&>(rt).input();
  DriveInput d;
  // A closed gate returns neutral input and leaves the steering record untouched.
  if (!drivingLive(rt)) return d;
  float steer[kSources] = {0, 0, 0};
  if (in.held(Key::Up) || in.held(Key::W)) d.throttle = 1;
  if (in.held(Key::Down) || in.held(Key::S)) d.brake = 1;
  // Left and right together cancel to 0, which counts as the keys being left alone.
  if (in.held(Key::Left) || in.held(Key::A)) steer[kKeys] -= 1;
  if (in.held(Key::Right) || in.held(Key::D)) steer[kKeys] += 1;
  d.handbrake = in.held(Key::Space);

  steer[kPad] = deadZoned(in.padAxis(PadAxis::LeftX), 0.15f);
  d.throttle = std::max(d.throttle, deadZoned(in.padAxis(PadAxis::RightTrigger), 0.05f));
  d.brake = std::max(d.brake, deadZoned(in.padAxis(PadAxis::LeftTrigger), 0.05f));

  if (VehicleControls* c = current(rt)) {
    const int scheme = VehicleControls::scheme(rt);
    // Collected separately, so the sum of the on-screen steering competes as one source with keys
    // and pad.
    DriveInput screen;
    const Screen& sc = const_cast<Runtime&>(rt).screen();
    for (OnScreenControl* ctl : c->controls())
      if (ctl->isActiveAndEnabled() && ctl->servesScheme(scheme)) ctl->addTo(screen, in, sc);
    d.throttle = std::max(d.throttle, screen.throttle);
    d.brake = std::max(d.brake, screen.brake);
    d.handbrake = d.handbrake || screen.handbrake;
    steer[kScreen] = screen.steer;
  }

  ++gSteerTick;
  int pick = -1;
  for (int s = 0; s < kSources; ++s) {
    // Letting go is not a movement, as a zero value never updates movedAt. With the pad held at
    // 0.4, pressing left makes the keys the newest source and steers -1; on release the keys read
    // 0 and the pad's 0.4 applies again.
    if (steer[s] != 0 && std::fabs(steer[s] - gSteer[s].last) > 1e-4f) gSteer[s].movedAt = gSteerTick;
    gSteer[s].last = steer[s];
    // On equal ticks the strict comparison keeps the earlier source in the order keys, pad,
    // screen.
    if (steer[s] != 0 && (pick < 0 || gSteer[s].movedAt > gSteer[pick].movedAt)) pick = s;
  }
  // On-screen controls add their steering together, so the sum can pass full lock.
  d.steer = pick < 0 ? 0.0f : clamp(steer[pick], -1.0f, 1.0f);
  return d;
}

// ---- Buttons and pedals ----------------------------------------------------------

void ControlButtons::addTo(DriveInput& in, const Input&, const Screen&) const {
  if (throttle) in.throttle = 1;
  if (brake) in.brake = 1;
  // Both buttons held cancel out.
  in.steer += (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  in.handbrake = in.handbrake || handbrake;
}

void DrivePedals::addTo(DriveInput& in, const Input&, const Screen&) const {
  if (throttle) in.throttle = 1;
  if (brake) in.brake = 1;
  in.handbrake = in.handbrake || handbrake;
}

// ---- Tilt ------------------------------------------------------------------------

float TiltControl::steerFrom(const Input& input, const Screen& screen) const {
  float s;
  if (input.hasTiltSensor()) {
    // Tilt as a share of fullLockTilt: 0.25 with a full lock of 0.5 gives half lock. The floor
    // avoids dividing by zero.
    s = input.tiltX() / std::max(0.05f, fullLockTilt);
  } else {
    // The finger put down last of those on no widget steers; a resting mouse
    // or a press on a pedal or button never does.
    bool any = false;
    float x = 0;
    if (input.pointerHeld() && !input.pointerOnWidget()) any = true, x = input.pointerPosition().x;
    for (const TouchPoint& t : input.extraTouches())
      if (t.held && !t.onWidget) any = true, x = t.position.x;
    if (!any) return 0;
    float w = static_cast<float>(std::max(1, screen.width));
    // Maps the screen's width to -1..1: x 960 on a width of 1280 gives 0.5, the middle gives 0.
    s = x / w * 2 - 1;
  }
  s = clamp(s, -1.0f, 1.0f);
  if (std::fabs(s) < deadZone) return 0;
  // Rescale so the wheel leaves the dead zone from zero, not with a jump.
  return (s - std::copysign(deadZone, s)) / (1 - deadZone);
}

void TiltControl::addTo(DriveInput& in, const Input& input, const Screen& screen) const {
  in.steer += steerFrom(input, screen);
}

void TiltControl::onFrame() {
  // A sensor may report only after the level starts, or go with its pad.
  const bool sensor = object().runtime().input().hasTiltSensor();
  // Each hint is switched only when its state differs from the one wanted.
  if (SceneObject* h = tiltHint.get(); h && h->activeSelf() != sensor) h->setActive(sensor);
  if (SceneObject* h = touchHint.get(); h && h->activeSelf() == sensor) h->setActive(!sensor);
}

// ---- Steering wheel --------------------------------------------------------------

float SteeringWheelControl::bearing(Vec2 p) const {
  // Clockwise from straight up, as a driver turns a wheel.
  return std::atan2(p.x - center.x, p.y - center.y) * kRad2Deg;
}

bool SteeringWheelControl::pointerDown(Vec2 p) {
  float dx = p.x - center.x, dy = p.y - center.y;
  if (dx * dx + dy * dy > radius * radius) return false;
  held_ = true;
  // Turning is measured from the point of the grab, so touching the rim does not make the wheel
  // jump.
  lastBearing_ = bearing(p);
  return true;
}

void SteeringWheelControl::drag(Vec2 p) {
  if (!held_) return;
  float dx = p.x - center.x, dy = p.y - center.y;
  if (dx * dx + dy * dy < 1) return;  // at the hub the bearing means nothing
  float b = bearing(p);
  // Adds up small turns instead of using the bearing itself, which flips from 180 to -180 at the
  // bottom: 175 to -175 counts as 10 degrees onward. That lets the wheel turn past half a
  // revolution if maxAngle allows.
  angle_ = clamp(angle_ + wrap180(b - lastBearing_), -maxAngle, maxAngle);
  // Follows the finger even at the stop, so turning back takes effect at once.
  lastBearing_ = b;
}

void SteeringWheelControl::pointerUp() { held_ = false; }

void SteeringWheelControl::onFrame() {
  if (held_ || angle_ == 0) return;
  // Springs back in real time, so a paused game still shows a centred wheel.
  float step = returnSpeed * frameClock().unscaledFrameDuration;
  // Stops at exactly zero instead of swinging past, which ends the return.
  angle_ = angle_ > 0 ? std::max(0.0f, angle_ - step) : std::min(0.0f, angle_ + step);
}

// For display only: addTo steers by angle_, so the steering shown here is not fed back into the
// input.
float SteeringWheelControl::shownAngle() const {
  if (held_) return angle_;
  // Let go, it shows the truck's steering, whether keys, a pad or the wheel's
  // own spring-back steer it.
  if (VehicleController* v = VehicleController::activePlayerVehicle())
    if (!v->driven()) return clamp(v->lastInput().steer, -1.0f, 1.0f) * maxAngle;
  return angle_;
}

void SteeringWheelControl::addTo(DriveInput& in, const Input&, const Screen&) const {
  in.steer += maxAngle > 0 ? angle_ / maxAngle : 0.0f;
}

// ---- Joystick --------------------------------------------------------------------

bool JoystickControl::pointerDown(Vec2 p) {
  float dx = p.x - center.x, dy = p.y - center.y;
  if (dx * dx + dy * dy > radius * radius) return false;
  held_ = true;
  // Deflects the stick at the first touch; held_ must already be set, or drag returns early.
  drag(p);
  return true;
}

void JoystickControl::drag(Vec2 p) {
  if (!held_) return;
  Vec2 d{(p.x - center.x) / std::max(1.0f, radius), (p.y - center.y) / std::max(1.0f, radius)};
  float len = std::sqrt(d.x * d.x + d.y * d.y);
  // Beyond the rim the direction is kept and the length cut to 1: (1.2, 1.6) becomes (0.6, 0.8).
  if (len > 1) d = d * (1 / len);
  axes_ = d;
}

void JoystickControl::pointerUp() {
  held_ = false;
  axes_ = {};
}

void JoystickControl::addTo(DriveInput& in, const Input&, const Screen&) const {
  auto dz = [this](float v) { return std::fabs(v) < deadZone ? 0.0f : v; };
  in.steer += dz(axes_.x);
  // Up is throttle and down is brake, so one stick never gives both.
  float y = dz(axes_.y);
  if (y > 0) in.throttle = std::max(in.throttle, y);
  if (y < 0) in.brake = std::max(in.brake, -y);
}

}  // namespace ih
