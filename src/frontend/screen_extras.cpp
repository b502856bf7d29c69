/*
 * Supports the garage, store and showroom screens by polling live state instead of waiting to be
 * told of changes. RewardedVideo keeps a listener on the current ad controller and forwards its
 * rewards to onReward, while the caption and video label are refreshed in the late step. MenuKeys
 * settles which widget at_ points to, applies the keys, then lets showHighlight pass the result to
 * the "Selected" marks and the canvas. Buttons and toggles share one index range, and readiness is
 * tested again on each use because a widget can be hidden or disabled at any time.
 */
#include "frontend/screen_extras.hpp"

#include <algorithm>
#include <cmath>

#include "frontend/car_selection.hpp"
#include "frontend/store_manager.hpp"
#include "frontend/vehicle_selection.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/ui_rect.hpp"
#include "services/varnel_controller.hpp"
#include "state/balances.hpp"

namespace ih {

// RewardedVideo ----------------------------------------------------------------

void RewardedVideo::Watch() {
  if (auto* ads = VarnelController::Instance.get()) ads->ShowRewardedAd();
}

// Pays directly, without running onReward, so a screen can bind this method to onReward itself.
void RewardedVideo::PayCash() { payVideoReward(); }

void RewardedVideo::listen() {
  VarnelController* live = VarnelController::Instance.get();
  // Nothing to do when the live controller is already listened to, or when there is none and none
  // was heard. A replaced controller fails this test and is registered with afresh.
  if (live == heard_.get() && (live == nullptr || listener_ != 0)) return;
  onHide();
  if (!live) return;
  heard_ = live;
  // The callback holds a Ref and looks it up when the reward comes, so it does nothing once this
  // behaviour is gone.
  Ref<RewardedVideo> self(this);
  listener_ = live->addRewardListener([self] {
    if (RewardedVideo* v = self.get()) invokeAll(v->onReward);
  });
}

void RewardedVideo::onHide() {
  // The id is only meaningful to the controller that issued it, so it is returned to heard_ and
  // not to the current Instance. listen() also uses this method to drop the old registration.
  if (VarnelController* c = heard_.get(); c && listener_ != 0) c->removeRewardListener(listener_);
  heard_.reset();
  listener_ = 0;
}

// VideoReadyLook ----------------------------------------------------------------

void VideoReadyLook::onLateFrame() {
  Label* l = label.get();
  if (!l) return;
  // Read before the first fade, since later frames overwrite the label's alpha. Fading from the
  // stored value keeps it steady: 0.8 with a waitingAlpha of 0.6 gives 0.48 every frame instead of
  // shrinking further.
  if (fullAlpha_ < 0) fullAlpha_ = l->color.a;
  VarnelController* ads = VarnelController::Instance.get();
  const bool ready = ads && ads->IsRewardVideoAvailable();
  const std::string& text = ready ? readyText : waitingText;
  if (l->text != text) l->text = text;
  l->color.a = ready ? fullAlpha_ : fullAlpha_ * waitingAlpha;
}

// SceneSwitch -------------------------------------------------------------------

void SceneSwitch::LoadNow(const std::string& scene) { runtime().loadScene(scene); }

// ShownCaption ------------------------------------------------------------------

bool ShownCaption::shown(int& index, int& count) const {
  if (!screen) return false;
  // The first class found wins, in the order garage, store, showroom.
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
  // An index with no entry in names blanks the name instead of leaving the previous one on show.
  bool known = index >= 0 && index < static_cast<int>(names.size());
  if (nameText) nameText->text = known ? names[static_cast<size_t>(index)] : std::string();
  if (positionText)
    positionText->text = index >= 0 && index < count ? std::to_string(index + 1) + " / " + std::to_string(count) : "";
}

// MenuKeys ------------------------------------------------------------------------

UiWidget* MenuKeys::widget(int i) const {
  // With 3 buttons and 2 toggles, index 4 is toggles[1]. Callers must expect null, both for an
  // index out of range and for an empty reference.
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
  // Tries each position once, wrapping at both ends: with n = 5 and at_ = 0, a step of -1 gives
  // (-1 + 5) % 5 = 4. If nothing is ready, at_ stays put, and an empty list never reaches the
  // division.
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
  if (stacked) {
    stackedKeys(modalUp);
    showHighlight();
    return;
  }
  if (firstOnly || !ready(at_)) at_ = firstReady();
  if (!modalUp && !firstOnly) {
    const Input& in = input();
    // Enter on a highlighted button is the UI's (the canvas's default
    // button); a toggle is not a button, so it is flipped here.
    if (Toggle* t = highlightedToggle(); t && armed_ && in.pressed(Key::Enter)) t->clicked();
    auto pressIfReady = [](const Ref<Button>& b) {
      if (b && b->enabled() && b->interactable && b->object().activeInHierarchy()) b->Press();
    };
    // A left or right button that is set but not ready swallows the key; the highlight moves only
    // when no such button is assigned.
    if (in.pressed(Key::Left)) left ? pressIfReady(left) : move(-1);
    if (in.pressed(Key::Right)) right ? pressIfReady(right) : move(1);
    if (in.pressed(Key::Down) || in.pressed(Key::Tab)) move(1);
    if (in.pressed(Key::Up)) move(-1);
    // The press above may have hidden or disabled the highlighted widget, so it is checked again
    // before being shown.
    if (!ready(at_)) at_ = firstReady();
  }
  showHighlight();
  armed_ = true;
}

const SceneObject* MenuKeys::panelOf(int i) const {
  const UiWidget* w = widget(i);
  if (!w) return nullptr;
  const SceneObject* top = canvas ? &canvas->object() : nullptr;
  // Climbs until the parent is the canvas's object; without a canvas it ends at the root.
  const SceneObject* o = &w->object();
  while (o->parent() && o->parent() != top) o = o->parent();
  return o;
}

// Later children of the canvas are drawn over earlier ones.
const SceneObject* MenuKeys::topPanel() const {
  const SceneObject* top = nullptr;
  int topIndex = -1;
  for (int i = 0; i < count(); ++i) {
    if (!ready(i)) continue;
    const SceneObject* panel = panelOf(i);
    const SceneObject* parent = panel->parent();
    int index = 0;
    if (parent)
      for (const auto& child : parent->children()) {
        if (child.get() == panel) break;
        ++index;
      }
    // The strict comparison keeps the first panel found when several widgets share it; the start
    // value of -1 lets a panel at index 0 count.
    if (index > topIndex) {
      topIndex = index;
      top = panel;
    }
  }
  return top;
}

void MenuKeys::moveInPanel(int direction, const SceneObject* panel) {
  struct Spot {
    int index;
    ScreenRect rect;
  };
  std::vector<Spot> spots;
  for (int i = 0; i < count(); ++i)
    if (ready(i) && panelOf(i) == panel) {
      const UiRect* r = widget(i)->object().get<UiRect>();
      spots.push_back({i, r ? r->screenRect() : ScreenRect{}});
    }
  // Also keeps the wrap below from dividing by zero.
  if (spots.empty()) return;
  // Reading order: rows from the top (screen y grows upwards), a widget in
  // the same row when its middle is level with the row's first; then left
  // to right.
  std::stable_sort(spots.begin(), spots.end(),
                   [](const Spot& a, const Spot& b) { return a.rect.centerY() > b.rect.centerY(); });
  std::vector<int> row(spots.size());
  // r is the spot that opened the current row. With heights of 40 and middles at 500, 490 and 400,
  // the second is 10 away, within 20, and joins row 0; the third is 100 away and opens row 2. Row
  // numbers may skip but still sort from top to bottom.
  for (size_t k = 0, r = 0; k < spots.size(); ++k) {
    const ScreenRect& first = spots[r].rect;
    if (std::fabs(spots[k].rect.centerY() - first.centerY()) > 0.5f * std::min(first.height, spots[k].rect.height))
      r = k;
    row[k] = static_cast<int>(r);
  }
  std::vector<size_t> order(spots.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  // Sorts indices, not spots, so that row[] still matches its spot.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (row[a] != row[b]) return row[a] < row[b];
    return spots[a].rect.centerX() < spots[b].rect.centerX();
  });
  int n = static_cast<int>(order.size()), at = -1;
  for (int k = 0; k < n; ++k)
    if (spots[order[static_cast<size_t>(k)]].index == at_) at = k;
  int next = at < 0 ? 0 : ((at + direction) % n + n) % n;
  at_ = spots[order[static_cast<size_t>(next)]].index;
}

