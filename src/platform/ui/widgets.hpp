// Widgets that take presses: buttons, toggles, sliders and hold areas.
//
// Contract:
// - A press lands on the topmost graphic under the pointer that takes the
//   pointer (see graphic.hpp); it goes to the nearest object at or above it
//   that carries an enabled pressable (Button, Toggle, Slider,
//   PointerEvents). Every pressable on that object hears it. A press that
//   lands on a graphic with no pressable above it is swallowed.
// - A click is a press and a release over the same object. Buttons and
//   toggles that are not interactable hear presses but do nothing, and draw
//   greyed out.
// - Scene-file bindings (onClick, onValueChanged, ...) run first, in order,
//   then the code listeners, in the order added.
// - A widget whose object goes inactive during a press is released without a
//   click; a PointerEvents still hears its pointer-up, so a held control
//   never sticks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/math.hpp"
#include "platform/core/ref.hpp"
#include "platform/data/class_description.hpp"
#include "platform/ui/graphic.hpp"

namespace ih {

// Something that hears presses routed by the UiSystem.
class UiPressable : public Behaviour {
 public:
  // Whether a pointer is down on this widget.
  bool pressed() const { return pressed_; }
  // Whether the pointer is over this widget (desktop hover).
  bool hovered() const { return hovered_; }

  // Steps driven by the UiSystem (and its injection calls). `x`, `y` are
  // screen pixels, origin bottom-left.
  virtual void pointerDown(float x, float y);
  virtual void pointerDrag(float /*x*/, float /*y*/) {}
  virtual void pointerUp();
  virtual void clicked() {}

 private:
  friend class UiSystem;
  bool pressed_ = false;
  bool hovered_ = false;
};

// Press looks shared by buttons, toggles and sliders.
class UiWidget : public UiPressable {
 public:
  bool interactable = true;
  // Tints multiplied into the target graphic's colour.
  Color normalColor = Color::white();
  Color hoverColor{0.95f, 0.97f, 1.0f, 1};
  Color pressedColor{0.78f, 0.8f, 0.84f, 1};
  Color disabledColor{0.72f, 0.72f, 0.72f, 0.6f};
  // Scale of the whole widget while pressed.
  float pressScale = 0.94f;
  // The graphic that shows the press; when unset, the first graphic on the
  // widget's own object.
  Ref<UiGraphic> targetGraphic;

  Color currentTint() const;

  template <class D>
  static void describe(D& d) {
    d.field("interactable", &UiWidget::interactable);
    d.field("normalColor", &UiWidget::normalColor);
    d.field("hoverColor", &UiWidget::hoverColor);
    d.field("pressedColor", &UiWidget::pressedColor);
    d.field("disabledColor", &UiWidget::disabledColor);
    d.field("pressScale", &UiWidget::pressScale);
    d.field("targetGraphic", &UiWidget::targetGraphic);
  }
};

class Button : public UiWidget {
 public:
  IH_COMPONENT(Button)
  Bindings onClick;
  // Off: a click leaves Enter with the screen's default button, for a button
  // whose click only picks what that default button then acts on.
  bool holdsEnter = true;

  void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
  // Runs the bindings and listeners if the button is interactable and enabled.
  // Bindable as "Press" so one widget can press another.
  void Press();
  void clicked() override { Press(); }

  template <class D>
  static void describe(D& d) {
    UiWidget::describe(d);
    d.field("onClick", &Button::onClick);
    d.field("holdsEnter", &Button::holdsEnter);
    d.method("Press", &Button::Press);
  }

 private:
  std::vector<std::function<void()>> listeners_;
};

class Toggle;

// Keeps at most one toggle of its group on (exactly one unless allowSwitchOff).
class ToggleGroup : public Component {
 public:
  IH_COMPONENT(ToggleGroup)
  bool allowSwitchOff = false;
  // Toggles whose group is this one, in hierarchy order.
  std::vector<Toggle*> members() const;

  template <class D>
  static void describe(D& d) {
    d.field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
  }
};

// An on/off switch. With onGraphic / offGraphic set it shows the one for its
// state (enabling one, disabling the other); with neither it draws a switch.
class Toggle : public UiWidget {
 public:
  IH_COMPONENT(Toggle)
  Bindings onValueChanged;
  Ref<UiGraphic> onGraphic;
  Ref<UiGraphic> offGraphic;
  Ref<ToggleGroup> group;
  // Colours of the built-in switch.
  Color onColor{0.2f, 0.78f, 0.45f, 1};
  Color offColor{0.62f, 0.66f, 0.72f, 1};

