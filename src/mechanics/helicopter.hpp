// The helicopter's arcade flight and its companions.
//   MobileHelicopterController  on-screen buttons and keys to forces: an
//        engine force that lifts less the higher it flies (none at
//        EffectiveHeight), thrust, yaw and a smoothed tilt; no direction
//        input acts until the first contact has ended (the first lift-off).
//   ControlPanel         polls the keyboard each physics step and reports the
//                        held flight keys through KeyPressed; a gamepad and
//                        on-screen holds (holdCode) count as those keys, and
//                        nothing counts while a level is not being played.
//   HeliRotorController  spins a rotor model about one axis.
//   FollowTargetCamera   a camera that closes in on a target point.
//   HelicameraController switches the outside and cockpit cameras.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "mechanics/scene_props.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigid_body.hpp"

namespace ih {

enum class PressedKeyCode {
  SpeedUpPressed = 0,
  SpeedDownPressed = 1,
  ForwardPressed = 2,
  BackPressed = 3,
  LeftPressed = 4,
  RightPressed = 5,
  TurnLeftPressed = 6,
  TurnRightPressed = 7,
};

class ControlPanel : public Behaviour {
 public:
  IH_COMPONENT(ControlPanel)
  Ref<AudioSource> MusicSound;
  Key SpeedUp = Key::Space;
  Key SpeedDown = Key::C;
  Key Forward = Key::W;
  Key Back = Key::S;
  Key Left = Key::A;
  Key Right = Key::D;
  Key TurnLeft = Key::Q;
  Key TurnRight = Key::E;
  Key MusicOffOn = Key::M;
  std::vector<Key> keyCodes;
  using KeyListener = std::function<void(const std::vector<PressedKeyCode>&)>;
  std::vector<KeyListener> KeyPressed;

  void onCreate() override;
  void onPhysicsStep() override;

  // An on-screen control held down or let go as if its key were held.
  void holdCode(PressedKeyCode code, bool held) { onScreen_[static_cast<int>(code)] = held; }
  void releaseCodes() { onScreen_.fill(false); }
  // The codes held this moment, by key, gamepad or on-screen control, in
  // PressedKeyCode order.
  std::vector<PressedKeyCode> heldCodes() const;

  template <class D>
  static void describe(D& d);

 private:
  std::array<bool, 8> onScreen_{};
};

class HeliRotorController : public Behaviour {
 public:
  IH_COMPONENT(HeliRotorController)
  enum class Axis { X = 0, Y = 1, Z = 2 };
  Axis RotateAxis = Axis::Y;
  float _rotarSpeed = 0;  // degrees a second
  float rotateDegree = 0;
  Vec3 OriginalRotate{0, 0, 0};

  float RotarSpeed() const { return _rotarSpeed; }
  void setRotarSpeed(float v);

  void onStart() override;
  void onFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("RotateAxis", &HeliRotorController::RotateAxis, {{"X", 0}, {"Y", 1}, {"Z", 2}});
  }
};

class MobileHelicopterController : public Behaviour {
 public:
  IH_COMPONENT(MobileHelicopterController)
  bool isUp = false, isDown = false, isForward = false, isBack = false, isRight = false, isLeft = false;
  Ref<AudioSource> HelicopterSound;
  Ref<::ih::ControlPanel> ControlPanel;
  Ref<RigidBody> HelicopterModel;
  Ref<HeliRotorController> MainRotorController;
  Ref<HeliRotorController> SubRotorController;
  float TurnForce = 3;
  float ForwardForce = 10;
  float ForwardTiltForce = 20;
  float TurnTiltForce = 30;
  float EffectiveHeight = 100;
  float turnTiltForcePercent = 1.5f;
  float turnForcePercent = 1.3f;
  float _engineForce = 0;
  Vec2 hMove{0, 0};
  Vec2 hTilt{0, 0};
  float hTurn = 0;
  bool IsOnGround = true;

  float EngineForce() const { return _engineForce; }
  void setEngineForce(float v);

  void MyUpPointerDown() { isUp = true; }
  void MyUpPointerUp() { isUp = false; }
  void MyDownPointerDown() { isDown = true; }
  void MyDownPointerUp() { isDown = false; }
  void MyForwardPointerDown() { isForward = true; }
  void MyForwardPointerUp() { isForward = false; }
  void MyBackPointerDown() { isBack = true; }
  void MyBackPointerUp() { isBack = false; }
  void MyRightPointerDown() { isRight = true; }
  void MyRightPointerUp() { isRight = false; }
  void MyLeftPointerDown() { isLeft = true; }
  void MyLeftPointerUp() { isLeft = false; }

