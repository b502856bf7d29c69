// Vehicle status: what the player's vehicle touches becomes game events.
#pragma once

#include "level/game_manager.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class HealthBar : public Behaviour {
 public:
  IH_COMPONENT(HealthBar)
  Ref<Slider> slider;
  void setMaxHealth(int health);
  void setHealth(int health);
  template <class D>
  static void describe(D& d) {
    d.field("slider", &HealthBar::slider);
    d.method("setMaxHealth", &HealthBar::setMaxHealth);
    d.method("setHealth", &HealthBar::setHealth);
  }
};

class GameController : public Behaviour {
 public:
  IH_COMPONENT(GameController)
  Ref<HealthBar> healthbar;
  Ref<SceneObject> healthDialog;
  int CurrentLevel = 0;
  int CurrentMode = 0;
  int CurrentLevelFree = 0;
  int maxHealth = 100;
  int currentHealth = 0;
  bool isDamage = false;
  // What the reported obstacle hit takes off the health shown on the HUD.
  int hurdleDamage = 25;

  static constexpr float kLowFuel = 8;
  static constexpr float kRefuel = 80;
  static constexpr float kCheckpointFuel = 10;
  static constexpr float kCheckpointTime = 20;

  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void onCollisionBegin(Collision& hit) override;

  Sequence Fuel();
  Sequence outoffuel();
  Sequence bonusCoins();
  void closeDialog();

  template <class D>
  static void describe(D& d) {
    d.field("healthbar", &GameController::healthbar);
    d.field("healthDialog", &GameController::healthDialog);
    d.field("maxHealth", &GameController::maxHealth);
    d.field("hurdleDamage", &GameController::hurdleDamage);
    d.method("closeDialog", &GameController::closeDialog);
  }

 private:
  // The out-of-fuel sequence runs once a level: when the tank first reads
  // 0.1 or less (the package clamps at 0, so an exact test would never hold).
  bool outOfFuelStarted_ = false;
};

// Fails the level as soon as anything collides with its object.
class levelFailedTrigger : public Behaviour {
 public:
  IH_COMPONENT(levelFailedTrigger)
  Ref<gameManager> manager;
  void onStart() override;
  void onCollisionBegin(Collision& hit) override;
};

}  // namespace ih
