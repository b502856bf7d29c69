// ObjectSwitch: shows or hides an object from a widget binding (a panel's
// close button, a hint's OK). Acts on `target`, or on its own object.
#pragma once

#include "platform/core/behaviour.hpp"

namespace ih {

class ObjectSwitch : public Behaviour {
 public:
  IH_COMPONENT(ObjectSwitch)
  Ref<SceneObject> target;

  void Show() { subject().setActive(true); }
  void Hide() { subject().setActive(false); }
  void Flip() { subject().setActive(!subject().activeSelf()); }

  template <class D>
  static void describe(D& d) {
    d.field("target", &ObjectSwitch::target);
    d.method("Show", &ObjectSwitch::Show);
    d.method("Hide", &ObjectSwitch::Hide);
    d.method("Flip", &ObjectSwitch::Flip);
  }

 private:
  SceneObject& subject() { return target ? *target : object(); }
};

}  // namespace ih
