// Control schemes and the on-screen driving controls' logic.
//
// Contract:
// - VehicleControls::setScheme(k), k in 0..3 (0 buttons, 1 tilt, 2 steering
//   wheel, 3 joystick), holds for the rest of the run, across scenes; any
//   other k is ignored. The scheme before the first call is 0.
// - A VehicleControls behaviour sits on the package's controls canvas; each
//   on-screen control is a behaviour on a child object below `controlsCanvas`
//   (its own object when unset). A scheme change, and every show of the
//   canvas, shows the children whose control serves the scheme and hides the rest.
// - The controls hold no drawing: the UI calls their pointer methods (screen
//   pixels, origin bottom-left) or their press/release methods, and reads
//   their state to draw them.
// - Keyboard drives whatever the scheme: arrows or WASD, Space the handbrake;
//   a gamepad too: the left stick steers, the right trigger drives, the left
//   brakes. Pedals from every source add up; steering follows the source
//   moved last, and one left alone never overrides another.
//   Every scheme keeps a brake: the buttons' brake, the pedals (tilt, wheel,
//   joystick) and the joystick pulled back.
// - The player's driving input (keys, gamepad, on-screen controls) reaches
//   vehicles only while it is live. Whatever runs the game around the
//   vehicle decides that (a level: only while it is being played) through
//   setDrivingGate; without a gate, as for a vehicle outside any level, it is
//   always live. The gate lapses when its owner is destroyed.
// - setNothingToDrive hides every scheme's controls for as long as its
//   owner lives (a level whose player flies has its own controls).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"
#include "platform/vehicle/drive_input.hpp"

namespace ih {

class Input;
struct Screen;

// One on-screen control; adds what it holds to the player's input.
class OnScreenControl : public Behaviour {
 public:
  virtual bool servesScheme(int scheme) const = 0;
  virtual void addTo(DriveInput& in, const Input& input, const Screen& screen) const = 0;
  // Lets go of everything (scene change, scheme change).
  virtual void release() {}
};

class VehicleControls : public Behaviour {
 public:
  IH_COMPONENT(VehicleControls)
  Ref<SceneObject> controlsCanvas;

  template <class D>
  static void describe(D& d) {
    d.field("controlsCanvas", &VehicleControls::controlsCanvas);
    d.method("UseButtons", &VehicleControls::UseButtons);
    d.method("UseTilt", &VehicleControls::UseTilt);
    d.method("UseSteeringWheel", &VehicleControls::UseSteeringWheel);
    d.method("UseJoystick", &VehicleControls::UseJoystick);
  }

  // The run's scheme, kept on its Runtime; the forms without one use the
  // current Runtime.
  static void setScheme(Runtime& rt, int scheme);
  static int scheme(const Runtime& rt);
  static void setScheme(int scheme);
  static int scheme();
  // The first shown controls canvas, or nullptr.
  static VehicleControls* current(const Runtime& rt);
  static VehicleControls* current();
  // Keyboard and the current scheme's shown controls, combined; nothing
  // while driving input is not live.
  static DriveInput playerInput(const Runtime& rt);
  // `live` answers whether the player's driving input counts now; it is
  // asked at every physics step, so it never lags a panel by a frame.
  static void setDrivingGate(const Behaviour& owner, std::function<bool()> live);
  static void clearDrivingGate(const Behaviour& owner);
  // A place with no vehicle to drive (the player flies): while `owner`
  // lives, every canvas shows none of its driving controls.
  static void setNothingToDrive(const Behaviour& owner);
  static bool drivingLive(const Runtime& rt);
  static bool drivingLive();

  void UseButtons() { setScheme(runtime(), 0); }
  void UseTilt() { setScheme(runtime(), 1); }
  void UseSteeringWheel() { setScheme(runtime(), 2); }
  void UseJoystick() { setScheme(runtime(), 3); }

  // Shows the current scheme's controls and hides the others.
  void applyScheme();
  SceneObject& canvas() const;
  std::vector<OnScreenControl*> controls() const;

  void onCreate() override;
  void onShow() override;
  void onDestroy() override;
};

// Scheme 0: throttle, brake, left, right and handbrake buttons.
class ControlButtons : public OnScreenControl {
 public:
  IH_COMPONENT(ControlButtons)
  bool throttle = false, brake = false, left = false, right = false, handbrake = false;

  void ThrottleDown() { throttle = true; }
  void ThrottleUp() { throttle = false; }
  void BrakeDown() { brake = true; }
  void BrakeUp() { brake = false; }
  void LeftDown() { left = true; }
  void LeftUp() { left = false; }
  void RightDown() { right = true; }
  void RightUp() { right = false; }
  void HandbrakeDown() { handbrake = true; }
  void HandbrakeUp() { handbrake = false; }

  template <class D>
  static void describe(D& d) {
    d.method("ThrottleDown", &ControlButtons::ThrottleDown);
    d.method("ThrottleUp", &ControlButtons::ThrottleUp);
    d.method("BrakeDown", &ControlButtons::BrakeDown);
    d.method("BrakeUp", &ControlButtons::BrakeUp);
    d.method("LeftDown", &ControlButtons::LeftDown);
    d.method("LeftUp", &ControlButtons::LeftUp);
    d.method("RightDown", &ControlButtons::RightDown);
    d.method("RightUp", &ControlButtons::RightUp);
    d.method("HandbrakeDown", &ControlButtons::HandbrakeDown);
    d.method("HandbrakeUp", &ControlButtons::HandbrakeUp);
  }
  bool servesScheme(int s) const override { return s == 0; }
  void addTo(DriveInput& in, const Input&, const Screen&) const override;
  void release() override { throttle = brake = left = right = handbrake = false; }
};

// Throttle, brake and handbrake for the schemes that steer another way.
class DrivePedals : public OnScreenControl {
 public:
  IH_COMPONENT(DrivePedals)
  bool throttle = false, brake = false, handbrake = false;

