// The helicopter level's own controls and its autopilot.
//   FlightPad     the on-screen flight buttons: shown while the level's
//                 driving controls would be and the level is played (after
//                 the briefing, not while paused, until the outcome); the
//                 turn buttons hold the turn keys, the camera key (V, a
//                 gamepad's Y) switches the camera.
//   HeliAutopilot flies the helicopter through a route of rings with the
//                 same buttons a player presses: up and down hold the height
//                 of the next ring, left and right turn toward it, forward
//                 flies on; it lines up on each ring's axis and counts it
//                 passed once it is through it.
#pragma once

#include "mechanics/helicopter.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"

namespace ih {

class FlightPad : public Behaviour {
 public:
  IH_COMPONENT(FlightPad)
  Ref<MobileHelicopterController> helicopter;
  Ref<SceneObject> pad;  // the buttons
  Ref<HelicameraController> cameras;
  Key cameraKey = Key::V;

  void TurnLeftDown() { hold(PressedKeyCode::TurnLeftPressed, true); }
  void TurnLeftUp() { hold(PressedKeyCode::TurnLeftPressed, false); }
  void TurnRightDown() { hold(PressedKeyCode::TurnRightPressed, true); }
  void TurnRightUp() { hold(PressedKeyCode::TurnRightPressed, false); }
  void SwitchCamera();

  // Whether the buttons show now.
  bool shown() const { return shown_; }

  void onStart() override;
  void onFrame() override;
  void onLateFrame() override;
  void onHide() override;

  template <class D>
  static void describe(D& d) {
    d.field("helicopter", &FlightPad::helicopter);
    d.field("pad", &FlightPad::pad);
    d.field("cameras", &FlightPad::cameras);
    d.field("cameraKey", &FlightPad::cameraKey, keyFieldNames());
    d.method("TurnLeftDown", &FlightPad::TurnLeftDown);
    d.method("TurnLeftUp", &FlightPad::TurnLeftUp);
    d.method("TurnRightDown", &FlightPad::TurnRightDown);
    d.method("TurnRightUp", &FlightPad::TurnRightUp);
    d.method("SwitchCamera", &FlightPad::SwitchCamera);
  }

 private:
  void hold(PressedKeyCode code, bool on);
  void letGo();
  bool wanted() const;
  bool shown_ = true;
};

class HeliAutopilot : public Behaviour {
 public:
  IH_COMPONENT(HeliAutopilot)
  Ref<SceneObject> route;  // children in order: ring centres facing the way through; the last is where it ends
  Ref<MobileHelicopterController> helicopter;
  float cruise = 0.75f;      // forward input on a straight run
  float topSpeed = 16;       // m/s it does not go beyond
  float ringRadius = 4.5f;   // through a ring's plane this close to its centre counts as through it
  float arriveRadius = 4;    // the last point reached within this
  float climbRate = 4;       // m/s it climbs or sinks at most

  template <class D>
  static void describe(D& d) {
    d.field("route", &HeliAutopilot::route);
    d.field("helicopter", &HeliAutopilot::helicopter);
    d.field("cruise", &HeliAutopilot::cruise);
    d.field("topSpeed", &HeliAutopilot::topSpeed);
    d.field("ringRadius", &HeliAutopilot::ringRadius);
    d.field("arriveRadius", &HeliAutopilot::arriveRadius);
    d.field("climbRate", &HeliAutopilot::climbRate);
  }

  int nextMarker() const { return next_; }
  bool arrived() const { return arrived_; }

  void onFrame() override;
  void onHide() override;

 private:
  struct Buttons {
    bool up = false, down = false, forward = false, back = false, left = false, right = false;
    bool operator==(const Buttons&) const = default;
  };
  void press(const Buttons& b);
  Buttons held_;
  int next_ = 0;
  bool arrived_ = false;
  bool missed_ = false;  // went past the next ring outside it: coming round again
};

}  // namespace ih
