/*
 * Keeps the garage's state in saved keys and redraws from them. Right and Left move index, save it
 * and call showStep, which reads the ownership flag, picks the panel and price, and activates the
 * one matching vehicle. buyCar re-reads the saved index and compares the price with totalCoins,
 * which onFrame refreshes from the saved balance. PlayGame leaves through a coroutine that shows
 * the loading screen first.
 */
#include "frontend/car_selection.hpp"

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/shown.hpp"
#include "platform/loader/scene_loader.hpp"
#include "state/balances.hpp"
#include "state/saved_keys.hpp"

namespace ih {

// When the screen starts -------------------------------------------------------

void Car_Selection::onStart() {
  float music = readFloat(keys::MusicValue);
  if (VehicleSelectionSound) {
    // Only the exact values 1 and 0 act; for any other saved value the source stays as it is.
    if (music == 1.0f)
      VehicleSelectionSound->play();
    else if (music == 0.0f)
      VehicleSelectionSound->stop();
  }
  index = readInt(keys::CarIndex);
  debugLog(joinNumber("Car index ", index));
  // Must come before showStep, which reads this key to choose between the lock and unlock panels.
  writeInt(keys::unlockCar(index), 1);
  showStep();
}

void Car_Selection::onFrame() {
  totalCoins = readInt(keys::Coins);
  if (totalCoinsText) totalCoinsText->text = std::to_string(totalCoins);
}

// Showing a vehicle --------------------------------------------------------------

void Car_Selection::showStep() {
  unlockCar = readInt(keys::unlockCar(index));
  if (unlockCar != 0) {
    show(unlockPannel);
    hide(lockPannel);
  } else {
    show(lockPannel);
    hide(unlockPannel);
    // A saved index past the price list (written by some other means) shows
    // no price rather than reading past the list's end.
    const std::string* price = priceEntry(index);
    if (carPriceText) carPriceText->text = price ? *price : std::string();
  }
  activateSelectedVehicle(index);
}

// Deactivates every child but val. The chosen one keeps its x and z and is lifted to kShownHeight
// before it becomes active. A val that matches no child hides them all and leaves CarSelected
// unchanged.
void Car_Selection::activateSelectedVehicle(int val) {
  if (!vehicleContainer) return;
  for (int i = 0; i < vehicleContainer->childCount(); ++i) {
    SceneObject* vehicle = vehicleContainer->child(i);
    if (i != val) {
      vehicle->setActive(false);
      continue;
    }
    Transform& t = vehicle->transform();
    Vec3 p = t.position();
    t.setPosition({p.x, kShownHeight, p.z});
    vehicle->setActive(true);
    writeInt(keys::CarSelected, val);
    debugLog(joinNumber(" car ", val));
  }
}

const std::string* Car_Selection::priceEntry(int i) const {
  // The negative test comes first because a negative index cast to size_t would become huge. The
  // returned pointer goes into carPrices, so it holds only while the list is not changed.
  if (i < 0 || i >= static_cast<int>(carPrices.size())) return nullptr;
  return &carPrices[static_cast<size_t>(i)];
}

// Stepping -----------------------------------------------------------------------

void Car_Selection::Right() {
  // Wraps past the last vehicle: with 10 of them, 9 goes to 0. With no container the count is 0,
  // so the index becomes 0.
  index = index >= vehicleCount() - 1 ? 0 : index + 1;
  writeInt(keys::CarIndex, index);
  showStep();
}

void Car_Selection::Left() {
  // Wraps the other way: with 10 vehicles, 0 goes to 9.
  index = index <= 0 ? vehicleCount() - 1 : index - 1;
  writeInt(keys::CarIndex, index);
  showStep();
}

// Buying -------------------------------------------------------------------------

void Car_Selection::buyCar() {
  index = readInt(keys::CarIndex);
  const std::string* entry = priceEntry(index);
  int price = 0;
  // A missing entry or unreadable price stops the purchase before any coins or keys change. The
  // short-circuit keeps *entry from being read when there is no entry.
  if (!entry || !wholeNumber(*entry, price)) {
    errorLog(entry ? "carPrices[" + std::to_string(index) + "] is not a whole number: \"" + *entry + "\""
                   : joinNumber("carPrices has no entry for vehicle ", index));
    return;
  }
  // A balance equal to the price is enough: 1500 coins buy a vehicle costing 1500.
  if (totalCoins < price) {
    show(notEnoughCoinsPanel);
    return;
  }
  writeInt(keys::unlockCar(index), 1);
  // Widened before negating, so the change is computed in long long: a price of 1500 is added as
  // -1500.
  addToBalance(keys::Coins, -static_cast<long long>(price));
  show(unlockPannel);
  hide(lockPannel);
}

void Car_Selection::EnoughCoins() { hide(notEnoughCoinsPanel); }

// Leaving ------------------------------------------------------------------------

void Car_Selection::PlayGame() { start(StartGame()); }

Sequence Car_Selection::StartGame() {
  show(LoadingImage);
  co_await wait(kHandOverSeconds);
  // The loader sits on the loading image itself, so without that image or its SceneLoader no scene
  // is requested.
  if (auto* loader = LoadingImage ? LoadingImage->get<SceneLoader>() : nullptr) loader->load("LevelSelection");
}

void Car_Selection::BackToMain() { runtime().loadScene("MainMenu"); }

}  // namespace ih
