#include "mechanics/game_controller.hpp"

#include "level/game_manager.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
#include "platform/render/animator.hpp"
#include "state/saved_keys.hpp"

namespace ih {

void HealthBar::setMaxHealth(int health) {
  if (!slider) return;
  slider->maxValue = static_cast<float>(health);
  slider->setValue(static_cast<float>(health));
}

void HealthBar::setHealth(int health) {
  if (slider) slider->setValue(static_cast<float>(health));
}

void setGate(SceneObject& zone, bool open) {
  if (auto* anim = zone.get<Animator>()) {
    anim->setBool("Open", open);
    anim->setBool("Close", !open);
  }
}

namespace {
gameManager& manager() { return *gameManager::instance; }
VehicleController* vehicle() { return gameManager::instance ? gameManager::instance->playerScript.get() : nullptr; }
void show(const Ref<SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}
}  // namespace

void GameController::onStart() {
  currentHealth = maxHealth;
  CurrentLevel = readInt(keys::LevelNumber) - 1;
  CurrentLevelFree = readInt(keys::LevelNumberFree) - 1;
  CurrentMode = readInt(keys::Modes);
  debugLog(joinNumber("Level ", CurrentLevel));
}

void GameController::onFrame() {
  if (!gameManager::instance) return;
  gameManager& gm = manager();
  // 1. Free ride keeps the countdown short
  if (CurrentMode == kFreeRide && gm.gameTime >= 65) gm.gameTime = 35;
  VehicleController* v = vehicle();
  if (!v) return;
  // 2. low-fuel warning
  show(gm.LowFuel, v->fuel <= kLowFuel);
  // 3. empty tank
  if (v->fuel <= 0.1f && !outOfFuelStarted_) {
    outOfFuelStarted_ = true;
    start(outoffuel());
  }
}

void GameController::onTriggerEnter(Collider& other) {
  SceneObject& zone = other.object();
  if (zone.compareTag("Gate")) setGate(zone, true);
  if (zone.compareTag("Lava")) manager().LevelFailed();
  if (zone.compareTag("lowfuel"))
    if (VehicleController* v = vehicle()) v->fuel = kLowFuel;
  if (zone.compareTag("fuelfill")) start(Fuel());
  if (zone.compareTag("Finish")) manager().LevelCompleted();
  if (zone.compareTag("checkpoint")) start(bonusCoins());
}

void GameController::onTriggerExit(Collider& other) {
  SceneObject& zone = other.object();
  if (zone.compareTag("Finish")) manager().ParkingTimeReset();
  if (zone.compareTag("Gate")) setGate(zone, false);
}

void GameController::onCollisionBegin(Collision& hit) {
  SceneObject& obstacle = *hit.object;
  debugLog("collider name==" + obstacle.name());
  if (obstacle.compareTag("Last")) debugLog("this is last collider");
  if (obstacle.compareTag("Hurdle") && !isDamage) {
    manager().CarDamage();
    isDamage = true;
  }
}

// Sequences look the level manager up again after every wait rather than
// hold it across one.
Sequence GameController::Fuel() {
  co_await wait(1);
  if (gameManager* gm = gameManager::instance.get()) {
    if (gm->FadeImage) {
      gm->FadeImage->setEnabled(true);
      Color c = gm->FadeImage->color;
      c.a = 0;
      gm->FadeImage->color = c;
    }
    gm->FadeIn();
  }
  co_await wait(2);
  if (gameManager* gm = gameManager::instance.get()) {
    show(gm->FuelFill, true);
    if (VehicleController* v = vehicle()) v->fuel = kRefuel;
    gm->Position();
    gm->FadeOut();
  }
  co_await wait(1);
  if (gameManager* gm = gameManager::instance.get()) show(gm->FuelFill, false);
  co_await wait(2);
  if (gameManager* gm = gameManager::instance.get())
    if (gm->FadeImage) gm->FadeImage->setEnabled(false);
}

Sequence GameController::outoffuel() {
  if (gameManager* gm = gameManager::instance.get()) {
    show(gm->LowFuel, false);
    show(gm->outoffuel, true);
  }
  co_await wait(1);
  if (gameManager* gm = gameManager::instance.get()) {
    show(gm->outoffuel, false);
    gm->LevelFailed();
  }
}

Sequence GameController::bonusCoins() {
  if (gameManager* gm = gameManager::instance.get()) {
    gm->gameTime += kCheckpointTime;
    show(gm->bonus, true);
    if (VehicleController* v = vehicle()) v->fuel += kCheckpointFuel;
  }
  co_await wait(1.5);
  if (gameManager* gm = gameManager::instance.get()) show(gm->bonus, false);
}

void GameController::closeDialog() { show(healthDialog, false); }

void levelFailedTrigger::onStart() {
  if (SceneObject* o = runtime().find("Game Manager")) manager = o->get<gameManager>();
}

void levelFailedTrigger::onCollisionBegin(Collision&) {
  if (manager) manager->start(manager->MissionFailed());
}

}  // namespace ih
