/*
 * Turns held keys, gamepad and on-screen buttons into helicopter flight, and drives its rotors,
 * sound and cameras. ControlPanel passes the held codes to its listeners each physics step;
 * MobileHelicopterController, which adds itself as one at start, turns them into engine force and
 * hMove. Its own pointer flags reach the same two values through onFrame. Its physics step reads
 * both to push, turn and tilt the body.
 */
#include "mechanics/helicopter.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/audio/mixer.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/vehicle_controls.hpp"
#include "state/saved_keys.hpp"

namespace ih {
namespace {

float clamp1(float v) { return std::clamp(v, -1.0f, 1.0f); }
float lerpClamped(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
// One fixed step toward zero; may cross it.
float toward(float v, float fdt) { return v > 0 ? -fdt : v < 0 ? fdt : 0; }
float fixedStep() { return frameClock().fixedDuration; }

}  // namespace

// ControlPanel ---------------------------------------------------------------


void ControlPanel::onCreate() { keyCodes = {SpeedUp, SpeedDown, Forward, Back, Left, Right, TurnLeft, TurnRight}; }

std::vector<PressedKeyCode> ControlPanel::heldCodes() const {
  std::vector<PressedKeyCode> held;
  // Flight input counts only while the level is played, as driving input does.
  if (!VehicleControls::drivingLive(runtime())) return held;
  const Input& in = input();
  // The gamepad: triggers up and down, the left stick moves, the right one turns.
  constexpr float kPush = 0.4f;
  const bool pad[8] = {
      in.padAxis(PadAxis::RightTrigger) > kPush, in.padAxis(PadAxis::LeftTrigger) > kPush,
      in.padAxis(PadAxis::LeftY) > kPush,        in.padAxis(PadAxis::LeftY) < -kPush,
      in.padAxis(PadAxis::LeftX) < -kPush,       in.padAxis(PadAxis::LeftX) > kPush,
      in.padAxis(PadAxis::RightX) < -kPush,      in.padAxis(PadAxis::RightX) > kPush,
  };
  // The index ties the tables together: keyCodes, pad and onScreen_ all follow the order of
  // PressedKeyCode, so none can be reordered alone. A Key::None entry can still be held by pad or
  // screen.
  for (size_t i = 0; i < keyCodes.size() && i < 8; ++i)
    if ((keyCodes[i] != Key::None && in.held(keyCodes[i])) || pad[i] || onScreen_[i])
      held.push_back(static_cast<PressedKeyCode>(i));
  return held;
}

void ControlPanel::onPhysicsStep() {
  const Input& in = input();
  if (!KeyPressed.empty()) {
    const std::vector<PressedKeyCode> held = heldCodes();
    // A listener may add listeners; call the ones there were.
    const auto listeners = KeyPressed;
    // Listeners are called even with nothing held: OnKeyPressed needs the empty list to let hMove
    // drift back toward zero.
    for (const auto& l : listeners) l(held);
  }
  AudioSource* music = MusicSound.get();
  // The volume test keeps a held key from restarting the track on every step.
  if (MusicOffOn != Key::None && in.held(MusicOffOn) && music && music->volume() != 1) {
    music->setVolume(1);
    music->play();
  }
}

// HeliRotorController --------------------------------------------------------

void HeliRotorController::setRotarSpeed(float v) { _rotarSpeed = std::clamp(v, 0.0f, 3000.0f); }

void HeliRotorController::onStart() { OriginalRotate = transform().localEulerAngles(); }

void HeliRotorController::onFrame() {
  rotateDegree = std::fmod(rotateDegree + _rotarSpeed * frameClock().delta(), 360.0f);
  // The angle replaces the model's starting one on the chosen axis; the other two keep theirs from
  // OriginalRotate.
  Vec3 e = OriginalRotate;
  switch (RotateAxis) {
    case Axis::X: e.x = rotateDegree; break;
    case Axis::Y: e.y = rotateDegree; break;
    case Axis::Z: e.z = rotateDegree; break;
  }
  transform().setLocalEulerAngles(e);
}

// MobileHelicopterController -------------------------------------------------


void MobileHelicopterController::setEngineForce(float v) {
  // A force of 20 gives rotor speeds of 1000 and 800 and a pitch of 0.5. Speeds and pitch are
  // clamped, the stored force is not: the main rotor stops gaining at 60, the pitch at 48.
  if (auto* r = MainRotorController.get()) r->setRotarSpeed(v * 50);
  if (auto* r = SubRotorController.get()) r->setRotarSpeed(v * 40);
  if (auto* s = HelicopterSound.get()) s->setPitch(std::clamp(v / 40, 0.0f, 1.2f));
  _engineForce = v;
}

void MobileHelicopterController::onStart() {
  AudioListenerVolume::set(1);
  // The rotor is a sound effect: silent while sound is off.
  if (auto* s = HelicopterSound.get(); s && !soundEffectsOn()) s->setVolume(0);
  if (auto* panel = ControlPanel.get()) {
    Ref<MobileHelicopterController> self(this);
    // Nothing here takes the listener out again, so it holds a Ref and tests it at each call
    // instead of keeping a bare this.
    panel->KeyPressed.push_back([self](const std::vector<PressedKeyCode>& keys) {
      if (auto* me = self.get()) me->OnKeyPressed(keys);
    });
  } else {
    errorLog("MobileHelicopterController on " + object().name() + " has no ControlPanel: keys will not fly it");
  }
}

void MobileHelicopterController::yawTorque(float amount) {
  if (auto* body = HelicopterModel.get()) body->addBodyTorque({0, amount * body->mass, 0});
}

// Runs once a frame although its steps are sized by the fixed step: the
// buttons feel the same at any frame rate only as far as that goes.
void MobileHelicopterController::onFrame() {
  const float fdt = fixedStep();
  if (isUp) setEngineForce(EngineForce() + 0.1f);
  if (isDown) {
    // The button lowers the force only from 8 up: 8 still drops to 7.88, and there it stays.
    if (EngineForce() < 8) return;
    setEngineForce(EngineForce() - 0.12f);
  }
  if (IsOnGround) return;
  if (isForward) {
    hMove.x = clamp1(hMove.x + toward(hMove.x, fdt));
    hMove.y = clamp1(hMove.y + toward(hMove.y, fdt) + 15 * fdt);
  }
  if (isBack) {
    hMove.x = clamp1(hMove.x + toward(hMove.x, fdt));
    hMove.y = clamp1(hMove.y - 20 * fdt);
  }
  if (isRight) {
    // Yaw weakens as hMove.y grows either way: with the default 1.3 the amount is 1.3 at zero and
    // 0.3 at full forward or back.
    yawTorque(turnForcePercent - std::fabs(hMove.y));
    hMove.x = clamp1(hMove.x + 5 * fdt);
    hMove.y = clamp1(hMove.y + toward(hMove.y, fdt));
  }
  if (isLeft) {
    yawTorque(-(turnForcePercent - std::fabs(hMove.y)));
    hMove.x = clamp1(hMove.x - 5 * fdt);
    hMove.y = clamp1(hMove.y + toward(hMove.y, fdt));
  }
}

void MobileHelicopterController::OnKeyPressed(const std::vector<PressedKeyCode>& keys) {
  const float fdt = fixedStep();
  // Both start as the drift back to zero; a held direction key replaces that drift with a step its
  // own way. At a fixed step of 0.02, going from 0 to 1 takes 50 calls.
  float tY = toward(hMove.y, fdt);
  float tX = toward(hMove.x, fdt);
  for (PressedKeyCode k : keys) {
    switch (k) {
      case PressedKeyCode::SpeedUpPressed: setEngineForce(EngineForce() + 0.1f); break;
      case PressedKeyCode::SpeedDownPressed:
        if (EngineForce() < 5) return;
        setEngineForce(EngineForce() - 0.09f);
        if (EngineForce() < 0) setEngineForce(0);
        break;
      case PressedKeyCode::ForwardPressed:
        if (!IsOnGround) tY = fdt;
        break;
      case PressedKeyCode::BackPressed:
        // Codes come in PressedKeyCode order, so with both held back wins over forward, and
        // likewise right over left.
        if (!IsOnGround) tY = -fdt;
        break;
      case PressedKeyCode::LeftPressed:
        if (!IsOnGround) tX = -fdt;
        break;
      case PressedKeyCode::RightPressed:
        if (!IsOnGround) tX = fdt;
        break;
      case PressedKeyCode::TurnLeftPressed:
        if (!IsOnGround) yawTorque(-(turnForcePercent - std::fabs(hMove.y)));
        break;
      case PressedKeyCode::TurnRightPressed:
        if (!IsOnGround) yawTorque(turnForcePercent - std::fabs(hMove.y));
        break;
    }
  }
  hMove.x = clamp1(hMove.x + tX);
  hMove.y = clamp1(hMove.y + tY);
}

void MobileHelicopterController::onPhysicsStep() {
  LiftProcess();
  MoveProcess();
  TiltProcess();
}

void MobileHelicopterController::LiftProcess() {
  RigidBody* body = HelicopterModel.get();
  if (!body) return;
  const float height = body->transform().position().y;
  // At height 50 of 100 an engine force of 20 lifts with 10 per unit of mass, and from 100 up with
  // none. An EffectiveHeight of zero or less counts as the ceiling reached, which also avoids the
  // division.
  const float h = EffectiveHeight > 0 ? std::clamp(height / EffectiveHeight, 0.0f, 1.0f) : 1.0f;
  const float lift = lerpClamped(0, EngineForce(), 1 - h);
  body->addBodyForce({0, lift * body->mass, 0});
}

void MobileHelicopterController::MoveProcess() {
  RigidBody* body = HelicopterModel.get();
  if (!body) return;
  const float fdt = fixedStep();
  // Forward motion blends in a reduced turn: with hMove.x at 1 and the default 1.5, full forward
  // gives 1 * (1.5 - 1) = 0.5, while a zero or negative hMove.y leaves it at 1.
  const float turn =
      lerpClamped(hMove.x, hMove.x * (turnTiltForcePercent - std::fabs(hMove.y)), std::max(0.0f, hMove.y));
  hTurn = lerpClamped(hTurn, TurnForce * turn, fdt * TurnForce);
  body->addBodyTorque({0, hTurn * body->mass, 0});
  // Thrust only pushes forward: a negative hMove.y gives none, and just tilts the craft back in
  // TiltProcess.
  body->addBodyForce({0, 0, std::max(0.0f, ForwardForce * hMove.y * body->mass)});
}

void MobileHelicopterController::TiltProcess() {
  RigidBody* body = HelicopterModel.get();
  if (!body) return;
  const float dt = frameClock().delta();
  hTilt.x = lerpClamped(hTilt.x, hMove.x * TurnTiltForce, dt);
  hTilt.y = lerpClamped(hTilt.y, hMove.y * ForwardTiltForce, dt);
  Transform& t = body->transform();
  // Pitch and roll are overwritten from hTilt each step, while yaw is read back from the transform
  // so that the turn made by the torques is kept.
  t.setLocalEulerAngles({hTilt.y, t.localEulerAngles().y, -hTilt.x});
}

void MobileHelicopterController::onCollisionEnd(Collision&) {
  // Whatever was touched, the end of the contact sets this, and nothing here sets it back, so
  // direction input stays live after a landing.
  IsOnGround = false;
  debugLog("Is Not On Grond");
}

// FollowTargetCamera ---------------------------------------------------------

void FollowTargetCamera::onPhysicsStep() {
  SceneObject* target = Target.get();
  if (!target) return;
  const float dt = frameClock().delta();
  Vec3 heading = target->transform().forward();
  heading.y = 0;
  const float len = length(heading);
  // A target facing straight up or down leaves only rounding noise in the
  // level part; aiming along that noise would swing the camera anywhere.
  heading = len > 1e-4f ? heading * (1 / len) : Vec3{0, 0, 1};
  Transform& t = transform();
  // At the default 5 and a dt of 0.02 the camera covers a tenth of the remaining way; the clamp
  // keeps a long dt from overshooting.
  t.setPosition(lerp(t.position(), target->transform().position(), std::clamp(PositionFolowForce * dt, 0.0f, 1.0f)));
  t.setRotation(Quat::slerp(t.rotation(), Quat::lookRotation(heading, Vec3::up()),
                            std::clamp(RotationFolowForce * dt, 0.0f, 1.0f)));
}

// HelicameraController -------------------------------------------------------

void HelicameraController::onStart() {
  if (auto* c = camcockpit2.get()) c->setActive(false);
}

void HelicameraController::changeCam() {
  SceneObject* outside = cam1.get();
  SceneObject* cockpit = camcockpit2.get();
  const bool outsideOn = outside && outside->activeSelf();
  if (outsideOn) {
    if (cockpit) cockpit->setActive(true);
    outside->setActive(false);
  } else {
    if (cockpit) cockpit->setActive(false);
    if (outside) outside->setActive(true);
  }
}

// CockpitView ----------------------------------------------------------------

void CockpitView::onShow() {
  for (auto& o : hide)
    if (SceneObject* h = o.get(); h && h->activeSelf()) {
      // Objects already off are not recorded, so onHide leaves them off.
      h->setActive(false);
      hidden_.push_back(o);
    }
}

// Only what this view hid comes back.
void CockpitView::onHide() {
  for (auto& o : hidden_)
    if (SceneObject* h = o.get()) h->setActive(true);
  hidden_.clear();
}

}  // namespace ih
