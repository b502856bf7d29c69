#include "mechanics/scene_props.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/animator.hpp"
#include "platform/render/components.hpp"
#include "state/saved_keys.hpp"

namespace ih {

// SpinLogic ------------------------------------------------------------------
//
// The stored pointer value is the negated axis, so a steady drag turns by the
// axis once and by twice the axis every frame after: the turntable picks up
// speed under a held pointer. Coasting takes 0.05 off above 0.5 and adds 0.05
// below it, in that order, so it settles near half a degree a frame.

void SpinLogic::onFrame() {
  const Input& in = input();
  if (in.pointerPressed()) {
    f_difX = 0;
    return;
  }
  if (in.pointerHeld()) {
    f_difX = std::fabs(f_lastX - in.pointerAxisX());
    if (f_lastX < in.pointerAxisX()) {
      i_direction = -1;
      turn(-f_difX);
    }
    if (f_lastX > in.pointerAxisX()) {
      i_direction = 1;
      turn(f_difX);
    }
    f_lastX = -in.pointerAxisX();
    return;
  }
  if (f_difX > 0.5f) f_difX -= 0.05f;
  if (f_difX < 0.5f) f_difX += 0.05f;
  turn(f_difX * static_cast<float>(i_direction));
}

void SpinLogic::turn(float degrees) { transform().rotate({0, degrees, 0}, /*inWorld=*/true); }

std::vector<std::pair<std::string, int>> keyFieldNames() {
  std::vector<std::pair<std::string, int>> names;
  for (int k = 1; k < static_cast<int>(Key::Count); ++k) names.emplace_back(std::string(keyName(static_cast<Key>(k))), k);
  return names;
}

// Spinners -------------------------------------------------------------------

void EulerSpinner::onFrame() {
  rotationEuler.z += rate_ * frameClock().delta();
  transform().setEulerAngles(rotationEuler);
}

// Scrolling textures ---------------------------------------------------------

void waterMove::onFrame() {
  auto* r = object().get<MeshRenderer>();
  if (!r) return;
  const float t = static_cast<float>(frameClock().time);
  r->material.mainTextureOffset = {t * scrollX, t * scrollY};
}

void MonitorController::onPhysicsStep() {
  const float dt = frameClock().delta();
  for (auto& ref : Monitor) {
    MeshRenderer* r = ref.get();
    if (!r) continue;
    // The material drawn with: a renderer borrowing another's scrolls that one.
    MeshRenderer* owner = r->materialFrom.get() ? r->materialFrom.get() : r;
    Vec2& off = owner->material.mainTextureOffset;
    off = {off.x + dt * speed, 0};
  }
}

// One-off steps --------------------------------------------------------------

void TurnOffTireSmoke::onStart() { invoke(&TurnOffTireSmoke::DisableSmoke, 1.5); }

void TurnOffTireSmoke::DisableSmoke() {
  SceneObject& o = object();
  for (int i = 0; i < 3 && i < o.childCount(); ++i) o.child(i)->setActive(false);
}

void anim_sensor::StartAnim() {
  if (auto* a = object().get<Animator>()) a->setEnabled(true);
  debugLog("start");
}

void anim_sensor::StopAnim() {
  if (auto* a = object().get<Animator>()) a->setEnabled(false);
  debugLog("stop");
}

void ForceOnStart::onStart() {
  auto* body = object().get<RigidBody>();
  if (!body) return;
  body->addForce(force);
  body->addBodyForce(relativeForce);
}

void EntityByButton::onFrame() {
  if (key == Key::None || !input().pressed(key)) return;
  if (SceneObject* t = target.get()) t->setActive(!t->activeSelf());
}

// Police light bar -----------------------------------------------------------
//
// Twelve steps: red, dark, red, dark, blue, dark, blue, dark, then four steps
// that change nothing, so the bar stays dark for them.

void PoliceLights::setAll(std::vector<Ref<PointLight>>& lights, bool on) {
  for (auto& l : lights)
    if (PointLight* p = l.get()) p->setEnabled(on);
}

void PoliceLights::onStart() { sirenAllowed_ = soundEffectsOn(); }

void PoliceLights::siren(bool on) {
  if (auto* s = object().get<AudioSource>()) s->setEnabled(on && sirenAllowed_);
}

void PoliceLights::onFrame() {
  if (input().pressed(Key::H))
    lightsMode = lightsMode == LightsMode::Inactive ? LightsMode::Active : LightsMode::Inactive;
  if (lightsMode != LightsMode::Active) {
    siren(false);
    setAll(BlueLights, false);
    setAll(RedLights, false);
    return;
  }
  timer = std::max(0.0f, timer - frameClock().delta() * time);
  siren(true);
  if (timer == 0) {
    lightNum += 1;
    if (lightNum >= 13) lightNum = 1;
    timer = 1;
  }
  switch (lightNum) {
    case 1:
    case 3:
      setAll(RedLights, true);
      setAll(BlueLights, false);
      break;
    case 5:
    case 7:
      setAll(BlueLights, true);
      setAll(RedLights, false);
      break;
    case 2:
    case 4:
    case 6:
    case 8:
      setAll(BlueLights, false);
      setAll(RedLights, false);
      break;
    default:
      break;
  }
}

void LevelLighting::onShow() {
  auto replace = [this](Behaviour* b) {
    if (!b->enabled() || &b->object() == &object() || b->transform().isChildOf(transform())) return;
    b->setEnabled(false);
    replaced_.emplace_back(b);
  };
  for (SunLight* s : runtime().findAll<SunLight>()) replace(s);
  for (Environment* e : runtime().findAll<Environment>()) replace(e);
}

void LevelLighting::onHide() {
  for (const Ref<Behaviour>& b : replaced_)
    if (b) b->setEnabled(true);
  replaced_.clear();
}

}  // namespace ih
