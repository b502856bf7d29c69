// LockBadge: shows a padlock on a level button for as long as the button
// cannot be pressed, so a locked level reads as locked and not just grey.
#pragma once

#include "platform/core/behaviour.hpp"
#include "platform/ui/widgets.hpp"

namespace ih {

class LockBadge : public Behaviour {
 public:
  IH_COMPONENT(LockBadge)
  Ref<Button> button;
  Ref<SceneObject> lockIcon;

  void onStart() override { refresh(); }
  void onLateFrame() override { refresh(); }

  template <class D>
  static void describe(D& d) {
    d.field("button", &LockBadge::button);
    d.field("lockIcon", &LockBadge::lockIcon);
  }

 private:
  void refresh() {
    if (button && lockIcon && lockIcon->activeSelf() == button->interactable)
      lockIcon->setActive(!button->interactable);
  }
};

}  // namespace ih