  void OnKeyPressed(const std::vector<PressedKeyCode>& keys);
  void LiftProcess();
  void MoveProcess();
  void TiltProcess();

  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;
  void onCollisionEnd(Collision&) override;

  template <class D>
  static void describe(D& d);

 private:
  void yawTorque(float amount);
};

class FollowTargetCamera : public Behaviour {
 public:
  IH_COMPONENT(FollowTargetCamera)
  Ref<SceneObject> Target;
  float PositionFolowForce = 5;
  float RotationFolowForce = 5;
  void onPhysicsStep() override;
  template <class D>
  static void describe(D& d) {
    d.field("Target", &FollowTargetCamera::Target);
    d.field("PositionFolowForce", &FollowTargetCamera::PositionFolowForce);
    d.field("RotationFolowForce", &FollowTargetCamera::RotationFolowForce);
  }
};

class HelicameraController : public Behaviour {
 public:
  IH_COMPONENT(HelicameraController)
  Ref<SceneObject> cam1;
  Ref<SceneObject> camcockpit2;
  void onStart() override;
  void changeCam();
  template <class D>
  static void describe(D& d) {
    d.field("cam1", &HelicameraController::cam1);
    d.field("camcockpit2", &HelicameraController::camcockpit2);
    d.method("changeCam", &HelicameraController::changeCam);
  }
};

// On the cockpit camera: what would sit in front of the pilot's eyes (the
// main rotor's blades, a blur from inside) is hidden while this camera is on,
// and comes back with the outside view.
class CockpitView : public Behaviour {
 public:
  IH_COMPONENT(CockpitView)
  std::vector<Ref<SceneObject>> hide;
  void onShow() override;
  void onHide() override;
  template <class D>
  static void describe(D& d) {
    d.field("hide", &CockpitView::hide);
  }

 private:
  std::vector<Ref<SceneObject>> hidden_;
};

// Scene-file descriptions.

template <class D>
inline void ControlPanel::describe(D& d) {
  d.field("MusicSound", &ControlPanel::MusicSound);
  auto names = keyFieldNames();
  d.field("SpeedUp", &ControlPanel::SpeedUp, names);
  d.field("SpeedDown", &ControlPanel::SpeedDown, names);
  d.field("Forward", &ControlPanel::Forward, names);
  d.field("Back", &ControlPanel::Back, names);
  d.field("Left", &ControlPanel::Left, names);
  d.field("Right", &ControlPanel::Right, names);
  d.field("TurnLeft", &ControlPanel::TurnLeft, names);
  d.field("TurnRight", &ControlPanel::TurnRight, names);
  d.field("MusicOffOn", &ControlPanel::MusicOffOn, names);
}

template <class D>
inline void MobileHelicopterController::describe(D& d) {
  using M = MobileHelicopterController;
  d.field("HelicopterSound", &M::HelicopterSound);
  d.field("ControlPanel", &M::ControlPanel);
  d.field("HelicopterModel", &M::HelicopterModel);
  d.field("MainRotorController", &M::MainRotorController);
  d.field("SubRotorController", &M::SubRotorController);
  d.field("TurnForce", &M::TurnForce);
  d.field("ForwardForce", &M::ForwardForce);
  d.field("ForwardTiltForce", &M::ForwardTiltForce);
  d.field("TurnTiltForce", &M::TurnTiltForce);
  d.field("EffectiveHeight", &M::EffectiveHeight);
  d.field("turnTiltForcePercent", &M::turnTiltForcePercent);
  d.field("turnForcePercent", &M::turnForcePercent);
  d.method("MyUpPointerDown", &M::MyUpPointerDown);
  d.method("MyUpPointerUp", &M::MyUpPointerUp);
  d.method("MyDownPointerDown", &M::MyDownPointerDown);
  d.method("MyDownPointerUp", &M::MyDownPointerUp);
  d.method("MyForwardPointerDown", &M::MyForwardPointerDown);
  d.method("MyForwardPointerUp", &M::MyForwardPointerUp);
  d.method("MyBackPointerDown", &M::MyBackPointerDown);
  d.method("MyBackPointerUp", &M::MyBackPointerUp);
  d.method("MyRightPointerDown", &M::MyRightPointerDown);
  d.method("MyRightPointerUp", &M::MyRightPointerUp);
  d.method("MyLeftPointerDown", &M::MyLeftPointerDown);
  d.method("MyLeftPointerUp", &M::MyLeftPointerUp);
}

}  // namespace ih
