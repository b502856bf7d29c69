#include "mechanics/impact_sound.hpp"

#include "platform/physics/collision.hpp"
#include "platform/physics/rigid_body.hpp"
#include "state/saved_keys.hpp"

namespace ih {

float ImpactSound::volumeFor(float closingSpeed, float otherMass) const {
  RigidBody* own = object().get<RigidBody>();
  float m = own ? own->mass : 1000;
  // The impulse of a plastic hit: closing speed times the pair's reduced mass
  // (the vehicle's own mass against something fixed).
  float reduced = otherMass > 0 ? m * otherMass / (m + otherMass) : m;
  float share = closingSpeed * reduced / std::max(1.0f, fullImpulse);
  return clamp(share, quietest, 1.0f);
}

void ImpactSound::onCollisionBegin(Collision& hit) {
  if (hit.relativeSpeed < minSpeed) return;
  double now = frameClock().time;
  if (now - lastAt_ < gap) return;
  lastAt_ = now;
  float otherMass = hit.body && !hit.body->kinematic ? hit.body->mass : 0.0f;
  lastVolume_ = volumeFor(hit.relativeSpeed, otherMass);
  ++impacts_;
  if (!source || !soundEffectsOn()) return;
  source->setVolume(lastVolume_);
  source->setPitch(1.15f - 0.3f * lastVolume_);  // harder hits sound deeper
  source->play();
}

}  // namespace ih
