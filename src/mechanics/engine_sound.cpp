#include "mechanics/engine_sound.hpp"

#include <cmath>

#include "state/saved_keys.hpp"

namespace ih {

void EngineSound::onStart() {
  source_ = object().get<AudioSource>();
  vehicle_ = object().getInParent<VehicleController>();
  allowed_ = soundEffectsOn();
  if (source_ && !allowed_) source_->setVolume(0);
}

void EngineSound::onFrame() {
  AudioSource* s = source_.get();
  VehicleController* v = vehicle_.get();
  if (!s || !v || !allowed_) return;
  float top = v->maxSpeedKmh > 1 ? v->maxSpeedKmh : 60;
  float speed = clamp01(std::fabs(v->speedKmh()) / top);
  s->setPitch(lerp(idlePitch, topPitch, speed));
  s->setVolume(lerp(idleVolume, fullVolume, clamp01(v->lastInput().throttle)));
}

}  // namespace ih