void MenuKeys::stackedKeys(bool modalUp) {
  const SceneObject* top = topPanel();
  // A panel that has just come up starts on its main widget, and the key
  // that brought it up acts on nothing of it.
  bool fresh = false;
  // Covers both a highlighted widget that went away and another panel coming on top.
  if (!ready(at_) || panelOf(at_) != top) {
    at_ = -1;
    for (int i = 0; i < count() && at_ < 0; ++i)
      if (ready(i) && panelOf(i) == top) at_ = i;
    fresh = true;
  }
  // The highlight has already moved to the top panel by now; a modal only holds back the keys.
  if (modalUp || at_ < 0) return;
  const Input& in = input();
  if (Toggle* t = highlightedToggle(); t && !fresh && in.pressed(Key::Enter)) t->clicked();
  if (in.pressed(Key::Down) || in.pressed(Key::Tab) || in.pressed(Key::Right)) moveInPanel(1, top);
  if (in.pressed(Key::Up) || in.pressed(Key::Left)) moveInPanel(-1, top);
}

void MenuKeys::showHighlight() {
  const UiWidget* on = ready(at_) ? widget(at_) : nullptr;
  for (int i = 0; i < count(); ++i)
    if (const UiWidget* w = widget(i))
      if (SceneObject* mark = w->object().child("Selected"))
        if (mark->activeSelf() != (w == on)) mark->setActive(w == on);
  // Becomes null while a toggle is highlighted or nothing is ready, so Enter does not press a
  // button highlighted earlier.
  if (canvas) canvas->defaultButton = highlighted();
}

}  // namespace ih
