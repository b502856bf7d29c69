// Buttons, toggles and sliders: their bindings and listeners, groups,
// looks, and the injection calls automation scripts use.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace ih::testing {
namespace {

// Drives buttons, toggles, sliders and pointer widgets in a headless runtime and checks which
// bound methods and listeners run, in what order and with what values. Each test calls build
// first, because rec and root are null until the scene has loaded, then attaches bindings and
// listeners. Input comes either from tap and the pointer helpers, which need frames to pass, or
// from the UiSystem calls, which act at once. Bindings leave their trace in rec->calls and
// listeners mostly in locals, so the tests on running order let a listener write to rec->calls
// too.
class Widgets : public UiTest {
 protected:
  Recorder* rec = nullptr;
  SceneObject* root = nullptr;
  // Runs fn last, inside the load, so root and rec are already set when a test adds its widgets.
  // Tests keep raw pointers to those widgets for use after the load.
  void build(const std::function<void(SceneObject&)>& fn) {
    loadNow("S", [&](Runtime&) {
      root = &canvas();
      rec = &rt.create("Menu").add<Recorder>();
      fn(*root);
    });
  }
};

TEST_F(Widgets, AButtonRunsItsBindingsInOrderThenItsListeners) {
  Button* b = nullptr;
  build([&](SceneObject& c) { b = &button(c, "Play", 500, 500, 200, 100, nullptr); });
  // A method gets just the argument it takes: Pick reads intArg 2, Say reads stringArg "go", and
  // Hit reads neither.
  b->onClick = {bind(*rec, "Hit"), bind(*rec, "Pick", 2), bind(*rec, "Say", 0, "go")};
  b->addListener([&] { rec->calls.push_back("listener"); });
  tap(500, 500);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Hit", "Pick 2", "Say go", "listener"}));

  // A binding whose target is gone is skipped; the rest still run.
  Recorder& other = rt.create("Other").add<Recorder>();
  // Assigning onClick replaces the three earlier bindings but leaves the listener added above,
  // which is why "listener" is expected again.
  b->onClick = {bind(other, "Hit"), bind(*rec, "Hit")};
  rt.destroy(other.object());
  frames(1);
  rec->calls.clear();
  EXPECT_TRUE(ui.click(b->object()));
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Hit", "listener"}));
}

TEST_F(Widgets, AToggleFlipsOnClickAndReportsItsNewState) {
  Toggle* t = nullptr;
  build([&](SceneObject& c) { t = &box(c, "Sound", 500, 500, 160, 80).add<Toggle>(); });
  // Hit takes no argument, so this binding only counts changes, while the listener below records
  // the new state.
  t->onValueChanged.push_back(bind(*rec, "Hit"));
  std::vector<bool> seen;
  t->addListener([&](bool on) { seen.push_back(on); });

  tap(500, 500);
  EXPECT_TRUE(t->isOn());
  tap(500, 500);
  EXPECT_FALSE(t->isOn());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(rec->calls.size(), 2u);

  // Setting the same state again is no change; without notify is silent.
  t->setIsOn(false);
  // Besides checking silence, this leaves the toggle on, so that setToggle(false) below is a real
  // change and adds the third entry.
  t->setIsOnWithoutNotify(true);
  EXPECT_TRUE(t->isOn());
  EXPECT_EQ(seen.size(), 2u);

  // A script sets it as the player would, and is refused when it cannot be.
  EXPECT_TRUE(ui.setToggle(t->object(), false));
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
  // The toggle is off here, so a script call or a tap that got through would turn it on and show
  // up in the last check.
  t->interactable = false;
  EXPECT_FALSE(ui.setToggle(t->object(), true));
  tap(500, 500);
  EXPECT_FALSE(t->isOn());
}

TEST_F(Widgets, AToggleShowsTheGraphicOfItsState) {
  Toggle* t = nullptr;
  Image *onLook = nullptr, *offLook = nullptr;
  build([&](SceneObject& c) {
    SceneObject& o = box(c, "Music", 500, 500, 100, 100);
    t = &o.add<Toggle>();
    // Both looks are children centred in the 100 by 100 toggle, covering 470 to 530 on the canvas,
    // so a tap at (500, 500) lands on them as well as on the toggle's own picture.
    onLook = box(o, "Check", 50, 50, 60, 60).get<Image>();
    offLook = box(o, "Cross", 50, 50, 60, 60).get<Image>();
    t->onGraphic = onLook;
    t->offGraphic = offLook;
  });
  frames(1);  // looks follow the state set before the references were in
  EXPECT_FALSE(onLook->enabled());
  EXPECT_TRUE(offLook->enabled());
  tap(500, 500);
  EXPECT_TRUE(onLook->enabled());
  EXPECT_FALSE(offLook->enabled());
  // The disabled look takes no press, but the press still reaches the toggle
  // through the other one and the toggle's own picture.
  tap(500, 500);
  EXPECT_FALSE(t->isOn());
}

TEST_F(Widgets, AToggleGroupKeepsOneMemberOn) {
  Toggle *buttons = nullptr, *wheel = nullptr, *tilt = nullptr;
  ToggleGroup* group = nullptr;
  build([&](SceneObject& c) {
    group = &c.add<ToggleGroup>();
    buttons = &box(c, "Buttons", 200, 500, 100, 100).add<Toggle>();
    wheel = &box(c, "Wheel", 400, 500, 100, 100).add<Toggle>();
    tilt = &box(c, "Tilt", 600, 500, 100, 100).add<Toggle>();
    for (Toggle* t : {buttons, wheel, tilt}) t->group = group;
  });
  std::vector<std::string> changes;
  buttons->addListener([&](bool on) { changes.push_back(on ? "buttons on" : "buttons off"); });
  wheel->addListener([&](bool on) { changes.push_back(on ? "wheel on" : "wheel off"); });

  buttons->setIsOn(true);
  tap(400, 500);
  EXPECT_FALSE(buttons->isOn());
  EXPECT_TRUE(wheel->isOn());
  EXPECT_FALSE(tilt->isOn());
  // The member that loses its place reports off before the new one reports on. The first setIsOn
  // adds a single entry, as no other member was on then.
  EXPECT_EQ(changes, (std::vector<std::string>{"buttons on", "buttons off", "wheel on"}));

  tap(400, 500);  // clicking the one that is on keeps it on
  EXPECT_TRUE(wheel->isOn());
  group->allowSwitchOff = true;
  // With allowSwitchOff set, the same tap that kept the wheel on a moment ago may now leave the
  // group with no member on.
  tap(400, 500);
  EXPECT_FALSE(wheel->isOn());
}

TEST_F(Widgets, ASliderKeepsItsValueInRangeAndFollowsTheDrag) {
  Slider* s = nullptr;
  build([&](SceneObject& c) {
    s = &box(c, "Volume", 960, 540, 1000, 60).add<Slider>();  // x 460..1460
    s->minValue = 10;
    s->maxValue = 20;
  });
  std::vector<float> seen;
  s->addListener([&](float v) { seen.push_back(v); });
  s->onValueChanged.push_back(bind(*rec, "Hit"));

  s->setValue(25);
  EXPECT_EQ(s->value(), 20);
  s->setValue(-3);
  EXPECT_EQ(s->value(), 10);
  s->setValue(-4);  // still the minimum: no change reported
  EXPECT_EQ(seen, (std::vector<float>{20, 10}));

  // A press alone sets the value, before any drag: 250 of the 1000 units is a quarter of the way,
  // and 10 + 0.25 * 10 = 12.5.
  pointerTo(460 + 250, 540);
  pointerButton(true);
  frames(1);
  EXPECT_FLOAT_EQ(s->value(), 12.5f);
  // This point is outside the slider in height too (it spans y 510 to 570), so the drag has to
  // stay with the slider that took the press.
  pointerTo(2000, 100);  // dragged past the end
  frames(1);
  EXPECT_FLOAT_EQ(s->value(), 20);
  pointerButton(false);
  frames(1);
  // Compares the two counts rather than a fixed number: each change, set by code or by drag, must
  // reach the binding and the listener equally often.
  EXPECT_EQ(rec->calls.size(), seen.size());

  s->wholeNumbers = true;
  s->setValue(13.6f);
  EXPECT_EQ(s->value(), 14);
}

TEST_F(Widgets, InjectedCallsActOnTheNamedObjectAndSayWhenTheyCannot) {
  Button* play = nullptr;
  PointerEvents* brake = nullptr;
  SceneObject* caption = nullptr;
  SceneObject* plain = nullptr;
  build([&](SceneObject& c) {
    play = &button(c, "Play", 500, 500, 200, 100, nullptr);
    caption = &rt.create("Caption", &play->object());
    caption->add<UiRect>().fillParent();
    caption->add<Label>().text = "PLAY";
    brake = &box(c, "Brake", 200, 200, 150, 200).add<PointerEvents>();
    plain = &box(c, "Logo", 900, 900, 100, 100);
  });
  int clicks = 0, downs = 0, ups = 0;
  play->addListener([&] { ++clicks; });
  brake->addDownListener([&] { ++downs; });
  brake->addUpListener([&] { ++ups; });

  EXPECT_TRUE(ui.click(*caption));  // a child names its button
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(labelText(*caption), std::optional<std::string>("PLAY"));
  EXPECT_EQ(labelText(play->object()), std::optional<std::string>("PLAY"));  // from its child
  EXPECT_EQ(labelText(*plain), std::nullopt);

  EXPECT_TRUE(ui.pointerDown(brake->object()));
  // No device button is down during these frames, so an injected press must last until pointerUp
  // and not be ended by the real pointer's state.
  frames(10);
  EXPECT_TRUE(brake->isHeld());
  EXPECT_TRUE(ui.pointerUp(brake->object()));
  EXPECT_FALSE(brake->isHeld());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);

