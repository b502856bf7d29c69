/*
 * Passes the pointer to the SteeringWheelControl or JoystickControl found through this object's
 * parents, and each late frame shows that control's state on the picture. Either control may be
 * absent, so each step checks for both.
 */
#include "mechanics/drag_control_view.hpp"

#include "platform/ui/ui_rect.hpp"

namespace ih {

SteeringWheelControl* DragControlView::wheel() const { return object().getInParent<SteeringWheelControl>(true); }
JoystickControl* DragControlView::stick() const { return object().getInParent<JoystickControl>(true); }

void DragControlView::placeControl() {
  auto* rect = object().get<UiRect>();
  if (!rect || !rect->laidOut()) return;
  const ScreenRect& r = rect->screenRect();
  Vec2 center{r.centerX(), r.centerY()};
  // Half the shorter side: a 300 by 200 picture gives 100.
  float radius = std::min(r.width, r.height) * 0.5f;
  if (auto* w = wheel()) {
    w->center = center;
    w->radius = radius;
  }
  if (auto* j = stick()) {
    j->center = center;
    j->radius = radius;
  }
}

void DragControlView::pointerDown(float x, float y) {
  UiPressable::pointerDown(x, y);
  // Placed before the press is passed on, so the control already has the picture's present centre
  // and radius.
  placeControl();
  if (auto* w = wheel()) w->pointerDown({x, y});
  if (auto* j = stick()) j->pointerDown({x, y});
}

void DragControlView::pointerDrag(float x, float y) {
  if (auto* w = wheel()) w->drag({x, y});
  if (auto* j = stick()) j->drag({x, y});
}

void DragControlView::pointerUp() {
  UiPressable::pointerUp();
  if (auto* w = wheel()) w->pointerUp();
  if (auto* j = stick()) j->pointerUp();
}

// A picture hidden mid-drag may never get its pointer-up, so the control is let go here.
void DragControlView::onHide() {
  if (auto* w = wheel()) w->pointerUp();
  if (auto* j = stick()) j->pointerUp();
}

void DragControlView::onLateFrame() {
  placeControl();
  // Clockwise on screen is a negative turn about Z.
  if (auto* w = wheel()) transform().setLocalEulerAngles({0, 0, -w->shownAngle()});
  if (auto* j = stick(); j && knob)
    if (auto* k = knob->get<UiRect>()) {
      auto* rect = object().get<UiRect>();
      // With sizeDelta.x at 200 the reach is 70, so an axis value of 0.5 moves the knob 35.
      float reach = rect ? rect->sizeDelta.x * 0.35f : 100;
      k->anchoredPosition = {j->axes().x * reach, j->axes().y * reach};
    }
}

}  // namespace ih
