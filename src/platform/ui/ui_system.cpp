/*
 * Turns pointer, touch and key input into calls on widgets, and offers the same presses to code
 * that names an object instead of a position. Each frame, beginFrame lays out the canvases, drops
 * holds on inactive objects and routes input; afterFrame lays out again and advances the looks;
 * endFrame empties the node list. Hit testing, key reach and animation all read that list, so
 * hitTest and the injected presses run a layout first. A hold lives in a slot (main pointer, extra
 * touch or injected) that press fills and release empties.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/guarded.hpp"
#include "platform/ui/graphic.hpp"

namespace ih {

namespace {

// Widget steps run game code (bindings, listeners, game widgets' own steps).
void down(UiPressable& w, float x, float y) { guarded(w, "pointerDown", [&] { w.pointerDown(x, y); }); }
void drag(UiPressable& w, float x, float y) { guarded(w, "pointerDrag", [&] { w.pointerDrag(x, y); }); }
void up(UiPressable& w) { guarded(w, "pointerUp", [&] { w.pointerUp(); }); }
void clickOn(UiPressable& w) { guarded(w, "clicked", [&] { w.clicked(); }); }
void pressButton(Button& b) { guarded(b, "Press", [&] { b.Press(); }); }

// Looks at the component alone: a widget with interactable off is still usable, so it remains the
// press target instead of letting the press fall through to an ancestor.
bool usable(const UiPressable& p) { return p.enabled() && !p.destroyed(); }

// Pressables on one object, gathered first: a handler may add or remove
// components while we call them.
std::vector<Ref<UiPressable>> pressablesOn(SceneObject& o) {
  std::vector<Ref<UiPressable>> out;
  for (auto& c : o.components())
    if (auto* p = dynamic_cast<UiPressable*>(c.get()); p && usable(*p)) out.emplace_back(p);
  return out;
}

// Only a UiWidget has an interactable flag to refuse with; other pressables count as taking
// presses.
bool takesPresses(const UiPressable& p) {
  if (auto* w = dynamic_cast<const UiWidget*>(&p)) return w->interactable;
  return true;
}

bool anyTakesPresses(const std::vector<Ref<UiPressable>>& list) {
  for (auto& p : list)
    if (p && takesPresses(*p)) return true;
  return false;
}

// Whether a press at this node stops here: a graphic that takes the
// pointer, or a pressable on an object that draws nothing.
bool catchesPointer(const SceneObject& o) {
  // An enabled graphic that ignores the pointer makes its object transparent to presses even when
  // a pressable sits beside it. Disabled graphics are skipped, as if the object did not draw them.
  bool hasGraphic = false, hasPressable = false;
  for (auto& c : o.components()) {
    if (auto* g = dynamic_cast<const UiGraphic*>(c.get())) {
      if (!g->enabled()) continue;
      if (g->takesPointer) return true;
      hasGraphic = true;
    } else if (auto* p = dynamic_cast<const UiPressable*>(c.get()); p && p->enabled()) {
      hasPressable = true;
    }
  }
  return hasPressable && !hasGraphic;
}

}  // namespace

// Starts at the object itself and climbs to the root. Unlike pressTargetFor it does not stop at a
// canvas, and it ignores what may be covering the object.
SceneObject* nearestPressable(SceneObject& obj) {
  for (SceneObject* o = &obj; o; o = o->parent())
    for (auto& c : o->components())
      if (auto* p = dynamic_cast<UiPressable*>(c.get()); p && usable(*p)) return o;
  return nullptr;
}

// The object's own label wins over one found in its children; nullopt means there is no label at
// all, which differs from a label with empty text.
std::optional<std::string> labelText(SceneObject& obj) {
  if (Label* l = obj.get<Label>()) return l->text;
  if (Label* l = obj.getInChildren<Label>(true)) return l->text;
  return std::nullopt;
}

UiSystem::UiSystem(Runtime& rt) : rt_(rt) {}
UiSystem::~UiSystem() { rt_.removeSystem(this); }

void UiSystem::layout() { layoutCanvases(rt_, rt_.screen().width, rt_.screen().height, layout_); }

void UiSystem::beginFrame() {
  layout();
  releaseIfGone();
  routePointer();
  routeKeys();
}

// The frame's own steps may have moved, hidden or added objects since beginFrame, so the layout is
// redone before holds are checked and animations walk the nodes.
void UiSystem::afterFrame() {
  layout();
  releaseIfGone();
  advanceAnimations();
  syncToggleLooks();
}

void UiSystem::endFrame() { layout_.nodes.clear(); }

// Forgets the holds without calling pointerUp or clicked, so no widget handler runs for them
// during the unload.
void UiSystem::sceneUnloading() {
  layout_.nodes.clear();
  pressed_.reset();
  injected_.reset();
  touchPressed_.clear();
  hovered_.reset();
  focus_.reset();
}

// ---- pointer

SceneObject* UiSystem::hitInLayout(float x, float y) const {
  // Walks the nodes from last to first, so where rectangles overlap the later one in layout order
  // gets the hit.
  for (auto it = layout_.nodes.rbegin(); it != layout_.nodes.rend(); ++it)
    if (it->rect.contains(x, y) && catchesPointer(*it->object)) return it->object;
  return nullptr;
}

SceneObject* UiSystem::pressTargetFor(SceneObject* hit) const {
  if (!hit) return nullptr;
  for (SceneObject* o = hit; o; o = o->parent()) {
    // Tested before the canvas check, so a pressable on the canvas object itself can still be the
    // target.
    if (!pressablesOn(*o).empty()) return o;
    if (o->get<Canvas>()) break;  // presses never leave their canvas
  }
  return nullptr;
}

SceneObject* UiSystem::hitTest(float x, float y) {
  layout();
  return hitInLayout(x, y);
}

SceneObject* UiSystem::pressTargetAt(float x, float y) {
  layout();
  return pressTargetFor(hitInLayout(x, y));
}

void UiSystem::routePointer() {
  Input& in = rt_.input();
  Vec2f p = in.pointerPosition();
  SceneObject* under = pressTargetFor(hitInLayout(p.x, p.y));

  // Hover flags are touched only when the target changes: first cleared on the old object, then
  // set on the new one.
  if (hovered_.get() != under) {
    if (SceneObject* old = hovered_.get())
      for (auto& w : pressablesOn(*old)) w->hovered_ = false;
    hovered_ = under;
    if (under)
      for (auto& w : pressablesOn(*under)) w->hovered_ = true;
  }

  bool pressedNow = false;
  if (in.pointerPressed()) {
    // A new press while a hold is still recorded ends the old one first, without a click, so its
    // widgets get their pointerUp.
    if (pressed_) release(pressed_, false);
    if (under) press(pressed_, *under, p.x, p.y);
    // Kept until it lifts, even if the widget goes: that press was not meant to steer.
    in.markOnWidget(true, 0, under != nullptr);
    pressedNow = true;
  } else if (SceneObject* held = pressed_.get(); held && in.pointerHeld()) {
    // The drag goes to the held widget wherever the pointer is now, even outside its rectangle,
    // unless the hold has just slid to a neighbour.
    if (!slide(pressed_, under, p.x, p.y))
      for (auto& w : pressablesOn(*held))
        if (w) drag(*w, p.x, p.y);
  }
  if (in.pointerReleased() && pressed_) {
    // A press in this same frame may have moved or hidden things.
    if (pressedNow) layout();
    SceneObject* now = pressTargetFor(hitInLayout(p.x, p.y));
    // A click needs the release to land on the object that was pressed; anywhere else the widgets
    // get only pointerUp.
    release(pressed_, now && now == pressed_.get());
  }
  routeExtraTouches();
}

// Extra fingers press, drag and release widgets the same way, each on its own.
void UiSystem::routeExtraTouches() {
  for (const TouchPoint& t : rt_.input().extraTouches()) {
    // Creates an empty slot for a finger not seen before. It stays empty if the finger came down
    // on no widget, and is erased when the finger lifts.
    Ref<SceneObject>& slot = touchPressed_[t.id];
    if (t.pressed)
      if (SceneObject* under = pressTargetFor(hitInLayout(t.position.x, t.position.y))) {
        press(slot, *under, t.position.x, t.position.y);
        rt_.input().markOnWidget(false, t.id, true);
      }
    if (SceneObject* held = slot.get(); held && t.held && !t.pressed)
      if (!slide(slot, pressTargetFor(hitInLayout(t.position.x, t.position.y)), t.position.x, t.position.y))
        for (auto& w : pressablesOn(*held))
          if (w) drag(*w, t.position.x, t.position.y);
    if (t.released) {
      if (slot) {
        SceneObject* now = pressTargetFor(hitInLayout(t.position.x, t.position.y));
        release(slot, now && now == slot.get());
      }
      touchPressed_.erase(t.id);
    }
  }
}

namespace {
bool slides(SceneObject& o) {
  auto* e = o.get<PointerEvents>();
  return e && e->slideOver;
}
}  // namespace

bool UiSystem::slide(Ref<SceneObject>& slot, SceneObject* under, float x, float y) {
  SceneObject* held = slot.get();
  // Only siblings trade a hold, and both need a PointerEvents with slideOver. Sliding from A to B
  // gives A pointerUp without a click and B pointerDown; lifting over B then clicks B alone.
  if (!held || !under || under == held || under->parent() != held->parent()) return false;
  if (!slides(*held) || !slides(*under)) return false;
  release(slot, false);
  press(slot, *under, x, y);
  return true;
}

void UiSystem::press(Ref<SceneObject>& slot, SceneObject& target, float x, float y) {
  // The slot is filled before any handler runs, so the hold is already on record while pointerDown
  // does its work.
  slot = &target;
  for (auto& w : pressablesOn(target)) {
    if (!w) continue;
    if (auto* b = dynamic_cast<Button*>(w.get())) {
      // Enter follows the last pressed button only if that button has holdsEnter; pressing any
      // other button clears the focus. Pressables that are not buttons leave it alone.
      if (b->holdsEnter)
        focus_ = b;
      else
        focus_.reset();
    }
    down(*w, x, y);
  }
}

void UiSystem::release(Ref<SceneObject>& slot, bool overSameTarget) {
  SceneObject* target = slot.get();
  // Emptied before the handlers run, so a handler that looks at this hold finds it already over.
  slot.reset();
  if (!target) return;
  auto list = pressablesOn(*target);
  // Every pointerUp comes before the first clicked. The references are tested again in each loop
  // because an earlier handler may have removed a component.
  for (auto& w : list)
    if (w) up(*w);
  if (overSameTarget && target->activeInHierarchy())
    for (auto& w : list)
      if (w) clickOn(*w);
}

// Ends holds on objects that went inactive: the slot is cleared, then widgets still marked pressed
// get pointerUp, with no click. Holds on active objects are left as they are.
void UiSystem::releaseIfGone() {
  std::vector<Ref<SceneObject>*> slots{&pressed_, &injected_};
  for (auto& [id, slot] : touchPressed_) slots.push_back(&slot);
  for (Ref<SceneObject>* held : slots) {
    SceneObject* o = held->get();
    if (!o || o->activeInHierarchy()) continue;
    held->reset();
    for (auto& w : pressablesOn(*o))
      if (w && w->pressed()) up(*w);
  }
}

// ---- keys

int UiSystem::keyFloor() const {
  // Finds the last node that covers the whole screen and catches the pointer, or -1 if none does.
  // Half a pixel of slack absorbs rounding: on a 1920 wide screen, a rectangle from 0.3 to 1919.7
  // still counts as full width.
  const float w = static_cast<float>(layout_.screenWidth), h = static_cast<float>(layout_.screenHeight);
  for (int i = static_cast<int>(layout_.nodes.size()) - 1; i >= 0; --i) {
    const UiNode& n = layout_.nodes[i];
    const ScreenRect& r = n.rect;
    bool coversScreen = r.x <= 0.5f && r.y <= 0.5f && r.x + r.width >= w - 0.5f && r.y + r.height >= h - 0.5f;
    if (coversScreen && catchesPointer(*n.object)) return i;
  }
  return -1;
}

bool UiSystem::reachableByKeys(const SceneObject& o) const {
  const int floor = keyFloor();
  if (floor < 0) return true;
  // The cover and the nodes after it are reachable. With 10 nodes and a cover at index 6, keys
  // reach 6 to 9 and nothing before them.
  for (size_t i = static_cast<size_t>(floor); i < layout_.nodes.size(); ++i)
    if (layout_.nodes[i].object == &o) return true;
  return false;
}

Button* UiSystem::focusedButton() const {
  auto ready = [this](Button* b) {
    return b && b->enabled() && b->interactable && b->object().activeInHierarchy() && reachableByKeys(b->object());
  };
  // The remembered button comes first, then the default buttons from the last canvas back to the
  // first. One that is disabled, inactive or under a cover is passed over, so the search goes on
  // to the next canvas.
  if (Button* b = focus_.get(); ready(b)) return b;
  auto canvases = canvasesInOrder(rt_);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
    if (Button* b = (*it)->defaultButton.get(); ready(b)) return b;
  return nullptr;
}

void UiSystem::routeKeys() {
  Input& in = rt_.input();
  // Moving with the keys hands Enter back to the highlight a screen keeps in
  // its canvas's default button, away from the last button clicked.
  for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Tab})
    if (in.pressed(k)) focus_.reset();
  if (in.pressed(Key::Enter))
    if (Button* b = focusedButton()) pressButton(*b);
  if (in.pressed(Key::Escape)) {
    auto canvases = canvasesInOrder(rt_);
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
      Button* b = (*it)->backButton.get();
      if (b && b->enabled() && b->interactable && b->object().activeInHierarchy()) {
        // Under a full-screen cover (an ad) the back key acts on nothing.
        if (reachableByKeys(b->object())) pressButton(*b);
        // The first usable back button settles the key even when it is covered, so Escape never
        // falls through to a canvas further back.
        break;
      }
    }
  }
}

// ---- animation

void UiSystem::advanceAnimations() {
  const Time& t = rt_.time();
  for (const UiNode& n : layout_.nodes)
    for (auto& c : n.object->components()) {
      // Fades are given both durations, while the toggle's knob moves by the unscaled one only.
      if (auto* g = componentAs<UiGraphic>(c.get())) g->advanceFade(t.frameDuration, t.unscaledFrameDuration);
      else if (auto* tg = componentAs<Toggle>(c.get())) tg->advanceKnob(t.unscaledFrameDuration);
    }
}

void UiSystem::syncToggleLooks() {
  for (const UiNode& n : layout_.nodes)
    if (Toggle* t = n.object->get<Toggle>()) t->applyLooks();
}

// ---- injection

namespace {
// An object without a UiRect yields an empty rectangle at the origin, so its centre is the
// bottom-left corner of the screen.
ScreenRect rectOf(const SceneObject& o) {
  const UiRect* r = o.get<UiRect>();
  return r ? r->screenRect() : ScreenRect{};
}
}  // namespace

// Says why a press at the centre of the object's nearest pressable would not reach it; callers
// read an empty answer as a clear way. The layout is fresh when it returns, which click and
// pointerDown rely on for their coordinates.
std::string UiSystem::pointerObstacle(SceneObject& obj) {
  if (!obj.activeInHierarchy()) return "the object is inactive";
  SceneObject* target = nearestPressable(obj);
  if (!target || !anyTakesPresses(pressablesOn(*target))) return "not a widget that takes presses";
  layout();
  const ScreenRect r = rectOf(*target);
  const float x = r.centerX(), y = r.centerY();
  // A rectangle at x 1900 that is 100 wide has its centre at 1950, which is off a 1920 wide screen
  // although part of it shows.
  if (x < 0 || y < 0 || x > static_cast<float>(layout_.screenWidth) || y > static_cast<float>(layout_.screenHeight))
    return "its centre is off the screen, at " + std::to_string(std::lround(x)) + ", " + std::to_string(std::lround(y));
  SceneObject* hit = hitInLayout(x, y);
  if (pressTargetFor(hit) == target) return "";
  if (!hit) return "nothing at its centre takes the pointer";
  return "covered by " + hit->path();
}

// Gives the centre without asking whether it is covered or on the screen; pointerObstacle answers
// that.
std::optional<Vec2f> UiSystem::pressPoint(SceneObject& obj) {
  SceneObject* target = obj.activeInHierarchy() ? nearestPressable(obj) : nullptr;
  if (!target) return std::nullopt;
  layout();
  const ScreenRect r = rectOf(*target);
  return Vec2f{r.centerX(), r.centerY()};
}

bool UiSystem::click(SceneObject& obj) {
  if (!pointerObstacle(obj).empty()) return false;
  SceneObject* target = nearestPressable(obj);
  const ScreenRect r = rectOf(*target);
  const float x = r.centerX(), y = r.centerY();
  // A slot of its own keeps this click apart from the real pointer's hold and from one begun by
  // pointerDown.
  Ref<SceneObject> slot;
  press(slot, *target, x, y);
  // The press may have moved or hidden things, as between two real frames.
  layout();
  SceneObject* now = pressTargetFor(hitInLayout(x, y));
  release(slot, now && now == target);
  // True means the press was delivered. If pointerDown moved or covered the target, it got
  // pointerUp but no click.
  return true;
}

bool UiSystem::pointerDown(SceneObject& obj) {
  if (!pointerObstacle(obj).empty()) return false;
  SceneObject* target = nearestPressable(obj);
  // There is one injected pointer, so pressing a second target first lets go of the other, without
  // a click.
  if (injected_ && injected_.get() != target) release(injected_, false);
  const ScreenRect r = rectOf(*target);
  press(injected_, *target, r.centerX(), r.centerY());
  return true;
}

// Skips the obstacle check, so a hold can end on a widget that has since been covered or hidden;
// it then gets pointerUp without a click. False means only that no pressable was found.
bool UiSystem::pointerUp(SceneObject& obj) {
  SceneObject* target = nearestPressable(obj);
  if (!target) return false;
  if (injected_.get() != target) {
    // Not held by this pointer: let go of it anyway, so a hold can always end.
    for (auto& w : pressablesOn(*target))
      if (w) up(*w);
    return true;
  }
  bool over = false;
  if (target->activeInHierarchy()) {
    layout();
    const ScreenRect r = rectOf(*target);
    SceneObject* now = pressTargetFor(hitInLayout(r.centerX(), r.centerY()));
    over = now == target;
  }
  release(injected_, over);
  return true;
}

bool UiSystem::setToggle(SceneObject& obj, bool on) {
  // Only a toggle a player could reach: nothing covers its centre.
  if (!pointerObstacle(obj).empty()) return false;
  SceneObject* target = nearestPressable(obj);
  Toggle* t = target ? target->get<Toggle>() : nullptr;
  if (!t || !t->enabled() || !t->interactable) return false;
  // Sets the state directly instead of pressing, so asking for the state it already has does not
  // flip it.
  guarded(*t, "setIsOn", [&] { t->setIsOn(on); });
  return true;
}

}  // namespace ih
