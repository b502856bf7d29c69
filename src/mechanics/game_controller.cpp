/*
 * Turns what the player's vehicle touches, and how much fuel it has left, into HUD changes, timed
 * sequences and level failure. Trigger contacts run through the zone tables, whose actions set the
 * fuel or start a sequence; a collision goes through reportObstacle, and the hit that turns
 * isDamage on lowers the health bar. The frame update watches the tank for the low-fuel warning
 * and the one-time out-of-fuel sequence. The vehicle is reached through the shared gameManager
 * instance, so both are tested for null before use.
 */
#include "mechanics/game_controller.hpp"

#include <algorithm>

#include "level/game_manager.hpp"
#include "mechanics/zone_rules.hpp"
#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/shown.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/collision.hpp"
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

namespace {
using Hud = gameManager::HudPanel;
VehicleController* vehicle() { return gameManager::instance ? gameManager::instance->playerScript.get() : nullptr; }
}  // namespace

void GameController::onStart() {
  currentHealth = maxHealth;
  if (healthbar) healthbar->setMaxHealth(maxHealth);
  // Stored level numbers run one higher than the ones kept here: a saved 1 becomes level 0.
  CurrentLevel = readInt(keys::LevelNumber) - 1;
  CurrentLevelFree = readInt(keys::LevelNumberFree) - 1;
  CurrentMode = readInt(keys::Modes);
  debugLog(joinNumber("Level ", CurrentLevel));
}

void GameController::onFrame() {
  gameManager* gm = gameManager::instance.get();
  if (!gm) return;
  // 1. Free ride keeps the countdown short
  if (CurrentMode == kFreeRide && gm->gameTime >= 65) gm->gameTime = 35;
  VehicleController* v = vehicle();
  if (!v) return;
  // 2. low-fuel warning
  gm->showHud(Hud::LowFuel, v->fuel <= kLowFuel);
  // 3. empty tank
  if (v->fuel <= 0.1f && !outOfFuelStarted_) {
    // Set before the sequence starts, so the following frames, with the tank still empty, don't
    // start it again.
    outOfFuelStarted_ = true;
    start(outoffuel());
  }
}

void GameController::onTriggerEnter(Collider& other) {
  runZoneActions(kVehicleZones.enter, other.object(), [this](ZoneAction a) {
    if (a == ZoneAction::DrainFuel) {
      // Sets the tank to 8 instead of subtracting, which is also the mark at which onFrame shows
      // the warning.
      if (VehicleController* v = vehicle()) v->fuel = kLowFuel;
    } else if (a == ZoneAction::Refuel) {
      start(Fuel());
    } else if (a == ZoneAction::Bonus) {
      start(bonusCoins());
    }
  });
}

void GameController::onTriggerExit(Collider& other) { runZoneActions(kVehicleZones.exit, other.object()); }

void GameController::onCollisionBegin(Collision& hit) {
  // Read before reportObstacle and compared afterwards, so only the call that turns isDamage from
  // false to true costs health. With the defaults 100 drops to 75, and further hits take nothing
  // while the flag stays set.
  bool reported = isDamage;
  reportObstacle(*hit.object, isDamage);
  if (reported || !isDamage) return;
  // The one reported hit is the one that shows: the bar drops and the health dialog says why.
  currentHealth = std::max(0, currentHealth - hurdleDamage);
  if (healthbar) healthbar->setHealth(currentHealth);
  show(healthDialog);
}

// Sequences look the level manager up again after every wait rather than
// hold it across one.
Sequence GameController::Fuel() {
  co_await wait(1);
  if (gameManager* gm = gameManager::instance.get()) {
    gm->prepareFade();
    gm->FadeIn();
  }
  co_await wait(2);
  if (gameManager* gm = gameManager::instance.get()) {
    gm->showHud(Hud::FuelFill);
    if (VehicleController* v = vehicle()) v->fuel = kRefuel;
    gm->Position();
    gm->FadeOut();
  }
  co_await wait(1);
  if (gameManager* gm = gameManager::instance.get()) gm->hideHud(Hud::FuelFill);
  co_await wait(2);
  if (gameManager* gm = gameManager::instance.get()) gm->endFade();
}

Sequence GameController::outoffuel() {
  if (gameManager* gm = gameManager::instance.get()) {
    gm->hideHud(Hud::LowFuel);
    gm->showHud(Hud::OutOfFuel);
  }
  co_await wait(1);
  if (gameManager* gm = gameManager::instance.get()) {
    gm->hideHud(Hud::OutOfFuel);
    gm->LevelFailed();
  }
}

Sequence GameController::bonusCoins() {
  if (gameManager* gm = gameManager::instance.get()) {
    gm->gameTime += kCheckpointTime;
    gm->showHud(Hud::Bonus);
    // Adds to what is in the tank, with no upper limit here, whereas Fuel() sets a fixed 80.
    if (VehicleController* v = vehicle()) v->fuel += kCheckpointFuel;
  }
  co_await wait(1.5);
  if (gameManager* gm = gameManager::instance.get()) gm->hideHud(Hud::Bonus);
}

void GameController::closeDialog() { hide(healthDialog); }

void levelFailedTrigger::onStart() {
  if (SceneObject* o = runtime().find("Game Manager")) manager = o->get<gameManager>();
}

void levelFailedTrigger::onCollisionBegin(Collision&) {
  if (manager) manager->start(manager->MissionFailed());
}

}  // namespace ih
