/*
 * Turns presses and clicks into state changes and handler calls. A press sets the flag that the
 * tint reads, a click runs a button's handlers or flips a toggle, and a slider follows the pointer
 * on press and drag. Toggles and sliders store their new state before notifying, so a handler that
 * reads the widget sees the new value.
 */
#include "platform/ui/widgets.hpp"

#include <cmath>

#include "platform/core/guarded.hpp"
#include "platform/core/runtime.hpp"
#include "platform/ui/ui_rect.hpp"

namespace ih {

namespace {
Color multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A listener may add listeners: the ones present now run, each on its own
// so that one that throws does not keep the others from hearing.
template <class... A>
void tell(const Component& widget, const char* step, std::vector<std::function<void(A...)>> listeners, A... args) {
  for (auto& fn : listeners) guarded(widget, step, [&] { fn(args...); });
}
}  // namespace

void UiPressable::pointerDown(float, float) { pressed_ = true; }
void UiPressable::pointerUp() { pressed_ = false; }

Color UiWidget::currentTint() const {
  if (!interactable) return disabledColor;
  if (pressed()) return pressedColor;
  if (hovered()) return multiply(normalColor, hoverColor);
  return normalColor;
}

// ---- Button

void Button::Press() {
  // Checked here as well as by routing, since a binding can call Press directly.
  if (!interactable || !enabled()) return;
  invokeAll(onClick);
  tell(*this, "onClick listener", listeners_);
}

// ---- Toggle and its group

std::vector<Toggle*> ToggleGroup::members() const {
  std::vector<Toggle*> out;
  object().runtime().forEachRoot([&](SceneObject& root) {
    std::vector<Toggle*> all;
    root.getAllInChildren<Toggle>(all, true);
    for (Toggle* t : all)
      if (t->group.get() == this) out.push_back(t);
  });
  return out;
}

void Toggle::setIsOnWithoutNotify(bool on) {
  isOn_ = on;
  applyLooks();
}

void Toggle::applyLooks() {
  if (UiGraphic* g = onGraphic.get(); g && g->enabled() != isOn_) g->setEnabled(isOn_);
  if (UiGraphic* g = offGraphic.get(); g && g->enabled() == isOn_) g->setEnabled(!isOn_);
}

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  ToggleGroup* g = group.get();
  if (!on && g && !g->allowSwitchOff) {
    // Turning the last member off would leave the group empty.
    bool anotherOn = false;
    for (Toggle* t : g->members())
      if (t != this && t->isOn()) anotherOn = true;
    if (!anotherOn) return;
  }
  // Set before the others go off, so their handlers already see this toggle on. Their off notices
  // come before this one's on notice.
  isOn_ = on;
  if (on && g)
    for (Toggle* t : g->members())
      if (t != this && t->isOn()) {
        t->isOn_ = false;
        t->applyLooks();
        t->notify();
      }
  applyLooks();
  notify();
}

void Toggle::notify() {
  invokeAll(onValueChanged);
  tell(*this, "onValueChanged listener", listeners_, isOn_);
}

void Toggle::clicked() {
  if (!interactable || !enabled()) return;
  setIsOn(!isOn_);
}

void Toggle::advanceKnob(float seconds) {
  // About a tenth of a second from one side to the other.
  float target = isOn_ ? 1.0f : 0.0f;
  float step = seconds * 8;
  // Snapping within one step stops the knob overshooting and jittering. At 0.02 s a frame the step
  // is 0.16: six frames reach 0.96, the seventh lands on 1.
  if (std::fabs(target - knob_) <= step) knob_ = target;
  else knob_ += target > knob_ ? step : -step;
}

// ---- Slider

float Slider::value() const {
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  float v = clamp(value_, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::setValue(float v) {
  // Compares values as read, after clamping and rounding. On a 0..1 slider already at 1,
  // setValue(5) stores 1 and notifies nobody.
  float before = value();
  value_ = v;
  float after = value();
  value_ = after;
  if (after == before) return;
  invokeAll(onValueChanged);
  tell(*this, "onValueChanged listener", listeners_, after);
}

float Slider::normalizedValue() const {
  // Avoids dividing by zero. A reversed range still works: from 10 to 0, a value of 7.5 gives -2.5
  // / -10 = 0.25.
  if (maxValue == minValue) return 0;
  return clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::pointerDown(float x, float y) {
  UiPressable::pointerDown(x, y);
  valueFromPointer(x, y);
}

void Slider::pointerDrag(float x, float y) { valueFromPointer(x, y); }

void Slider::valueFromPointer(float x, float y) {
  if (!interactable || !enabled()) return;
  UiRect* r = get<UiRect>();
  if (!r) return;
  const ScreenRect& rect = r->screenRect();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  float t = vertical ? (rect.height > 0 ? (y - rect.y) / rect.height : 0)
                     : (rect.width > 0 ? (x - rect.x) / rect.width : 0);
  // These directions count from the far edge: a quarter of the way from the left reads 0.75 for
  // RightToLeft. A drag past either end is clamped in setNormalizedValue.
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) t = 1 - t;
  setNormalizedValue(t);
}

// ---- PointerEvents

void PointerEvents::pointerDown(float x, float y) {
  // The base runs first so that isHeld() is already true in the handlers; pointerUp clears it
  // first likewise.
  UiPressable::pointerDown(x, y);
  invokeAll(onPointerDown);
  tell(*this, "onPointerDown listener", downListeners_);
}

void PointerEvents::pointerUp() {
  UiPressable::pointerUp();
  invokeAll(onPointerUp);
  tell(*this, "onPointerUp listener", upListeners_);
}

}  // namespace ih
