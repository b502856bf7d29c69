// Routing the pointer to widgets through real frames: who takes a press,
// when a release is a click, holds, and what never takes presses.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace ih::testing {
namespace {

class Pointer : public UiTest {
 protected:
  std::vector<std::string> log;
};

// Where two widgets overlap, the one drawn on top takes the press: a later
// sibling over an earlier one, a higher sort order over hierarchy order.
TEST_F(Pointer, TheTopmostOfOverlappingWidgetsTakesThePress) {
  loadNow("S", [&](Runtime&) {
    // High comes first in the hierarchy, so only its sort order lifts it.
    SceneObject& high = canvas("High", 3);
    button(high, "Popup", 300, 500, 200, 200, &log);  // covers 200..400 x 400..600
    SceneObject& low = canvas("Low", 0);
    button(low, "Under", 500, 500, 400, 400, &log);  // 300..700
    button(low, "Over", 600, 500, 400, 400, &log);   // 400..800, a later sibling
  });
  struct Case {
    float x, y;
    const char* expected;
  };
  const Case cases[] = {
      {350, 500, "Popup"},  // Popup and Under overlap here; the higher canvas wins
      {450, 500, "Over"},   // Under and Over overlap; the later sibling wins
      {750, 500, "Over"},
      {310, 500, "Popup"},
      {320, 350, "Under"},  // below Popup, left of Over
  };
  for (const Case& c : cases) {
    log.clear();
    tap(c.x, c.y);
    EXPECT_EQ(log, std::vector<std::string>{c.expected}) << "at " << c.x << "," << c.y;
  }
  log.clear();
  tap(1500, 900);  // nothing there
  EXPECT_TRUE(log.empty());
}

TEST_F(Pointer, InactiveOrDisabledWidgetsTakeNoPressesAndDoNotCover) {
  SceneObject *over = nullptr, *under = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    under = &button(c, "Under", 500, 500, 400, 400, &log).object();
    over = &button(c, "Over", 500, 500, 400, 400, &log).object();
  });
  tap(500, 500);
  EXPECT_EQ(log, std::vector<std::string>{"Over"});

  over->setActive(false);  // hidden: the press goes through to what is under it
  log.clear();
  tap(500, 500);
  EXPECT_EQ(log, std::vector<std::string>{"Under"});

  over->setActive(true);
  over->get<Button>()->setEnabled(false);  // still drawn: covers, but hears nothing
  log.clear();
  tap(500, 500);
  EXPECT_TRUE(log.empty());

  over->get<Image>()->setEnabled(false);  // nothing left to catch the pointer
  log.clear();
  tap(500, 500);
  EXPECT_EQ(log, std::vector<std::string>{"Under"});

  under->transform().parent()->object().setActive(false);  // the whole canvas hidden
  log.clear();
  tap(500, 500);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(ui.click(*under));
}

TEST_F(Pointer, APanelOverAButtonSwallowsThePressUnlessItLetsThePointerThrough) {
  SceneObject* cover = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    button(c, "Play", 500, 500, 200, 200, &log);
    cover = &rt.create("Fade", &c);
    cover->add<UiRect>().fillParent();
    cover->add<Image>().color = Color::black();
  });
  tap(500, 500);
  EXPECT_TRUE(log.empty());
  cover->get<Image>()->takesPointer = false;
  tap(500, 500);
  EXPECT_EQ(log, std::vector<std::string>{"Play"});
}

// An injected click (tests, scripts) is a pointer at the widget's centre:
// the topmost widget there takes it, so a covered widget is not pressed and
// pointerObstacle names what covers it.
TEST_F(Pointer, AnInjectedClickIsAPointerAtTheCentreAndNamesWhatCoversIt) {
  SceneObject *play = nullptr, *menu = nullptr, *badge = nullptr, *panel = nullptr, *far = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas("Menu");
    play = &button(c, "Play", 500, 500, 200, 200, &log).object();       // 400..600
    menu = &button(c, "Back", 1000, 500, 200, 200, &log).object();      // 900..1100
    badge = &box(c, "Badge", 1080, 580, 60, 60);                        // over Back's corner only
    far = &button(c, "Far", 500, -300, 100, 100, &log).object();        // below the screen
    SceneObject& top = canvas("Popup", 5);
    panel = &box(top, "Panel", 500, 500, 300, 300);                     // over Play's centre
  });
  struct Case {
    SceneObject* target;
    const char* obstacle;
    bool clicks;
  } cases[] = {
      {play, "covered by Popup/Panel", false},
      {menu, "", true},  // the badge covers a corner, not the centre
      {far, "its centre is off the screen, at 500, -300", false},
      {badge, "not a widget that takes presses", false},
  };
  for (const Case& c : cases) {
    log.clear();
    EXPECT_EQ(ui.pointerObstacle(*c.target), c.obstacle) << c.target->path();
    EXPECT_EQ(ui.click(*c.target), c.clicks) << c.target->path();
    EXPECT_EQ(log.size(), c.clicks ? 1u : 0u) << c.target->path();
    EXPECT_EQ(ui.pointerDown(*c.target), c.clicks) << c.target->path();
    ui.pointerUp(*c.target);  // ends the hold, if there is one
  }
  // The cover gone, the same click goes through.
  panel->setActive(false);
  log.clear();
  EXPECT_TRUE(ui.click(*play));
  EXPECT_EQ(log, std::vector<std::string>{"Play"});
}

