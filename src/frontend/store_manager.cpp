/*
 * Runs the item store around arrayIndex: stepping changes it, the buttons and price are redrawn
 * for the new item, and every frame eases the bars and camera toward that item's record in
 * ModelSpecs. Ownership, cash and the item in use live in saved integers and are read back
 * whenever they are needed, so a change must be saved before the view is refreshed. A purchase
 * goes from Buy through the ConfirmBuy panel to Yes or No, and an owned item is then taken into
 * use with Select.
 */
#include "frontend/store_manager.hpp"

#include <algorithm>

#include "frontend/records.hpp"
#include "platform/core/runtime.hpp"
#include "platform/core/shown.hpp"
#include "state/balances.hpp"
#include "state/saved_keys.hpp"

namespace ih {

namespace {
// Only a saved value of exactly 1 counts as owned.
bool owned(int i) { return readInt(keys::buyItem(i)) == 1; }

// a + (b - a) * t with t held to 0..1.
float easeToward(float a, float b, float t) { return lerp(a, b, clamp01(t)); }
}  // namespace

// The resolver stays unnamed because these records hold plain figures and a position, no
// references to scene objects.
bool StoreManager::readModelSpecs(StoreManager& s, const nlohmann::json& j, ReferenceResolver&, std::string& err) {
  return readRecords<ModelCharacteristics>(j, s.ModelSpecs,
                                           {{"EngineRPM", &ModelCharacteristics::EngineRPM},
                                            {"Speed", &ModelCharacteristics::Speed},
                                            {"Stability", &ModelCharacteristics::Stability},
                                            {"Brakes", &ModelCharacteristics::Brakes},
                                            {"Price", &ModelCharacteristics::Price},
                                            {"itemPos", &ModelCharacteristics::itemPos}},
                                           err);
}

const ModelCharacteristics* StoreManager::shownItem() const {
  if (arrayIndex < 0 || arrayIndex >= static_cast<int>(ModelSpecs.size())) return nullptr;
  return &ModelSpecs[static_cast<size_t>(arrayIndex)];
}

void StoreManager::showCash() {
  if (totalCashText) totalCashText->text = std::to_string(readInt(keys::Cash));
}

// Opening (every time the store is shown) -------------------------------------

void StoreManager::onShow() {
  frameClock().timeScale = 1.0;
  hide(selectedButton);
  showCash();
  // Item 0 is always owned. This must come before the ownership check below, so that a new save
  // showing item 0 gets its select button.
  writeInt(keys::buyItem(0), 1);
  hide(Play);
  // Items is set separately from ModelSpecs, so both limits apply: with Items 5 and three records,
  // index 3 passes here but shownItem() returns null and the price text is left alone.
  if (arrayIndex >= 0 && arrayIndex < Items)
    if (const ModelCharacteristics* item = shownItem(); item && PriceText) PriceText->text = std::to_string(item->Price);
  if (owned(arrayIndex)) {
    hide(buyButton);
    show(selectButton);
  }
  arrowStep();
}

// Once per frame: bars and camera ease toward the shown item --------------------

void StoreManager::onFrame() {
  const ModelCharacteristics* item = shownItem();
  if (!item) return;
  float dt = frameClock().frameDuration;
  const float values[4] = {item->EngineRPM, item->Speed, item->Stability, item->Brakes};
  // Figures are divided by 100 to give a fill share. A bar at 0.2 with a figure of 80 and a 0.02 s
  // frame moves to 0.2 + 0.6 * 0.02 = 0.212.
  for (size_t k = 0; k < 4 && k < specsSlider.size(); ++k)
    if (Image* bar = specsSlider[k].get()) bar->setFillAmount(easeToward(bar->fillAmount(), values[k] / 100, dt));
  if (StoreCamera) {
    Transform& cam = StoreCamera->transform();
    // The camera keeps its rotation and only moves: the target lies 15 units back along its own
    // view direction, shifted by cameraOffset.
    Vec3 target = item->itemPos - cam.forward() * kCameraDistance + cameraOffset;
    // A 0.02 s frame closes 5 * 0.02 = 0.1 of the gap. The clamp makes frames of 0.2 s or more
    // land on the target instead of overshooting it.
    cam.setPosition(lerp(cam.position(), target, clamp01(kCameraSpeed * dt)));
  }
}

// Stepping --------------------------------------------------------------------

void StoreManager::itemViewStep(int i) {
  bool isOwned = owned(i);
  if (PriceText && i >= 0 && i < static_cast<int>(ModelSpecs.size()))
    PriceText->text = std::to_string(ModelSpecs[static_cast<size_t>(i)].Price);
  if (isOwned) {
    hide(buyButton);
    show(selectButton);
    // The item in use keeps its "selected" look and the play button.
    if (readInt(keys::EquipedItem) != i) {
      hide(selectedButton);
      hide(Play);
    }
  } else {
    show(buyButton);
    hide(selectButton);
    hide(selectedButton);
    hide(Play);
  }
}

void StoreManager::arrowStep() {
  // With Items 5 the next button disappears at index 4, the last one.
  show(nextButton, arrayIndex + 1 != Items);
  show(previousButton, arrayIndex != 0);
}

void StoreManager::Next() {
  BtnSoundControl();
  if (arrayIndex < Items - 1) {
    arrayIndex += 1;
    itemViewStep(arrayIndex);
  }
  arrowStep();
}

void StoreManager::Previous() {
  BtnSoundControl();
  if (arrayIndex > 0) {
    arrayIndex -= 1;
    itemViewStep(arrayIndex);
  }
  arrowStep();
}

// Buying ----------------------------------------------------------------------

void StoreManager::Buy() {
  BtnSoundControl();
  const ModelCharacteristics* item = shownItem();
  // Cash equal to the price is enough. A missing record ends in NECMessage too, and nothing is
  // deducted until Yes.
  if (item && readInt(keys::Cash) >= item->Price)
    show(ConfirmBuy);
  else
    show(NECMessage);
}

void StoreManager::Yes() {
  BtnSoundControl();
  if (const ModelCharacteristics* item = shownItem(); item && PriceText) PriceText->text = std::to_string(item->Price);
  writeInt(keys::buyItem(arrayIndex), 1);
  // Widened before the minus sign, so the negation cannot overflow an int.
  addToBalance(keys::Cash, -static_cast<long long>(ItemPrice));
  showCash();
  hide(buyButton);
  show(selectButton);
  hide(selectedButton);
  hide(ConfirmBuy);
}

void StoreManager::No() {
  BtnSoundControl();
  hide(ConfirmBuy);
}

void StoreManager::OKButton() {
  BtnSoundControl();
  hide(NECMessage);
}

// Taking an item into use -------------------------------------------------------

void StoreManager::Select() {
  BtnSoundControl();
  if (owned(arrayIndex)) {
    // itemViewStep compares this saved index with the item stepped to.
    writeInt(keys::EquipedItem, arrayIndex);
    show(Play);
  }
  hide(buyButton);
  hide(selectButton);
  show(selectedButton);
}

// The rewarded video's reward: each call pays again.
void StoreManager::adReward() {
  payVideoReward();
  showCash();
  hide(videoButton);
}

// The store's clicks do not consult the sound setting.
void StoreManager::BtnSoundControl() {
  if (BtnClickSound) BtnClickSound->play();
}

}  // namespace ih