  void ThrottleDown() { throttle = true; }
  void ThrottleUp() { throttle = false; }
  void BrakeDown() { brake = true; }
  void BrakeUp() { brake = false; }
  void HandbrakeDown() { handbrake = true; }
  void HandbrakeUp() { handbrake = false; }

  template <class D>
  static void describe(D& d) {
    d.method("ThrottleDown", &DrivePedals::ThrottleDown);
    d.method("ThrottleUp", &DrivePedals::ThrottleUp);
    d.method("BrakeDown", &DrivePedals::BrakeDown);
    d.method("BrakeUp", &DrivePedals::BrakeUp);
    d.method("HandbrakeDown", &DrivePedals::HandbrakeDown);
    d.method("HandbrakeUp", &DrivePedals::HandbrakeUp);
  }
  bool servesScheme(int s) const override { return s == 1 || s == 2 || s == 3; }
  void addTo(DriveInput& in, const Input&, const Screen&) const override;
  void release() override { throttle = brake = handbrake = false; }
};

// Scheme 1: the device's tilt steers (its roll in the screen's orientation,
// as the input reports it). Without a sensor a bare finger does: one held on
// the screen but on no widget steers by how far left or right of the middle
// it is, so a thumb on the gas pedal and another on the open screen drive
// and steer at once. The mouse counts as such a finger while its button is
// held off the controls.
class TiltControl : public OnScreenControl {
 public:
  IH_COMPONENT(TiltControl)
  float fullLockTilt = 0.45f;  // g of sideways tilt for full lock
  float deadZone = 0.05f;      // of the steering range
  // Optional: what tells the player how to steer, the one shown that fits
  // whether a motion sensor reports now.
  Ref<SceneObject> tiltHint, touchHint;

  template <class D>
  static void describe(D& d) {
    d.field("fullLockTilt", &TiltControl::fullLockTilt);
    d.field("deadZone", &TiltControl::deadZone);
    d.field("tiltHint", &TiltControl::tiltHint);
    d.field("touchHint", &TiltControl::touchHint);
  }
  bool servesScheme(int s) const override { return s == 1; }
  void addTo(DriveInput& in, const Input& input, const Screen& screen) const override;
  float steerFrom(const Input& input, const Screen& screen) const;
  void onFrame() override;
};

// Scheme 2: a wheel dragged round about its centre; it springs back to the
// middle when let go. `picture` names the image the UI draws for it.
class SteeringWheelControl : public OnScreenControl {
 public:
  IH_COMPONENT(SteeringWheelControl)
  Vec2 center{200, 200};     // screen pixels
  float radius = 150;        // pixels: presses within it grab the wheel
  float maxAngle = 120;      // degrees either way for full lock
  float returnSpeed = 540;   // degrees per second back to the middle
  std::string picture = "car_steering";

  template <class D>
  static void describe(D& d) {
    d.field("center", &SteeringWheelControl::center);
    d.field("radius", &SteeringWheelControl::radius);
    d.field("maxAngle", &SteeringWheelControl::maxAngle);
    d.field("returnSpeed", &SteeringWheelControl::returnSpeed);
    d.field("picture", &SteeringWheelControl::picture);
  }

  // Returns true when the press grabbed the wheel.
  bool pointerDown(Vec2 screen);
  void drag(Vec2 screen);
  void pointerUp();
  void setPicture(const std::string& name) { picture = name; }
  // Degrees, clockwise positive (steers right).
  float angle() const { return angle_; }
  // What the drawn wheel shows: its own angle while held, else the player
  // vehicle's steering from any source.
  float shownAngle() const;
  bool held() const { return held_; }

  bool servesScheme(int s) const override { return s == 2; }
  void addTo(DriveInput& in, const Input&, const Screen&) const override;
  void release() override { pointerUp(); }
  void onFrame() override;

 private:
  float bearing(Vec2 p) const;
  float angle_ = 0;
  float lastBearing_ = 0;
  bool held_ = false;
};

// Scheme 3: a stick; sideways steers, up drives, down brakes.
class JoystickControl : public OnScreenControl {
 public:
  IH_COMPONENT(JoystickControl)
  Vec2 center{200, 200};
  float radius = 120;
  float deadZone = 0.1f;

  template <class D>
  static void describe(D& d) {
    d.field("center", &JoystickControl::center);
    d.field("radius", &JoystickControl::radius);
    d.field("deadZone", &JoystickControl::deadZone);
  }
  bool pointerDown(Vec2 screen);
  void drag(Vec2 screen);
  void pointerUp();
  // Knob offset in -1..1 on both axes.
  Vec2 axes() const { return axes_; }

  bool servesScheme(int s) const override { return s == 3; }
  void addTo(DriveInput& in, const Input&, const Screen&) const override;
  void release() override { pointerUp(); }

 private:
  Vec2 axes_{};
  bool held_ = false;
};

}  // namespace ih
