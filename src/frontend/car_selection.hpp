// Car_Selection: the garage. Steps through the vehicles of its container one
// at a time, shows for each whether it is owned or what it costs, buys the
// shown one with "Coins" and hands over to level selection.
//
// The vehicle at the saved "carIndex" becomes owned each time the screen
// starts, and every step writes "carIndex": whatever was on show when the
// player left is theirs on the next visit, without coins.
#pragma once

#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class Car_Selection : public Behaviour {
 public:
  IH_COMPONENT(Car_Selection)
  Ref<SceneObject> vehicleContainer;
  Ref<SceneObject> lockPannel;
  Ref<SceneObject> unlockPannel;
  Ref<SceneObject> notEnoughCoinsPanel;
  Ref<SceneObject> LoadingImage;  // the loading screen, carrying the scene loader
  Ref<AudioSource> VehicleSelectionSound;
  int unlockCar = 0;
  int totalCoins = 0;
  int index = 0;
  Ref<Label> carPriceText;
  Ref<Label> totalCoinsText;
  std::vector<std::string> carPrices{"1000", "1500", "2500", "3000", "4000",
                                     "4800", "6000", "8000", "10000", "15000"};

  static constexpr float kShownHeight = 1.5f;
  static constexpr double kHandOverSeconds = 2.0;

  void onStart() override;
  void onFrame() override;

  void Right();
  void Left();
  void buyCar();
  void EnoughCoins();
  void PlayGame();
  void BackToMain();

  void activateSelectedVehicle(int val);
  int vehicleCount() const { return vehicleContainer ? vehicleContainer->childCount() : 0; }

  template <class D>
  static void describe(D& d) {
    d.field("vehicleContainer", &Car_Selection::vehicleContainer);
    d.field("lockPannel", &Car_Selection::lockPannel);
    d.field("unlockPannel", &Car_Selection::unlockPannel);
    d.field("notEnoughCoinsPanel", &Car_Selection::notEnoughCoinsPanel);
    d.field("LoadingImage", &Car_Selection::LoadingImage);
    d.field("VehicleSelectionSound", &Car_Selection::VehicleSelectionSound);
    d.field("index", &Car_Selection::index);
    d.field("carPriceText", &Car_Selection::carPriceText);
    d.field("totalCoinsText", &Car_Selection::totalCoinsText);
    d.field("carPrices", &Car_Selection::carPrices);
    d.method("Right", &Car_Selection::Right);
    d.method("Left", &Car_Selection::Left);
    d.method("buyCar", &Car_Selection::buyCar);
    d.method("EnoughCoins", &Car_Selection::EnoughCoins);
    d.method("PlayGame", &Car_Selection::PlayGame);
    d.method("BackToMain", &Car_Selection::BackToMain);
  }

 private:
  void showStep();
  Sequence StartGame();
  // carPrices[i], or none when the list has no such entry.
  const std::string* priceEntry(int i) const;
};

}  // namespace ih
