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

UiWidget* MenuKeys::widget(int i) const {
  if (i < 0 || i >= count()) return nullptr;
  size_t n = buttons.size();
  if (static_cast<size_t>(i) < n) return buttons[static_cast<size_t>(i)].get();
  return toggles[static_cast<size_t>(i) - n].get();
}

bool MenuKeys::ready(int i) const {
  const UiWidget* w = widget(i);
  return w && w->enabled() && w->interactable && w->object().activeInHierarchy();
}

int MenuKeys::firstReady() const {
  for (int i = 0; i < count(); ++i)
    if (ready(i)) return i;
  return -1;
}

Button* MenuKeys::highlighted() const { return ready(at_) ? dynamic_cast<Button*>(widget(at_)) : nullptr; }

Toggle* MenuKeys::highlightedToggle() const { return ready(at_) ? dynamic_cast<Toggle*>(widget(at_)) : nullptr; }

void MenuKeys::move(int direction) {
  int n = count();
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

void MenuKeys::onShow() {
  armed_ = false;
  showHighlight();
}

void MenuKeys::onLateFrame() {
  // A button that hid this panel this frame must not move the highlight: it
  // is where the player comes back to.
  if (!object().activeInHierarchy()) return;
  bool modalUp = false;
  for (const Ref<SceneObject>& m : modals)
    if (m && m->activeInHierarchy()) modalUp = true;
  if (firstOnly || !ready(at_)) at_ = firstReady();
  if (!modalUp && !firstOnly) {
    const Input& in = input();
    // Enter on a highlighted button is the UI's (the canvas's default
    // button); a toggle is not a button, so it is flipped here.
    if (Toggle* t = highlightedToggle(); t && armed_ && in.pressed(Key::Enter)) t->clicked();
    auto pressIfReady = [](const Ref<Button>& b) {
      if (b && b->enabled() && b->interactable && b->object().activeInHierarchy()) b->Press();
    };
    if (in.pressed(Key::Left)) left ? pressIfReady(left) : move(-1);
    if (in.pressed(Key::Right)) right ? pressIfReady(right) : move(1);
    if (in.pressed(Key::Down) || in.pressed(Key::Tab)) move(1);
    if (in.pressed(Key::Up)) move(-1);
    if (!ready(at_)) at_ = firstReady();
  }
  showHighlight();
  armed_ = true;
}

void MenuKeys::showHighlight() {
  const UiWidget* on = ready(at_) ? widget(at_) : nullptr;
  for (int i = 0; i < count(); ++i)
    if (const UiWidget* w = widget(i))
      if (SceneObject* mark = w->object().child("Selected"))
        if (mark->activeSelf() != (w == on)) mark->setActive(w == on);
  if (canvas) canvas->defaultButton = highlighted();
}

}  // namespace ih
