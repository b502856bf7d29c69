// StoreManager: the item store. Steps through the store items (no wrapping),
// fills four bars with the shown item's figures, glides its camera over to
// the item, buys it with "Cash" after a yes/no confirmation, takes an owned
// item into use ("EquipedItem") and pays the rewarded video's cash.
//
// The purchase check compares the cash with the shown item's Price, while a
// confirmed purchase deducts ItemPrice: a scene gives every item one price
// and sets ItemPrice to it, so the two agree.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/core/behaviour.hpp"
#include "platform/render/components.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

// One store item's figures, each bar value on a 0 to 100 scale.
struct ModelCharacteristics {
  float EngineRPM = 0;
  float Speed = 0;
  float Stability = 0;
  float Brakes = 0;
  int Price = 0;
  Vec3 itemPos;  // where the item stands in the world
};

class StoreManager : public Behaviour {
 public:
  IH_COMPONENT(StoreManager)
  Ref<SceneObject> videoButton;
  Ref<SceneObject> buyButton, selectButton, selectedButton;
  Ref<SceneObject> NECMessage;
  Ref<SceneObject> ConfirmBuy;
  Ref<SceneObject> nextButton, previousButton;
  Ref<Camera> StoreCamera;
  Vec3 cameraOffset{0, 1, 0};
  std::vector<ModelCharacteristics> ModelSpecs;
  int arrayIndex = 0;
  int ItemPrice = 0;
  int Items = 0;
  Ref<Label> PriceText;
  Ref<Label> totalCashText;
  std::vector<Ref<Image>> specsSlider;  // EngineRPM, Speed, Stability, Brakes
  Ref<AudioSource> BtnClickSound;
  Ref<SceneObject> Play;

  static constexpr float kCameraDistance = 15;
  static constexpr float kCameraSpeed = 5;

  void onShow() override;
  void onFrame() override;

  void Next();
  void Previous();
  void Buy();
  void Yes();
  void No();
  void OKButton();
  void Select();
  void adReward();
  void BtnSoundControl();

  template <class D>
  static void describe(D& d) {
    d.field("videoButton", &StoreManager::videoButton);
    d.field("buyButton", &StoreManager::buyButton);
    d.field("selectButton", &StoreManager::selectButton);
    d.field("selectedButton", &StoreManager::selectedButton);
    d.field("NECMessage", &StoreManager::NECMessage);
    d.field("ConfirmBuy", &StoreManager::ConfirmBuy);
    d.field("nextButton", &StoreManager::nextButton);
    d.field("previousButton", &StoreManager::previousButton);
    d.field("StoreCamera", &StoreManager::StoreCamera);
    d.field("cameraOffset", &StoreManager::cameraOffset);
    d.custom("ModelSpecs", &StoreManager::readModelSpecs, false,
             "array of {EngineRPM, Speed, Stability, Brakes, Price, itemPos}");
    d.field("arrayIndex", &StoreManager::arrayIndex);
    d.field("ItemPrice", &StoreManager::ItemPrice);
    d.field("Items", &StoreManager::Items);
    d.field("PriceText", &StoreManager::PriceText);
    d.field("totalCashText", &StoreManager::totalCashText);
    d.field("specsSlider", &StoreManager::specsSlider);
    d.field("BtnClickSound", &StoreManager::BtnClickSound);
    d.field("Play", &StoreManager::Play);
    d.method("Next", &StoreManager::Next);
    d.method("Previous", &StoreManager::Previous);
    d.method("Buy", &StoreManager::Buy);
    d.method("Yes", &StoreManager::Yes);
    d.method("No", &StoreManager::No);
    d.method("OKButton", &StoreManager::OKButton);
    d.method("Select", &StoreManager::Select);
    d.method("adReward", &StoreManager::adReward);
    d.method("BtnSoundControl", &StoreManager::BtnSoundControl);
  }

  static bool readModelSpecs(StoreManager& s, const nlohmann::json& j, ReferenceResolver&, std::string& err);

 private:
  void itemViewStep(int i);
  void arrowStep();
  void showCash();
  // The shown item's record, or none when arrayIndex is outside ModelSpecs.
  const ModelCharacteristics* shownItem() const;
};

}  // namespace ih
