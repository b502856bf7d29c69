/*
 * Builds a settings-style screen as a tree of scene objects under one canvas. Small helpers each
 * add one layer: a placed rectangle, an image on it, a caption on a child, or a whole button made
 * of these. The builder works from the top bar through the centre panel and the right column to
 * the bottom row, placing nearly everything relative to its parent, so moving a panel moves its
 * contents. The two pointers it returns refer to objects made through the runtime, which the
 * caller does not own.
 */
#include "support/demo_canvas.hpp"

#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

namespace {

constexpr Color kAccent{0.18f, 0.5f, 0.98f, 1};
constexpr Color kOrange{1.0f, 0.55f, 0.12f, 1};
constexpr Color kInk{0.12f, 0.14f, 0.2f, 1};
constexpr Color kPanel{0.97f, 0.98f, 1.0f, 0.96f};

// The anchor is a point of the parent given in fractions and pos is an offset from it, with y
// growing upwards. The heading's {0.5, 1} and {0, -70} thus mean 70 below the middle of the
// panel's top edge.
SceneObject& widget(Runtime& rt, SceneObject& parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
  SceneObject& o = rt.create(name, &parent);
  o.add<UiRect>().place(anchor, pos, size);
  return o;
}

// Returns the image so that a caller can go on to set what only some pictures need, such as a
// corner radius or a fill.
Image& picture(SceneObject& o, const char* sprite, Color color) {
  Image& img = o.add<Image>();
  img.sprite = sprite;
  img.color = color;
  return img;
}

// The label gets a child of its own that fills the parent, so the parent can carry an image as
// well and the alignment works within the parent's box.
Label& text(Runtime& rt, SceneObject& parent, const char* value, float size, TextAnchor align, Color color,
            bool bold = false) {
  SceneObject& o = rt.create("Text", &parent);
  o.add<UiRect>().fillParent();
  Label& l = o.add<Label>();
  l.text = value;
  l.fontSize = size;
  l.alignment = align;
  l.color = color;
  l.bold = bold;
  return l;
}

// The pill image and the Button share one object and the caption sits on a child. The Button is
// returned so that the caller can change its state, as is done for "LOCKED".
Button& textButton(Runtime& rt, SceneObject& parent, const char* name, const char* caption, Vec2 pos, Color color) {
  SceneObject& o = widget(rt, parent, name, {0.5f, 0.5f}, pos, {360, 110});
  picture(o, "pill", color);
  Button& b = o.add<Button>();
  text(rt, o, caption, 46, TextAnchor::MiddleCenter, Color::white(), true).shadow = true;
  return b;
}

}  // namespace