  EXPECT_FALSE(ui.click(*plain));  // draws, but is not a widget
  EXPECT_FALSE(ui.setToggle(play->object(), true));
  // Switching off the button's object also rules out its caption, a child, as a way to reach it.
  play->object().setActive(false);
  EXPECT_FALSE(ui.click(play->object()));
  EXPECT_FALSE(ui.pointerDown(*caption));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ih::testing

#include "platform/core/log.hpp"

namespace ih::testing {
namespace {

TEST_F(Widgets, AThrowingBindingOrListenerIsLoggedAndTheOthersStillRun) {
  LogCapture log;
  Button* b = nullptr;
  PointerEvents* pedal = nullptr;
  Slider* volume = nullptr;
  build([&](SceneObject& c) {
    b = &button(c, "Play", 500, 500, 200, 100, nullptr);
    pedal = &box(c, "Pedal", 200, 200, 150, 200).add<PointerEvents>();
    volume = &box(c, "Volume", 1200, 500, 400, 50).add<Slider>();
  });
  // Fail records its name before it throws, so "Fail" followed by "Hit" shows both that it ran and
  // that the exception did not stop the next binding.
  b->onClick = {bind(*rec, "Fail"), bind(*rec, "Hit")};
  b->addListener([] { throw std::runtime_error("boom"); });
  b->addListener([&] { rec->calls.push_back("listener"); });
  pedal->addDownListener([] { throw std::runtime_error("stuck"); });
  // An int is not a std::exception and carries no message, so the log check for the slider ends at
  // "failed" with no reason after it.
  volume->addListener([](float) { throw 1; });
  tap(500, 500);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Fail", "Hit", "listener"}));
  EXPECT_TRUE(log.contains("Fail of Recorder on Menu failed: no"));
  EXPECT_TRUE(log.contains("onClick listener of Button on Canvas/Play failed: boom"));

  EXPECT_TRUE(ui.pointerDown(pedal->object()));
  EXPECT_TRUE(pedal->isHeld());  // the press itself still took
  EXPECT_TRUE(log.contains("onPointerDown listener of PointerEvents on Canvas/Pedal failed: stuck"));
  volume->setValue(0.5f);
  EXPECT_EQ(volume->value(), 0.5f);
  EXPECT_TRUE(log.contains("onValueChanged listener of Slider on Canvas/Volume failed"));

  // The frame and later presses go on.
  rec->calls.clear();
  frames(2);
  // The throwing handlers are still attached, so the same three entries show that a failure does
  // not remove a binding or listener.
  tap(500, 500);
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Fail", "Hit", "listener"}));
}

}  // namespace
}  // namespace ih::testing
