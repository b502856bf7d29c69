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
  // The note follows the engine's revs: it climbs through each gear, drops at
  // every change, and revs against the brakes at a standstill; the volume
  // follows the load the engine is under.
  float span = v->maxRpm - v->idleRpm;
  float revs = span > 1 ? clamp01((v->engineRpm() - v->idleRpm) / span) : 0.0f;
  s->setPitch(lerp(idlePitch, topPitch, revs));
  s->setVolume(lerp(idleVolume, fullVolume, clamp01(v->engineLoad())));
}

}  // namespace ih