// A held injected press released once something covers it lets go without a click.
TEST_F(Pointer, AnInjectedHoldReleasedUnderANewCoverDoesNotClick) {
  SceneObject *play = nullptr, *panel = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    play = &button(c, "Play", 500, 500, 200, 200, &log).object();
    panel = &box(c, "Panel", 500, 500, 400, 400);
    panel->setActive(false);
  });
  ASSERT_TRUE(ui.pointerDown(*play));
  frames(2);
  EXPECT_TRUE(play->get<Button>()->pressed());
  panel->setActive(true);
  frames(1);
  EXPECT_TRUE(ui.pointerUp(*play));
  EXPECT_FALSE(play->get<Button>()->pressed());
  EXPECT_TRUE(log.empty());
  panel->setActive(false);
  ASSERT_TRUE(ui.pointerDown(*play));
  EXPECT_TRUE(ui.pointerUp(*play));
  EXPECT_EQ(log, std::vector<std::string>{"Play"});
}

TEST_F(Pointer, APressOnAChildGoesToTheNearestWidgetAbove) {
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    Button& b = button(c, "Buy", 500, 500, 300, 120, &log);
    SceneObject& icon = box(b.object(), "Icon", 40, 60, 60, 60);  // takes the pointer, has no widget
    (void)icon;
  });
  tap(360, 500);  // over the icon at the button's left end
  EXPECT_EQ(log, std::vector<std::string>{"Buy"});
}

TEST_F(Pointer, AClickNeedsTheReleaseOverTheSameWidget) {
  Button* a = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    a = &button(c, "A", 300, 300, 200, 200, &log);
    button(c, "B", 800, 300, 200, 200, &log);
  });
  pointerTo(300, 300);
  pointerButton(true);
  frames(1);
  EXPECT_TRUE(a->pressed());
  pointerTo(800, 300);  // slide onto B, then let go
  frames(1);
  EXPECT_TRUE(a->pressed());  // the press stays with A while held
  pointerButton(false);
  frames(1);
  EXPECT_FALSE(a->pressed());
  EXPECT_TRUE(log.empty());

  // Off and back on again before letting go is still a click.
  pointerTo(300, 300);
  pointerButton(true);
  frames(1);
  pointerTo(900, 900);
  frames(1);
  pointerTo(310, 310);
  pointerButton(false);
  frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"A"});

  // Down and up within one frame (a quick tap) clicks once.
  log.clear();
  pointerButton(true);
  pointerButton(false);
  frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"A"});
}

TEST_F(Pointer, AButtonThatIsNotInteractableIgnoresClicksAndSwallowsThem) {
  Button* locked = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    button(c, "Under", 500, 500, 200, 200, &log);
    locked = &button(c, "Locked", 500, 500, 200, 200, &log);
  });
  locked->interactable = false;
  tap(500, 500);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(ui.click(locked->object()));
  EXPECT_TRUE(log.empty());
  locked->interactable = true;
  tap(500, 500);
  EXPECT_EQ(log, std::vector<std::string>{"Locked"});
}

