/*
 * Draws the local ads with ordinary UI widgets: a panel for each screen corner and two full-screen
 * panels. The widget tree is built once, on the first refresh, with its panels inactive; every
 * refresh then switches panels and rewrites texts and sizes from the State it is given. The view
 * decides nothing about ads: the close button calls LocalAds, and the result shows at the next
 * refresh. Widgets are found again by name, so the names used in building and refreshing must
 * agree.
 */
#include "platform/ads/house_ad_view.hpp"

#include <cmath>
#include <string>

#include "platform/ads/local_ads.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/ui_rect.hpp"
#include "platform/ui/widgets.hpp"

namespace ih::ads {
namespace {

constexpr Color kArmyGreen{0.30f, 0.40f, 0.22f, 1};
constexpr Color kSand{0.93f, 0.86f, 0.62f, 1};
constexpr Color kBackdrop{0.06f, 0.08f, 0.06f, 0.92f};

SceneObject& child(Runtime& rt, SceneObject& parent, const char* name) { return rt.create(name, &parent); }

Label& addLabel(Runtime& rt, SceneObject& parent, const char* name, TextAnchor align, Color color, bool bold) {
  SceneObject& o = child(rt, parent, name);
  o.add<UiRect>();
  Label& l = o.add<Label>();
  l.alignment = align;
  l.color = color;
  l.bold = bold;
  l.bestFit = true;
  return l;
}

// Places a widget in pixels relative to its parent: pivot at `anchor`,
// moved by `offset`, of `size`.
void place(SceneObject& o, Vec2 anchor, Vec2 offset, Vec2 size) {
  // With the pivot on the anchor, the offset is measured from the matching corner: anchor {1, 1}
  // with a negative offset moves the widget inwards from the top right.
  UiRect* r = o.get<UiRect>();
  r->pivot = anchor;
  r->place(anchor, offset, size);
}

void fill(SceneObject& o, float inset = 0) {
  UiRect* r = o.get<UiRect>();
  r->fillParent();
  // Twice the inset, one for each side: an inset of 16 pixels takes 32 off the width and the
  // height.
  r->sizeDelta = {-2 * inset, -2 * inset};
}

// These names are the lookup keys for refresh as well as the object names in build, so both must
// go through here.
const char* bannerName(Corner c) {
  switch (c) {
    case Corner::TopRight: return "BannerTopRight";
    case Corner::TopLeft: return "BannerTopLeft";
    case Corner::BottomLeft: return "BannerBottomLeft";
    case Corner::BottomRight: return "BannerBottomRight";
  }
  return "";
}

void setActive(SceneObject* o, bool on) {
  // Touches the object only on a change, since refresh asks for the same state again and again.
  if (o && o->activeSelf() != on) o->setActive(on);
}

// `second` names the lower label, which refresh looks up by that same string: "Line" for the
// interstitial, "Countdown" for the reward panel. The font sizes set here are replaced by refresh
// before the panel's texts are shown.
void buildFullScreen(Runtime& rt, SceneObject& root, const char* name, const char* second) {
  SceneObject& panel = child(rt, root, name);
  panel.add<UiRect>().fillParent();
  Image& back = panel.add<Image>();
  back.color = kBackdrop;  // takes the pointer: presses go to the ad, not the game
  Label& title = addLabel(rt, panel, "Title", TextAnchor::MiddleCenter, kSand, true);
  title.fontSize = 96;
  Label& line = addLabel(rt, panel, second, TextAnchor::MiddleCenter, Color::white(), false);
  line.fontSize = 48;
  SceneObject& close = child(rt, panel, "Close");
  close.add<UiRect>();
  Image& icon = close.add<Image>();
  icon.sprite = "icon_close";
  icon.color = Color::white();
  // Looked up when pressed: the button may outlive the SDK by a frame.
  close.add<Button>().addListener([] {
    if (LocalAds* ads = LocalAds::current()) ads->closeAdOnScreen();
  });
  panel.setActive(false);
}

}  // namespace

HouseAdView::~HouseAdView() {
  // Does nothing if the tree was never built or is already gone, or if no runtime is left to
  // destroy it.
  if (SceneObject* o = root_.get(); o && Runtime::hasCurrent()) Runtime::current().destroy(*o);
}

void HouseAdView::build(Runtime& rt) {
  SceneObject& root = rt.create("HouseAds");
  Canvas& canvas = root.add<Canvas>();
  canvas.scaleWithScreen = false;  // banner sizes are density-independent pixels, not canvas units
  canvas.sortOrder = 1000;
  for (Corner c : {Corner::TopRight, Corner::TopLeft, Corner::BottomLeft, Corner::BottomRight}) {
    SceneObject& b = child(rt, root, bannerName(c));
    b.add<UiRect>();
    Image& panel = b.add<Image>();
    panel.sprite = "panel";
    panel.color = kArmyGreen;
    panel.cornerRadius = 6;
    addLabel(rt, b, "Title", TextAnchor::UpperLeft, kSand, true);
    addLabel(rt, b, "Line", TextAnchor::LowerLeft, Color::white(), false);
    b.setActive(false);
  }
  buildFullScreen(rt, root, "Interstitial", "Line");
  buildFullScreen(rt, root, "Rewarded", "Countdown");
  rt.keepAlive(root);
  root_ = &root;
}

void HouseAdView::refresh(Runtime& rt, const State& state) {
  if (!root_) build(rt);
  SceneObject& root = *root_;
  const Screen& screen = rt.screen();
  // The canvas does not scale with the screen, so each fixed length below is multiplied by this
  // factor to become pixels.
  const float dip = screen.dipScale();

  for (Corner c : {Corner::TopRight, Corner::TopLeft, Corner::BottomLeft, Corner::BottomRight}) {
    // One panel serves each corner, so when several banners share a corner the last in the list
    // wins.
    std::shared_ptr<const BannerAd> newest;
    for (auto& b : state.banners)
      if (b->corner() == c) newest = b;
    SceneObject* o = root.child(bannerName(c));
    setActive(o, newest != nullptr);
    if (!newest || !o) continue;
    PixelRect r = LocalAds::bannerRect(*newest, screen);
    const bool right = c == Corner::TopRight || c == Corner::BottomRight;
    const bool top = c == Corner::TopLeft || c == Corner::TopRight;
    // Only the size of the rectangle is used; the position comes from the corner. TopRight gives
    // anchor {1, 1}, BottomLeft {0, 0}.
    place(*o, {right ? 1.0f : 0.0f, top ? 1.0f : 0.0f}, {0, 0}, {r.width, r.height});
    const Promotion& p = LocalAds::promotionFor(*newest);
    // Separates the two standard sizes: the 300x250 rectangle gets the large fonts, the 320x50
    // banner the small ones.
    const bool tall = newest->size().height > 100;
    SceneObject* title = o->child("Title");
    SceneObject* line = o->child("Line");
    fill(*title, 8 * dip);
    fill(*line, 8 * dip);
    title->get<Label>()->text = p.title;
    title->get<Label>()->fontSize = (tall ? 34 : 20) * dip;
    line->get<Label>()->text = p.line;
    line->get<Label>()->fontSize = (tall ? 22 : 13) * dip;
  }

  const Ad* shown = state.onScreen.get();
  const bool inter = shown && shown->kind() == AdKind::Interstitial;
  // Every full-screen kind other than an interstitial uses the reward panel, so rewarded
  // interstitials appear there too.
  const bool rewarded = shown && !inter;
  SceneObject* interPanel = root.child("Interstitial");
  SceneObject* rewardPanel = root.child("Rewarded");
  setActive(interPanel, inter);
  setActive(rewardPanel, rewarded);
  SceneObject* panel = inter ? interPanel : rewarded ? rewardPanel : nullptr;
  // Enter (a gamepad's A) closes an interstitial, and a reward video once its
  // reward is granted: without a pointer that is the only way on. Before the
  // reward it does nothing, so no reward is given up by a stray key.
  Canvas* canvas = root.get<Canvas>();
  Button* close = panel && (inter || state.rewardGranted) ? panel->child("Close")->get<Button>() : nullptr;
  // Done before the early return below, so that the default button is also cleared when no ad is
  // on screen.
  if (canvas && canvas->defaultButton.get() != close) canvas->defaultButton = close;
  if (!panel) return;
  const float size = 56 * dip;
  place(*panel->child("Close"), {1, 1}, {-24 * dip, -24 * dip}, {size, size});
  SceneObject* title = panel->child("Title");
  // Measured from the screen centre, the title spans 10 to 150 dip on one side and the second text
  // 10 to 110 on the other, which leaves 20 dip between them.
  place(*title, {0.5f, 0.5f}, {0, 80 * dip}, {static_cast<float>(screen.width) * 0.8f, 140 * dip});
  const Promotion& p = LocalAds::promotionFor(*shown);
  title->get<Label>()->text = p.title;
  title->get<Label>()->fontSize = 64 * dip;
  SceneObject* second = panel->child(inter ? "Line" : "Countdown");
  place(*second, {0.5f, 0.5f}, {0, -60 * dip}, {static_cast<float>(screen.width) * 0.8f, 100 * dip});
  Label* text = second->get<Label>();
  text->fontSize = 32 * dip;
  // Seconds are rounded up, so 14.2 left reads "Reward in 15" and 0.3 still reads 1; the count
  // does not show 0 while time remains.
  if (inter)
    text->text = p.line;
  else if (state.rewardGranted)
    text->text = "Reward granted";
  else
    text->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(state.rewardSecondsLeft)));
}

}  // namespace ih::ads
