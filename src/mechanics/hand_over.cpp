#include "mechanics/hand_over.hpp"

#include "platform/physics/collider.hpp"
#include "platform/render/animator.hpp"

namespace ih {

namespace {
void startAnimation(SceneObject& self) {
  if (auto* a = self.get<Animator>()) a->setEnabled(true);
}
}  // namespace

// One copy per physics step while the vehicle stays in the zone: the first
// one starts the animation half a second after the first contact, and the
// later ones find it running already.
void enterInCar::onTriggerStay(Collider& other) {
  if (other.object().compareTag("Player")) start(Enter());
}

// The step of first contact counts too: a vehicle through the zone within
// one step still starts the animation.
void enterInCar::onTriggerEnter(Collider& other) { onTriggerStay(other); }

Sequence enterInCar::Enter() {
  co_await wait(0.5);
  startAnimation(object());
}

// The tag tested is the zone's, not this object's.
void ExitingCar::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Done")) startAnimation(object());
}

}  // namespace ih