UiDemoInfo buildUiDemoCanvas(Runtime& rt) {
  UiDemoInfo info;
  SceneObject& root = rt.create("Demo Canvas");
  root.add<Canvas>();
  info.canvas = &root;

  // Top bar: pause, title, coins.
  SceneObject& bar = rt.create("Top Bar", &root);
  // Filled in by hand because widget() takes a single anchor point, while this bar stretches
  // between two.
  UiRect& barRect = bar.add<UiRect>();
  barRect.anchorMin = {0, 1};  // across the top, 20 in from the edges
  barRect.anchorMax = {1, 1};
  barRect.pivot = {0.5f, 1};
  barRect.anchoredPosition = {0, -20};
  // Between anchors that span the parent, x is added to the parent's width: under a 1920-wide
  // canvas the bar is 1880 wide. The y anchors coincide, so 130 is the height itself.
  barRect.sizeDelta = {-40, 130};
  picture(bar, "panel", kPanel).cornerRadius = 36;
  SceneObject& pause = widget(rt, bar, "Pause", {0, 0.5f}, {85, 0}, {100, 100});
  picture(pause, "rounded", kAccent).cornerRadius = 28;
  pause.add<Button>();
  picture(widget(rt, pause, "Icon", {0.5f, 0.5f}, {0, 0}, {60, 60}), "icon_pause", Color::white());
  text(rt, bar, "MISSION 3", 60, TextAnchor::MiddleCenter, kInk, true);
  SceneObject& coins = widget(rt, bar, "Coins", {1, 0.5f}, {-170, 0}, {280, 90});
  picture(coins, "pill", Color{0.12f, 0.14f, 0.2f, 0.9f});
  picture(widget(rt, coins, "Coin", {0, 0.5f}, {45, 0}, {70, 70}), "icon_coin", Color{1, 0.8f, 0.15f, 1});
  SceneObject& amount = widget(rt, coins, "Amount", {0.5f, 0.5f}, {30, 0}, {180, 90});
  text(rt, amount, "12 500", 44, TextAnchor::MiddleRight, Color::white(), true);

  // Centre panel: buttons, toggles, slider, bars.
  SceneObject& panel = widget(rt, root, "Panel", {0.5f, 0.5f}, {-270, 0}, {1000, 720});
  picture(panel, "panel", kPanel).cornerRadius = 40;
  SceneObject& heading = widget(rt, panel, "Heading", {0.5f, 1}, {0, -70}, {900, 90});
  text(rt, heading, "Settings", 64, TextAnchor::MiddleLeft, kInk, true);
  textButton(rt, panel, "Play", "PLAY", {-230, 170}, kAccent);
  textButton(rt, panel, "Store", "STORE", {200, 170}, kOrange);
  Button& locked = textButton(rt, panel, "Locked", "LOCKED", {-230, 30}, kAccent);
  locked.interactable = false;
  SceneObject& wrap = widget(rt, panel, "Note", {0.5f, 0.5f}, {200, 30}, {380, 120});
  text(rt, wrap, "Long text wraps inside its box on word breaks.", 30, TextAnchor::MiddleLeft, kInk);

  const char* toggleNames[] = {"Sound", "Music"};
  for (int i = 0; i < 2; ++i) {
    // The rows land at y -100 and -195, which leaves a gap of 15 between boxes 80 high.
    SceneObject& row = widget(rt, panel, toggleNames[i], {0.5f, 0.5f}, {-200, -100 - 95.0f * i}, {540, 80});
    text(rt, row, toggleNames[i], 42, TextAnchor::MiddleLeft, kInk);
    SceneObject& sw = widget(rt, row, "Switch", {1, 0.5f}, {-70, 0}, {140, 76});
    // Sound starts on and Music off, so both looks of the switch are in the picture.
    sw.add<Toggle>().setIsOnWithoutNotify(i == 0);
  }
  SceneObject& check = widget(rt, panel, "Check", {0.5f, 0.5f}, {300, -100}, {80, 80});
  picture(check, "rounded", Color{0.86f, 0.89f, 0.94f, 1}).cornerRadius = 18;
  Toggle& t = check.add<Toggle>();
  Image& mark = picture(widget(rt, check, "Mark", {0.5f, 0.5f}, {0, 0}, {60, 60}), "icon_check", kAccent);
  // Only the tick is given to the toggle as its on graphic. The rounded box is a separate image,
  // so it does not depend on the state.
  t.onGraphic = &mark;
  t.setIsOnWithoutNotify(true);

  SceneObject& slider = widget(rt, panel, "Volume", {0.5f, 0.5f}, {0, -300}, {860, 60});
  Slider& s = slider.add<Slider>();
  s.setValueWithoutNotify(0.65f);

  // Right column: fill bars, a radial gauge, a steering wheel and pedals.
  SceneObject& side = widget(rt, root, "Side", {0.5f, 0.5f}, {530, 0}, {520, 720});
  picture(side, "panel", kPanel).cornerRadius = 40;
  const float fills[] = {0.8f, 0.45f, 0.25f};
  const Color fillColors[] = {{0.2f, 0.78f, 0.45f, 1}, kOrange, {0.93f, 0.26f, 0.3f, 1}};
  for (int i = 0; i < 3; ++i) {
    SceneObject& track = widget(rt, side, "Stat Bar", {0.5f, 1}, {0, -70 - 60.0f * i}, {460, 30});
    picture(track, "pill", Color{0.86f, 0.89f, 0.94f, 1});
    SceneObject& fill = rt.create("Fill", &track);
    // The fill covers the whole track and its length comes from the fill amount, not from the
    // rectangle: 0.45 shows 45% of the bar.
    fill.add<UiRect>().fillParent();
    Image& f = picture(fill, "pill", fillColors[i]);
    f.type = ImageType::Filled;
    f.setFillAmount(fills[i]);
  }
  SceneObject& gauge = widget(rt, side, "Fuel", {0.5f, 0.5f}, {-140, 40}, {190, 190});
  picture(gauge, "ring", Color{0.86f, 0.89f, 0.94f, 1});
  // The level ring has the same size and centre as the grey ring under it, so the grey is left
  // showing over the remaining 30%.
  Image& arc = picture(widget(rt, gauge, "Level", {0.5f, 0.5f}, {0, 0}, {190, 190}), "ring", kAccent);
  arc.type = ImageType::Filled;
  arc.fillMethod = FillMethod::Radial;
  arc.setFillAmount(0.7f);
  picture(widget(rt, gauge, "Icon", {0.5f, 0.5f}, {0, 0}, {80, 80}), "icon_fuel", kInk);
  SceneObject& wheel = widget(rt, side, "Wheel", {0.5f, 0.5f}, {130, 40}, {200, 200});
  picture(wheel, "wheel", kInk);
  wheel.transform().setLocalEulerAngles({0, 0, 20});
  const char* pedals[] = {"Brake", "Throttle"};
  for (int i = 0; i < 2; ++i) {
    // Puts Brake 100 to the left of the column's middle and Throttle 100 to the right.
    SceneObject& p = widget(rt, side, pedals[i], {0.5f, 0}, {-100 + 200.0f * i, 150}, {130, 200});
    picture(p, "pedal", i == 0 ? Color{0.93f, 0.26f, 0.3f, 1} : Color{0.2f, 0.78f, 0.45f, 1});
    p.add<PointerEvents>();
  }

  // Bottom row: the icon set, an arrow and the marker.
  const char* icons[] = {"icon_play", "icon_settings", "icon_home", "icon_restart", "icon_back", "icon_close",
                         "icon_sound", "icon_mute", "icon_music", "icon_lock", "icon_star", "icon_cart"};
  SceneObject& tray = rt.create("Icons", &root);
  UiRect& trayRect = tray.add<UiRect>();
  trayRect.anchorMin = {0, 0};  // along the bottom, leaving room for the arrow and the marker
  trayRect.anchorMax = {1, 0};
  trayRect.pivot = {0, 0.5f};
  trayRect.anchoredPosition = {20, 70};
  // The left edge is 20 in and the width is the parent's less 240, so the tray ends 220 short of
  // the right edge. Under a 1920-wide canvas it runs from 20 to 1700.
  trayRect.sizeDelta = {-240, 100};
  picture(tray, "pill", Color{0.12f, 0.14f, 0.2f, 0.85f});
  // Each name serves as both object name and sprite name. The count is written out and must match
  // the array. Icons are 72 wide and 104 apart, the last at 70 + 104 * 11 = 1214, so a narrow
  // canvas would push some past the tray's end.
  for (int i = 0; i < 12; ++i)
    picture(widget(rt, tray, icons[i], {0, 0.5f}, {70 + 104.0f * i, 0}, {72, 72}), icons[i], Color::white());
  SceneObject& arrow = widget(rt, root, "Arrow", {1, 0}, {-150, 75}, {80, 100});
  picture(arrow, "arrow", kOrange);
  arrow.transform().setLocalEulerAngles({0, 0, -35});
  SceneObject& marker = widget(rt, root, "Marker", {1, 0}, {-50, 75}, {60, 60});
  picture(marker, "", kUiDemoMarkerColor);
  info.marker = &marker;
  return info;
}

}  // namespace ih
