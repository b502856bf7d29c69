// Small self-contained behaviours that dress a scene; none talks to the rest
// of the game.
//   SpinLogic          a turntable: dragged round by the pointer, it coasts on
//                      at about half a degree a frame in the last direction.
//   antiClockRotation  turns about world Z at 60 degrees a second, Z rising
//   rotateImages       the same, Z falling (a loading spinner)
//   waterMove          scrolls its renderer's texture with the game clock
//   MonitorController  scrolls materials sideways each physics step (screens)
//   TurnOffTireSmoke   hides its first three children 1.5 s after start
//   anim_sensor        switches the animator on its object on or off
//   ForceOnStart       one push on its body in the first physics step
//   EntityByButton     a key shows or hides an object
//   PoliceLights       H switches a light bar and its siren
//   LevelLighting      while shown, its own object's sun and sky replace the
//                      scene's (a level lit by night)
// All times are scaled: they stand still while the time scale is 0.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"
#include "platform/input/input.hpp"
#include "platform/render/components.hpp"

namespace ih {

class SpinLogic : public Behaviour {
 public:
  IH_COMPONENT(SpinLogic)
  float f_lastX = 0;
  float f_difX = 0.5f;
  float f_steps = 0;  // kept for scene data; no step reads it
  int32_t i_direction = 1;

  void onFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("f_lastX", &SpinLogic::f_lastX);
    d.field("f_difX", &SpinLogic::f_difX);
    d.field("f_steps", &SpinLogic::f_steps);
    d.field("i_direction", &SpinLogic::i_direction);
  }

 private:
  void turn(float degrees);
};

// Every key by name, for key fields in scene files.
std::vector<std::pair<std::string, int>> keyFieldNames();

// Sets Z of its Euler angles each frame from `rotationEuler`, which gains
// `degreesPerSecond` of Z a second; shared by the two spinners.
class EulerSpinner : public Behaviour {
 public:
  Vec3 rotationEuler{0, 0, 0};
  void onFrame() override;

 protected:
  explicit EulerSpinner(float degreesPerSecond) : rate_(degreesPerSecond) {}

 private:
  float rate_;
};

class antiClockRotation : public EulerSpinner {
 public:
  IH_COMPONENT(antiClockRotation)
  antiClockRotation() : EulerSpinner(60) {}
  template <class D>
  static void describe(D& d) {
    d.field("rotationEuler", &antiClockRotation::rotationEuler);
  }
};

class rotateImages : public EulerSpinner {
 public:
  IH_COMPONENT(rotateImages)
  rotateImages() : EulerSpinner(-60) {}
  template <class D>
  static void describe(D& d) {
    d.field("rotationEuler", &rotateImages::rotationEuler);
  }
};

class waterMove : public Behaviour {
 public:
  IH_COMPONENT(waterMove)
  float scrollX = 0.5f;
  float scrollY = 0.5f;
  void onFrame() override;
  template <class D>
  static void describe(D& d) {
    d.field("scrollX", &waterMove::scrollX);
    d.field("scrollY", &waterMove::scrollY);
  }
};

// `Monitor` names renderers; the material scrolled is the one each draws with,
// so renderers sharing a material scroll together.
class MonitorController : public Behaviour {
 public:
  IH_COMPONENT(MonitorController)
  std::vector<Ref<MeshRenderer>> Monitor;
  float speed = 0;
  void onPhysicsStep() override;
  template <class D>
  static void describe(D& d) {
    d.field("Monitor", &MonitorController::Monitor);
    d.field("speed", &MonitorController::speed);
  }
};

class TurnOffTireSmoke : public Behaviour {
 public:
  IH_COMPONENT(TurnOffTireSmoke)
  void onStart() override;
  void DisableSmoke();
  template <class D>
  static void describe(D& d) {
    d.method("DisableSmoke", &TurnOffTireSmoke::DisableSmoke);
  }
};

class anim_sensor : public Behaviour {
 public:
  IH_COMPONENT(anim_sensor)
  void StartAnim();
  void StopAnim();
  template <class D>
  static void describe(D& d) {
    d.method("StartAnim", &anim_sensor::StartAnim);
    d.method("StopAnim", &anim_sensor::StopAnim);
  }
};

class ForceOnStart : public Behaviour {
 public:
  IH_COMPONENT(ForceOnStart)
  Vec3 force{0, 0, 0};
  Vec3 relativeForce{0, 0, 0};
  void onStart() override;
  template <class D>
  static void describe(D& d) {
    d.field("force", &ForceOnStart::force);
    d.field("relativeForce", &ForceOnStart::relativeForce);
  }
};

class EntityByButton : public Behaviour {
 public:
  IH_COMPONENT(EntityByButton)
  Key key = Key::None;
  Ref<SceneObject> target;
  void onFrame() override;
  template <class D>
  static void describe(D& d) {
    d.field("key", &EntityByButton::key, keyFieldNames());
    d.field("target", &EntityByButton::target);
  }
};

enum class LightsMode { Active = 1, Inactive = 2 };

// The siren is the audio source on the same object; like every sound effect
// it stays off while "Sound Value" is not exactly 1.0 (the lights still flash).
class PoliceLights : public Behaviour {
 public:
  IH_COMPONENT(PoliceLights)
  std::vector<Ref<PointLight>> RedLights;
  std::vector<Ref<PointLight>> BlueLights;
  float time = 20;  // flash steps a second
  float timer = 0;
  int32_t lightNum = 0;
  LightsMode lightsMode = LightsMode::Inactive;
  void onStart() override;
  void onFrame() override;
  template <class D>
  static void describe(D& d) {
    d.field("RedLights", &PoliceLights::RedLights);
    d.field("BlueLights", &PoliceLights::BlueLights);
    d.field("time", &PoliceLights::time);
    d.field("timer", &PoliceLights::timer);
    d.field("lightNum", &PoliceLights::lightNum);
    d.field("lightsMode", &PoliceLights::lightsMode, {{"Active", 1}, {"Inactive", 2}});
  }

 private:
  void setAll(std::vector<Ref<PointLight>>& lights, bool on);
  void siren(bool on);
  bool sirenAllowed_ = true;
};

// The renderer takes the first sun and sky it finds, and a scene's come
// before its levels: while shown, this switches off every other SunLight and
// Environment so that those on its own object light the level, and switches
// them back on when hidden.
class LevelLighting : public Behaviour {
 public:
  IH_COMPONENT(LevelLighting)

  void onShow() override;
  void onHide() override;

  template <class D>
  static void describe(D&) {}

 private:
  std::vector<Ref<Behaviour>> replaced_;
};

}  // namespace ih