// A throttle pedal: down while held, up when let go, wherever the pointer is.
TEST_F(Pointer, AHoldWidgetHearsDownAndUpAcrossFrames) {
  PointerEvents* pedal = nullptr;
  Recorder* rec = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    pedal = &box(c, "Throttle", 1700, 200, 200, 300).add<PointerEvents>();
    rec = &rt.create("Car").add<Recorder>();
  });
  pedal->onPointerDown.push_back(bind(*rec, "Pick", 1));
  pedal->onPointerUp.push_back(bind(*rec, "Pick", 0));
  int downs = 0, ups = 0;
  pedal->addDownListener([&] { ++downs; });
  pedal->addUpListener([&] { ++ups; });

  pointerTo(1700, 200);
  pointerButton(true);
  frames(1);
  EXPECT_TRUE(pedal->isHeld());
  EXPECT_EQ(rec->calls, std::vector<std::string>{"Pick 1"});
  pointerTo(100, 900);  // the thumb slides off: still held
  frames(30);
  EXPECT_TRUE(pedal->isHeld());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 0);
  pointerButton(false);
  frames(1);
  EXPECT_FALSE(pedal->isHeld());
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Pick 1", "Pick 0"}));
  EXPECT_EQ(ups, 1);

  // Hidden in the middle of a hold, it is let go, so the car does not keep accelerating.
  pointerTo(1700, 200);
  pointerButton(true);
  frames(1);
  pedal->object().setActive(false);
  frames(1);
  EXPECT_FALSE(pedal->isHeld());
  EXPECT_EQ(ups, 2);
  pointerButton(false);
  frames(1);
  EXPECT_EQ(ups, 2);
}

TEST_F(Pointer, EnterPressesTheFocusedButtonAndEscapeTheCanvasBackButton) {
  Button *play = nullptr, *back = nullptr, *popupBack = nullptr;
  SceneObject* popup = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas("Menu", 0);
    play = &button(c, "Play", 500, 500, 200, 100, &log);
    back = &button(c, "Back", 100, 1000, 100, 100, &log);
    c.get<Canvas>()->defaultButton = play;
    c.get<Canvas>()->backButton = back;
    popup = &canvas("Popup", 2);
    popupBack = &button(*popup, "Close", 1800, 1000, 100, 100, &log);
    popup->get<Canvas>()->backButton = popupBack;
  });
  auto key = [&](Key k) {
    rt.input().injectKey(k, true);
    frames(1);
    rt.input().injectKey(k, false);
    frames(1);
  };
  key(Key::Enter);
  EXPECT_EQ(log, std::vector<std::string>{"Play"});
  key(Key::Escape);  // the topmost canvas's back button only
  EXPECT_EQ(log, (std::vector<std::string>{"Play", "Close"}));
  popup->setActive(false);
  key(Key::Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"Play", "Close", "Back"}));
  // A pressed button takes the focus from the default one.
  log.clear();
  tap(100, 1000);
  key(Key::Enter);
  EXPECT_EQ(log, (std::vector<std::string>{"Back", "Back"}));
}

}  // namespace
}  // namespace ih::testing

namespace ih::testing {
namespace {

// Two fingers: the pointer holds the gas pedal while an extra finger holds
// the steering button, and each lets go on its own.
TEST_F(Pointer, AnExtraFingerHoldsAnotherWidgetAtTheSameTime) {
  PointerEvents *gas = nullptr, *left = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    gas = &box(c, "Gas", 1700, 200, 200, 300).add<PointerEvents>();
    left = &box(c, "Left", 200, 200, 200, 200).add<PointerEvents>();
  });
  pointerTo(1700, 200);
  pointerButton(true);
  frames(1);
  rt.input().injectTouch(42, 200, 210, true);
  frames(1);
  EXPECT_TRUE(gas->isHeld());
  EXPECT_TRUE(left->isHeld());
  rt.input().injectTouch(42, 600, 600, true);  // slides off: still held
  frames(5);
  EXPECT_TRUE(left->isHeld());
  rt.input().injectTouch(42, 600, 600, false);
  frames(1);
  EXPECT_FALSE(left->isHeld());
  EXPECT_TRUE(gas->isHeld());
  pointerButton(false);
  frames(1);
  EXPECT_FALSE(gas->isHeld());
  // A finger that lifts in the frame it came down still presses and lets go.
  int downs = 0, ups = 0;
  left->addDownListener([&] { ++downs; });
  left->addUpListener([&] { ++ups; });
  rt.input().injectTouch(7, 200, 200, true);
  rt.input().injectTouch(7, 200, 200, false);
  frames(2);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
}

