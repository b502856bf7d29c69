// UiSystem: lays out the canvases each frame, routes the pointer and the
// keys to widgets, and advances fades and switch animations.
//
// Contract:
// - Add it with Runtime::addSystem (it removes itself when destroyed). It
//   works the same headless; only drawing (drawCanvases) needs a window.
// - At the start of each frame (after input, before the scene change) it
//   lays out for Runtime::screen() and routes this frame's pointer: a press
//   goes to the topmost widget under the pointer (sort order, then hierarchy
//   order); a release ends the press, and is a click when it happens over
//   the same widget. Handlers therefore run before any onFrame of the frame.
//   Each press that reaches a widget is marked on the input (markOnWidget),
//   pointer or finger, until it lifts.
// - Keys: Enter clicks the focused button (the last button pressed that
//   holdsEnter, until an arrow key or Tab moves on; else the topmost canvas's defaultButton); Escape clicks the backButton of the
//   topmost canvas that names an active one. Keys reach only what a press
//   could: nothing drawn below the topmost graphic that covers the whole
//   screen and takes the pointer (a full-screen ad, a dimmed panel).
// - After the late step it advances cross-fades (scaled or unscaled frame
//   time) and lays out again, so screenRect() reads what will be drawn.
// - Injection (tests, automation scripts): click, pointerDown and pointerUp
//   are a pointer at the centre of the named object's nearest pressable (at
//   or above it), routed at once as a real one is: the topmost widget there
//   takes it, so a widget under a panel or a full-screen ad is not pressed.
//   They return false when that pointer would not reach it (pointerObstacle
//   says why: inactive, not pressable or not interactable, off the screen,
//   covered by what). pointerUp ends the hold of pointerDown, a click only
//   over the same widget; on anything else it lets go without a click, so a
//   hold can always end. setToggle sets a toggle that such a pointer would
//   reach (active, interactable, not covered).
#pragma once

#include <map>

#include <optional>
#include <string>

#include "platform/core/runtime.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class UiSystem : public System {
 public:
  explicit UiSystem(Runtime& rt);
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void beginFrame() override;
  void afterFrame() override;
  void endFrame() override;
  void sceneUnloading() override;
  // While the game is held, presses still reach the widgets (a full-screen ad's close button).
  void heldFrame(double) override { beginFrame(); }

  // Lays out now for the current screen (also done twice a frame). The
  // layout is dropped at the end of each frame, when objects may go.
  void layout();
  const UiLayout& lastLayout() const { return layout_; }

  // The topmost object under a screen point (pixels, origin bottom-left)
  // whose graphic takes the pointer, or nullptr. Lays out first.
  SceneObject* hitTest(float x, float y);
  // The object that would hear a press at this point (nullptr if none, or
  // if the press would be swallowed by a graphic with no widget above it).
  SceneObject* pressTargetAt(float x, float y);

  // Injection.
  // Empty when a pointer at `obj`'s centre reaches it; else why not.
  std::string pointerObstacle(SceneObject& obj);
  bool click(SceneObject& obj);
  // Where such a pointer lands (pixels, origin bottom-left): a finger put
  // there is routed like any other. Nothing when nothing there takes presses.
  std::optional<Vec2f> pressPoint(SceneObject& obj);
  bool pointerDown(SceneObject& obj);
  bool pointerUp(SceneObject& obj);
  bool setToggle(SceneObject& obj, bool on);

  // The widget holding the keyboard focus (nullptr when none).
  Button* focusedButton() const;
  // Whether keys can reach `o` in the last layout: it is not drawn below a
  // full-screen cover.
  bool reachableByKeys(const SceneObject& o) const;
  void setFocus(Button* b) { focus_ = b; }

 private:
  void routePointer();
  void routeKeys();
  // Index of the topmost layout node that covers the whole screen and takes
  // the pointer; -1 when there is none.
  int keyFloor() const;
  // `slot` holds what a pointer presses: pressed_ for the pointer, one entry
  // of touchPressed_ for each extra finger.
  // A held press sliding from one slide-over control onto a sibling moves to it.
  bool slide(Ref<SceneObject>& slot, SceneObject* under, float x, float y);
  void press(Ref<SceneObject>& slot, SceneObject& target, float x, float y);
  void release(Ref<SceneObject>& slot, bool overSameTarget);
  void routeExtraTouches();
  void releaseIfGone();
  SceneObject* hitInLayout(float x, float y) const;
  SceneObject* pressTargetFor(SceneObject* hit) const;
  void advanceAnimations();
  void syncToggleLooks();

  Runtime& rt_;
  UiLayout layout_;
  Ref<SceneObject> pressed_;   // the object a pointer press is on
  Ref<SceneObject> injected_;  // the object an injected pointerDown holds
  std::map<long long, Ref<SceneObject>> touchPressed_;  // by finger
  Ref<SceneObject> hovered_;
  Ref<Button> focus_;
};

// Pressable widgets on `obj` or its nearest ancestor that has any; enabled only.
SceneObject* nearestPressable(SceneObject& obj);

// The text of the Label on `obj` (or on its first descendant that has one);
// nullopt when there is none. For automation scripts.
std::optional<std::string> labelText(SceneObject& obj);

}  // namespace ih
