/*
 * Hangs trailers and guns on vehicles at trigger contacts, and swaps the player into another
 * vehicle. Playerrot and TrailerConnector share couple(), which makes its checks first and then
 * places, parents, frees and joins the trailer. The manager's isGunAttach ties them together:
 * couple() refuses while it is set, and here only Playerrot sets and clears it. connectGun works
 * on the howitzer's joint alone, and jointGun runs a timed sequence that exchanges vehicles behind
 * a fade.
 */
#include "mechanics/coupling.hpp"

#include "level/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/shown.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/configurable_joint.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/vehicle/chase_camera.hpp"
#include "platform/vehicle/trailer.hpp"

namespace ih {

namespace {

constexpr const char* kTowEye = "gunConnector";

gameManager* manager() { return gameManager::instance.get(); }

// Step 2 of coupling: one gun at a time, and nothing once the level is won.
bool couplingAllowed() {
  // With no manager there is no level state to forbid coupling, so it is allowed.
  gameManager* gm = manager();
  return !gm || (!gm->isGunAttach && !gm->isMissionCompleted);
}

SceneObject* trailerRootOf(SceneObject& towEye) {
  Trailer* t = towEye.getInParent<Trailer>(true);
  return t ? &t->object() : nullptr;
}

SceneObject* towingVehicleOf(SceneObject& connector) {
  RigidBody* b = connector.getInParent<RigidBody>(true);
  return b ? &b->object() : nullptr;
}

// Steps 3 to 9 of coupling; `grow` is the connector's growth of
// TrailerConnector, between steps 4 and 5. Returns the trailer coupled.
SceneObject* couple(SceneObject& connector, Collider& towEye, bool grow) {
  // 1-2.
  if (!towEye.object().compareTag(kTowEye)) return nullptr;
  if (!couplingAllowed()) return nullptr;
  // 3.
  SceneObject* t = trailerRootOf(towEye.object());
  SceneObject* v = towingVehicleOf(connector);
  // t == v happens when the connector's nearest RigidBody is on the trailer itself. Nothing has
  // been changed up to here, so a nullptr result means both objects are as they were.
  if (!t || !v || t == v) return nullptr;
  // 4. at the connector, turned as it stands
  t->transform().setPosition(connector.transform().position());
  if (grow) connector.transform().setLocalScale(connector.transform().localScale() + Vec3{1, 1, 1});
  // 5.
  Trailer* trailer = t->get<Trailer>();
  // Not null: trailerRootOf chose this object because it carries a Trailer.
  trailer->setEnabled(true);
  // 6.
  t->transform().setParent(&v->transform(), true);
  // 7.
  if (RigidBody* body = t->get<RigidBody>()) {
    // Freed only once it stands at the connector and under the vehicle; a kinematic body would not
    // be moved by the joint.
    body->clearFreezes();
    body->kinematic = false;
  }
  // 8. the axes stay as the scene set them
  if (auto* joint = t->get<ConfigurableJoint>()) joint->setConnectedBody(v->get<RigidBody>());
  // 9.
  trailer->setWheelsEnabled(true);
  return t;
}

void hideIfTagged(SceneObject& self) {
  if (self.compareTag("connect")) self.setActive(false);
}

}  // namespace

// ---- Playerrot ----------------------------------------------------------------------

void Playerrot::onTriggerEnter(Collider& other) {
  SceneObject* t = couple(object(), other, false);
  if (!t) return;
  // Stored only on success, so a refused contact does not lose the trailer that DetachTrailer has
  // to release.
  trailer = t;
  // 10.
  if (gameManager* gm = manager()) gm->isGunAttach = true;
}

void Playerrot::DetachTrailer() {
  gameManager* gm = manager();
  // 1-2.
  if (!gm || !gm->isGunAttach) return;
  // Cleared before the trailer is looked up, so coupling is possible again even if that object is
  // gone.
  gm->isGunAttach = false;
  SceneObject* t = trailer.get();
  if (!t) return;
  Trailer* tr = t->get<Trailer>();
  // 3.
  if (tr) tr->setEnabled(false);
  // 4.
  if (auto* joint = t->get<ConfigurableJoint>()) joint->setConnectedBody(nullptr);
  // 5. it stays where it is
  if (RigidBody* body = t->get<RigidBody>()) body->kinematic = true;
  // 6.
  if (tr) tr->setWheelsEnabled(false);
  // 7.
  t->transform().setParent(nullptr, true);
}

void Playerrot::connect2() { hideIfTagged(object()); }

// ---- TrailerConnector -----------------------------------------------------------------

void TrailerConnector::onTriggerEnter(Collider& other) {
  // isGunAttach is not set here, so the next contact can couple again; one set by Playerrot still
  // blocks it.
  if (SceneObject* t = couple(object(), other, true)) trailer = t;
}

void TrailerConnector::connect2() { hideIfTagged(object()); }

// ---- connectGun ---------------------------------------------------------------------------

void connectGun::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Player") && howitzer) {
    auto* joint = howitzer->get<ConfigurableJoint>();
    RigidBody* body = other.object().getInParent<RigidBody>(true);
    if (joint) {
      joint->setConnectedBody(body);
      joint->xMotion = JointMotion::Locked;
      joint->yMotion = JointMotion::Locked;
      joint->zMotion = JointMotion::Locked;
    }
  }
  debugLog("connected");
}

// ---- jointGun -------------------------------------------------------------------------------

void jointGun::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Player")) start(changeCar());
}

// With waits of 1, 2 and 2, the fade starts at 1, the vehicles change at 3 and the fade is ended
// at 5. The manager is fetched anew after each wait, since it may have gone meanwhile.
Sequence jointGun::changeCar() {
  // 1.
  co_await wait(1);
  // 2.
  if (gameManager* gm = manager()) {
    gm->prepareFade();
    gm->FadeIn();
  }
  // 3.
  co_await wait(2);
  // 4.
  if (gameManager* gm = manager()) {
    hide(gm->oldCar);
    hide(gm->Gun);
    gm->CarwithGun();
    show(gm->newCar);
    gm->FadeOut();
  }
  // 5.
  co_await wait(2);
  // 6.
  if (gameManager* gm = manager()) gm->endFade();
  if (auto* cam = runtime().findFirst<ChaseCamera>()) cam->setFollowDistance(8);
}

}  // namespace ih
