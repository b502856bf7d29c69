// Behaviours the garage, store and showroom screens share around their own
// screen classes.
//   RewardedVideo  asks the ad controller for a rewarded video and passes its
//                  reward to the screen (`onReward`) while the screen is shown
//   SceneSwitch    a button handler that loads a named scene directly
//   ShownCaption   the shown vehicle's or item's name and "4 / 10" position
//   MenuKeys       the keyboard and gamepad on such a screen
//   VideoReadyLook a video button's label says whether a video is ready
#pragma once

#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/data/class_description.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class VarnelController;

class RewardedVideo : public Behaviour {
 public:
  IH_COMPONENT(RewardedVideo)
  Bindings onReward;

  void Watch();
  // The reward itself, for a screen with no class of its own that pays it.
  void PayCash();

  void onShow() override { listen(); }
  void onFrame() override { listen(); }
  void onHide() override;

  template <class D>
  static void describe(D& d) {
    d.field("onReward", &RewardedVideo::onReward);
    d.method("Watch", &RewardedVideo::Watch);
    d.method("PayCash", &RewardedVideo::PayCash);
  }

 private:
  // The controller may arrive after this screen's first step: each frame
  // checks that the live one is the one listened to.
  void listen();
  Ref<VarnelController> heard_;
  int listener_ = 0;
};

// Pressing a video button before a video has loaded shows nothing, so the
// button says beforehand whether one is ready: `readyText` at full colour,
// else `waitingText`, faded. The button stays pressable either way.
class VideoReadyLook : public Behaviour {
 public:
  IH_COMPONENT(VideoReadyLook)
  Ref<Label> label;
  std::string readyText = "FREE VIDEO";
  std::string waitingText = "NO VIDEO YET";
  float waitingAlpha = 0.6f;

  void onLateFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("label", &VideoReadyLook::label);
    d.field("readyText", &VideoReadyLook::readyText);
    d.field("waitingText", &VideoReadyLook::waitingText);
    d.field("waitingAlpha", &VideoReadyLook::waitingAlpha);
  }

 private:
  float fullAlpha_ = -1;  // the label's own alpha, read once
};

class SceneSwitch : public Behaviour {
 public:
  IH_COMPONENT(SceneSwitch)
  void LoadNow(const std::string& scene);

  template <class D>
  static void describe(D& d) {
    d.method("LoadNow", &SceneSwitch::LoadNow);
  }
};

class ShownCaption : public Behaviour {
 public:
  IH_COMPONENT(ShownCaption)
  Ref<SceneObject> screen;  // the object carrying the garage, store or showroom class
  std::vector<std::string> names;
  Ref<Label> nameText;
  Ref<Label> positionText;

  void onLateFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("screen", &ShownCaption::screen);
    d.field("names", &ShownCaption::names);
    d.field("nameText", &ShownCaption::nameText);
    d.field("positionText", &ShownCaption::positionText);
  }

 private:
  // The shown index and how many there are, or false without a screen class.
  bool shown(int& index, int& count) const;
};

// Left and Right press the `left` and `right` buttons (the screen's own
// arrows, so a key does exactly what a click does); a screen without them
// moves the highlight with Left and Right as well. Up, Down and Tab move a
// highlight through `buttons`, then `toggles`, skipping the ones that cannot
// be pressed; the highlighted one shows its "Selected" child. A highlighted
// button is what Enter presses (it becomes the canvas's default button); a
// highlighted toggle is flipped by Enter. When the highlighted one goes away
// the highlight returns to the first one that can be pressed, so a screen
// lists its main action first. While
// one of `modals` is up (a message, the loading screen) the keys are left to
// it. With `firstOnly` the highlight is always the first button that can be
// pressed and Up / Down leave it be: panels that stack over each other list
// the upper one first, so Enter presses what the player sees.
// With `stacked`, the widgets belong to panels (the children of the canvas's
// object) that may be up together: the keys act only on the panel drawn on
// top that has a widget ready, its first listed one is highlighted when it
// comes up, and the arrows and Tab step through its widgets in reading order
// (top row first, left to right).
class MenuKeys : public Behaviour {
 public:
  IH_COMPONENT(MenuKeys)
  Ref<Canvas> canvas;
  std::vector<Ref<Button>> buttons;
  std::vector<Ref<Toggle>> toggles;
  Ref<Button> left;
  Ref<Button> right;
  std::vector<Ref<SceneObject>> modals;
  bool firstOnly = false;
  bool stacked = false;

  void onStart() override;
  void onShow() override;
  void onLateFrame() override;
  // The highlighted button, or none (also while a toggle is highlighted).
  Button* highlighted() const;
  // The highlighted toggle, or none.
  Toggle* highlightedToggle() const;

  template <class D>
  static void describe(D& d) {
    d.field("canvas", &MenuKeys::canvas);
    d.field("buttons", &MenuKeys::buttons);
    d.field("toggles", &MenuKeys::toggles);
    d.field("left", &MenuKeys::left);
    d.field("right", &MenuKeys::right);
    d.field("modals", &MenuKeys::modals);
    d.field("firstOnly", &MenuKeys::firstOnly);
    d.field("stacked", &MenuKeys::stacked);
  }

 private:
  int count() const { return static_cast<int>(buttons.size() + toggles.size()); }
  // The widget at highlight position i: buttons first, then toggles.
  UiWidget* widget(int i) const;
  bool ready(int i) const;
  int firstReady() const;
  void move(int direction);
  // `stacked`: the panel widget i sits on, the top one with a widget ready,
  // and a step through that panel's widgets in reading order.
  const SceneObject* panelOf(int i) const;
  const SceneObject* topPanel() const;
  void moveInPanel(int direction, const SceneObject* panel);
  void stackedKeys(bool modalUp);
  void showHighlight();
  int at_ = -1;
  // Set once a frame has passed with this object shown: the Enter that showed
  // it (pressing a button on another panel) must not also flip a toggle here.
  bool armed_ = false;
};

}  // namespace ih