// Presses that went to a widget are marked on the input, so that what steers
// by bare fingers leaves them alone; the mark outlasts the widget and goes
// when the finger lifts.
TEST_F(Pointer, PressesOnWidgetsAreMarkedUntilTheyLift) {
  SceneObject* gas = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas();
    gas = &box(c, "Gas", 1700, 200, 200, 300);
    gas->add<PointerEvents>();
  });
  Input& in = rt.input();
  auto finger = [&](long long id) -> const TouchPoint& {
    for (const TouchPoint& t : in.extraTouches())
      if (t.id == id) return t;
    throw std::runtime_error("no finger " + std::to_string(id));
  };
  pointerTo(1700, 200);
  pointerButton(true);
  in.injectTouch(1, 1700, 250, true);  // on the pedal too
  in.injectTouch(2, 600, 600, true);   // on the open screen
  frames(1);
  EXPECT_TRUE(in.pointerOnWidget());
  EXPECT_TRUE(finger(1).onWidget);
  EXPECT_FALSE(finger(2).onWidget);
  in.injectTouch(2, 1700, 200, true);  // slid onto the pedal: it never pressed it
  frames(1);
  EXPECT_FALSE(finger(2).onWidget);

  gas->setActive(false);  // the pedal goes from under the fingers
  frames(2);
  EXPECT_TRUE(in.pointerOnWidget());
  EXPECT_TRUE(finger(1).onWidget);

  pointerButton(false);
  frames(1);
  EXPECT_FALSE(in.pointerOnWidget());
  pointerTo(600, 600);
  pointerButton(true);  // a new press, on nothing
  frames(1);
  EXPECT_FALSE(in.pointerOnWidget());
  pointerButton(false);
  in.injectTouch(1, 1700, 250, false);
  in.injectTouch(2, 1700, 200, false);
  frames(2);
  EXPECT_TRUE(in.extraTouches().empty());
}

TEST(ExtraTouches, LastOneFrameEachForPressedAndReleased) {
  Input in;
  in.injectTouch(1, 10, 20, true);
  in.beginFrame();
  ASSERT_EQ(in.extraTouches().size(), 1u);
  EXPECT_TRUE(in.extraTouches()[0].pressed);
  EXPECT_TRUE(in.extraTouches()[0].held);
  in.injectTouch(1, 30, 20, true);
  in.beginFrame();
  EXPECT_FALSE(in.extraTouches()[0].pressed);
  EXPECT_FLOAT_EQ(in.extraTouches()[0].position.x, 30);
  in.injectTouch(1, 30, 20, false);
  in.beginFrame();
  ASSERT_EQ(in.extraTouches().size(), 1u);
  EXPECT_TRUE(in.extraTouches()[0].released);
  EXPECT_FALSE(in.extraTouches()[0].held);
  in.beginFrame();
  EXPECT_TRUE(in.extraTouches().empty());
}

}  // namespace
}  // namespace ih::testing

#include <stdexcept>

#include "platform/core/log.hpp"

namespace ih::testing {
namespace {

// A game's own pressable whose steps throw.
class Faulty : public UiPressable {
 public:
  IH_COMPONENT(Faulty)
  void pointerDown(float x, float y) override {
    UiPressable::pointerDown(x, y);
    throw std::runtime_error("down");
  }
  void pointerDrag(float, float) override { throw std::runtime_error("drag"); }
  void clicked() override { throw std::runtime_error("click"); }
};

TEST_F(Pointer, AWidgetStepThatThrowsIsLoggedAndTheOtherWidgetsStillHear) {
  LogCapture errors;
  SceneObject* pad = nullptr;
  loadNow("S", [&](Runtime&) {
    SceneObject& c = canvas("Menu", 0);
    pad = &box(c, "Pad", 500, 500, 200, 100);
    pad->add<Faulty>();
    Button& b = pad->add<Button>();
    b.addListener([this] { log.push_back("Pad"); });
    c.get<Canvas>()->defaultButton = &b;
  });
  pointerTo(500, 500);
  pointerButton(true);
  frames(1);
  pointerTo(510, 500);
  frames(1);
  pointerButton(false);
  frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"Pad"});
  EXPECT_TRUE(errors.contains("pointerDown of Faulty on Menu/Pad failed: down"));
  EXPECT_TRUE(errors.contains("pointerDrag of Faulty on Menu/Pad failed: drag"));
  EXPECT_TRUE(errors.contains("clicked of Faulty on Menu/Pad failed: click"));
  EXPECT_FALSE(pad->get<Faulty>()->pressed());  // released all the same

  // The injected click of a script goes the same way.
  EXPECT_TRUE(ui.click(*pad));
  EXPECT_EQ(log, (std::vector<std::string>{"Pad", "Pad"}));
  EXPECT_EQ(errors.count("clicked of Faulty on Menu/Pad failed: click"), 2);
}

}  // namespace
}  // namespace ih::testing
