// DragControlView: the on-screen steering wheel or joystick a player drags.
// It sits on the control's picture (a UI image), hands the pointer to the
// vehicle package's control beside it, and shows the control's state: the
// wheel picture turns with the wheel, the joystick's knob follows the stick.
#pragma once

#include "platform/ui/widgets.hpp"
#include "platform/vehicle/vehicle_controls.hpp"

namespace ih {

class DragControlView : public UiPressable {
 public:
  IH_COMPONENT(DragControlView)
  Ref<SceneObject> knob;  // the joystick's knob, moved with the stick

  void pointerDown(float x, float y) override;
  void pointerDrag(float x, float y) override;
  void pointerUp() override;
  void onLateFrame() override;
  void onHide() override;

  template <class D>
  static void describe(D& d) {
    d.field("knob", &DragControlView::knob);
  }

 private:
  // Keeps the control's centre and radius on the picture as the screen changes.
  void placeControl();
  SteeringWheelControl* wheel() const;
  JoystickControl* stick() const;
};

}  // namespace ih
