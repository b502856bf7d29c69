#include "frontend/screen_extras.hpp"

#include "frontend/car_selection.hpp"
#include "frontend/store_manager.hpp"
#include "frontend/vehicle_selection.hpp"
#include "platform/core/runtime.hpp"
#include "services/varnel_controller.hpp"
#include "state/balances.hpp"

namespace ih {

// RewardedVideo ----------------------------------------------------------------

void RewardedVideo::Watch() {
  if (auto* ads = VarnelController::Instance.get()) ads->ShowRewardedAd();
}

void RewardedVideo::PayCash() { payVideoReward(); }

void RewardedVideo::listen() {
  VarnelController* live = VarnelController::Instance.get();
  if (live == heard_.get() && (live == nullptr || listener_ != 0)) return;
  onHide();
  if (!live) return;
  heard_ = live;
  Ref<RewardedVideo> self(this);
  listener_ = live->addRewardListener([self] {
    if (RewardedVideo* v = self.get()) invokeAll(v->onReward);
  });
}

void RewardedVideo::onHide() {
  if (VarnelController* c = heard_.get(); c && listener_ != 0) c->removeRewardListener(listener_);
  heard_.reset();
  listener_ = 0;
}

// SceneSwitch -------------------------------------------------------------------

void SceneSwitch::LoadNow(const std::string& scene) { runtime().loadScene(scene); }

// ShownCaption ------------------------------------------------------------------

bool ShownCaption::shown(int& index, int& count) const {
  if (!screen) return false;
  if (auto* garage = screen->get<Car_Selection>()) {
    index = garage->index;
    count = garage->vehicleCount();
  } else if (auto* store = screen->get<StoreManager>()) {
    index = store->arrayIndex;
    count = store->Items;
  } else if (auto* showroom = screen->get<VehicleSelection>()) {
    index = showroom->index;
    count = showroom->vehicleContainer ? showroom->vehicleContainer->childCount() : 0;
  } else {
    return false;
  }
  return true;
}

void ShownCaption::onLateFrame() {
  int index = 0, count = 0;
  if (!shown(index, count)) return;
  bool known = index >= 0 && index < static_cast<int>(names.size());
  if (nameText) nameText->text = known ? names[static_cast<size_t>(index)] : std::string();
  if (positionText)
    positionText->text = index >= 0 && index < count ? std::to_string(index + 1) + " / " + std::to_string(count) : "";
}

// MenuKeys ------------------------------------------------------------------------

bool MenuKeys::ready(int i) const {
  if (i < 0 || i >= static_cast<int>(buttons.size())) return false;
  const Button* b = buttons[static_cast<size_t>(i)].get();
  return b && b->enabled() && b->interactable && b->object().activeInHierarchy();
}

int MenuKeys::firstReady() const {
  for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
    if (ready(i)) return i;
  return -1;
}

Button* MenuKeys::highlighted() const { return ready(at_) ? buttons[static_cast<size_t>(at_)].get() : nullptr; }

void MenuKeys::move(int direction) {
  int n = static_cast<int>(buttons.size());
  for (int step = 1; step <= n; ++step) {
    int i = ((at_ + direction * step) % n + n) % n;
    if (ready(i)) {
      at_ = i;
      return;
    }
  }
}

void MenuKeys::onStart() {
  at_ = firstReady();
  showHighlight();
}

void MenuKeys::onLateFrame() {
  bool modalUp = false;
  for (const Ref<SceneObject>& m : modals)
    if (m && m->activeInHierarchy()) modalUp = true;
  if (firstOnly || !ready(at_)) at_ = firstReady();
  if (!modalUp && !firstOnly) {
    const Input& in = input();
    auto pressIfReady = [](const Ref<Button>& b) {
      if (b && b->enabled() && b->interactable && b->object().activeInHierarchy()) b->Press();
    };
    if (in.pressed(Key::Left)) pressIfReady(left);
    if (in.pressed(Key::Right)) pressIfReady(right);
    if (in.pressed(Key::Down) || in.pressed(Key::Tab)) move(1);
    if (in.pressed(Key::Up)) move(-1);
    if (!ready(at_)) at_ = firstReady();
  }
  showHighlight();
}

void MenuKeys::showHighlight() {
  Button* on = highlighted();
  for (const Ref<Button>& b : buttons)
    if (b)
      if (SceneObject* mark = b->object().child("Selected"))
        if (mark->activeSelf() != (b.get() == on)) mark->setActive(b.get() == on);
  if (canvas) canvas->defaultButton = on;
}

}  // namespace ih