  bool isOn() const { return isOn_; }
  // Changes the state; on a change runs bindings and listeners and keeps the
  // group consistent.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on);
  void addListener(std::function<void(bool)> fn) { listeners_.push_back(std::move(fn)); }
  // A click flips the state (a group without switch-off keeps an on member on).
  void clicked() override;
  // 0 when off, 1 when on, easing between for the built-in switch's knob.
  float knobPosition() const { return knob_; }
  void advanceKnob(float seconds);
  // Enables onGraphic and disables offGraphic when on, the other way when off.
  void applyLooks();

  void TurnOn() { setIsOn(true); }
  void TurnOff() { setIsOn(false); }
  void Flip() { setIsOn(!isOn_); }

  template <class D>
  static void describe(D& d) {
    UiWidget::describe(d);
    d.field("onValueChanged", &Toggle::onValueChanged);
    d.field("onGraphic", &Toggle::onGraphic);
    d.field("offGraphic", &Toggle::offGraphic);
    d.field("group", &Toggle::group);
    d.field("onColor", &Toggle::onColor);
    d.field("offColor", &Toggle::offColor);
    d.custom("isOn", [](Toggle& t, const nlohmann::json& j, ReferenceResolver&, std::string& err) {
      bool on = false;
      if (!detail::fromJson(j, on)) {
        err = "isOn must be true or false";
        return false;
      }
      t.setIsOnWithoutNotify(on);
      t.knob_ = on ? 1.0f : 0.0f;
      return true;
    }, false, "bool");
    d.method("TurnOn", &Toggle::TurnOn);
    d.method("TurnOff", &Toggle::TurnOff);
    d.method("Flip", &Toggle::Flip);
  }

 private:
  void notify();
  bool isOn_ = false;
  float knob_ = 0;
  std::vector<std::function<void(bool)>> listeners_;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue, set by dragging along the widget.
class Slider : public UiWidget {
 public:
  IH_COMPONENT(Slider)
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Bindings onValueChanged;
  Color trackColor{0.82f, 0.85f, 0.9f, 1};
  Color fillColor{0.16f, 0.55f, 0.98f, 1};
  Color handleColor = Color::white();

  // The value kept within the range (and whole when asked).
  float value() const;
  void setValue(float v);
  void setValueWithoutNotify(float v) { value_ = v; }
  // Where the value sits in the range, 0..1.
  float normalizedValue() const;
  void setNormalizedValue(float t) { setValue(lerp(minValue, maxValue, clamp01(t))); }
  void addListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

  void pointerDown(float x, float y) override;
  void pointerDrag(float x, float y) override;

  template <class D>
  static void describe(D& d) {
    UiWidget::describe(d);
    d.field("minValue", &Slider::minValue);
    d.field("maxValue", &Slider::maxValue);
    d.field("wholeNumbers", &Slider::wholeNumbers);
    d.field("direction", &Slider::direction,
            {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    d.field("onValueChanged", &Slider::onValueChanged);
    d.field("trackColor", &Slider::trackColor);
    d.field("fillColor", &Slider::fillColor);
    d.field("handleColor", &Slider::handleColor);
    d.custom("value", [](Slider& s, const nlohmann::json& j, ReferenceResolver&, std::string& err) {
      if (!detail::fromJson(j, s.value_)) {
        err = "value must be a number";
        return false;
      }
      return true;
    }, false, "float");
  }

 private:
  void valueFromPointer(float x, float y);
  float value_ = 0;
  std::vector<std::function<void(float)>> listeners_;
};

// Pointer down and up on any widget, for hold-to-act controls (a throttle
// pedal): down when a press lands on it, up when that press ends, wherever
// the pointer is then. With `slideOver`, a held press that slides onto a
// sibling that also has it lets go of this one and presses that one (a
// finger rocking between the left and right steer buttons).
class PointerEvents : public UiPressable {
 public:
  IH_COMPONENT(PointerEvents)
  Bindings onPointerDown;
  Bindings onPointerUp;
  bool slideOver = false;

  bool isHeld() const { return pressed(); }
  void addDownListener(std::function<void()> fn) { downListeners_.push_back(std::move(fn)); }
  void addUpListener(std::function<void()> fn) { upListeners_.push_back(std::move(fn)); }

  void pointerDown(float x, float y) override;
  void pointerUp() override;

  template <class D>
  static void describe(D& d) {
    d.field("onPointerDown", &PointerEvents::onPointerDown);
    d.field("onPointerUp", &PointerEvents::onPointerUp);
    d.field("slideOver", &PointerEvents::slideOver);
  }

 private:
  std::vector<std::function<void()>> downListeners_, upListeners_;
};

}  // namespace ih
