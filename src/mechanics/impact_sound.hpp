// ImpactSound: the thump of the vehicle hitting something, on every hard
// contact, as loud as the hit was hard. Like every sound effect it stays
// silent while "Sound Value" is not exactly 1.0.
#pragma once

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"

namespace ih {

class ImpactSound : public Behaviour {
 public:
  IH_COMPONENT(ImpactSound)
  Ref<AudioSource> source;
  float minSpeed = 2;          // m/s of closing speed below which a touch is silent
  float fullImpulse = 40000;   // newton seconds that sound at full volume
  float quietest = 0.15f;      // volume of the lightest hard contact
  float gap = 0.12f;           // seconds between two thumps, so a scrape is not a drum roll

  void onCollisionBegin(Collision& hit) override;
  // Volume a hit of this closing speed against a body of `otherMass`
  // (0 for something fixed) gets.
  float volumeFor(float closingSpeed, float otherMass) const;
  int impacts() const { return impacts_; }
  float lastVolume() const { return lastVolume_; }

  template <class D>
  static void describe(D& d) {
    d.field("source", &ImpactSound::source);
    d.field("minSpeed", &ImpactSound::minSpeed);
    d.field("fullImpulse", &ImpactSound::fullImpulse);
    d.field("quietest", &ImpactSound::quietest);
    d.field("gap", &ImpactSound::gap);
  }

 private:
  double lastAt_ = -1e9;
  int impacts_ = 0;
  float lastVolume_ = 0;
};

}  // namespace ih
