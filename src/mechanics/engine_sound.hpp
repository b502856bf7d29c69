// EngineSound: the player's engine note. Its pitch follows the engine's revs
// (through the gears, with a drop at each change) and its volume the engine's
// load; like every sound effect it stays silent while "Sound Value" is not
// exactly 1.0.
#pragma once

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/vehicle/vehicle_controller.hpp"

namespace ih {

class EngineSound : public Behaviour {
 public:
  IH_COMPONENT(EngineSound)
  float idlePitch = 0.7f;
  float topPitch = 1.9f;     // at the engine's highest revs
  float idleVolume = 0.35f;
  float fullVolume = 0.8f;   // under full load

  void onStart() override;
  void onFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("idlePitch", &EngineSound::idlePitch);
    d.field("topPitch", &EngineSound::topPitch);
    d.field("idleVolume", &EngineSound::idleVolume);
    d.field("fullVolume", &EngineSound::fullVolume);
  }

 private:
  Ref<AudioSource> source_;
  Ref<VehicleController> vehicle_;
  bool allowed_ = true;
};

}  // namespace ih
