// Small self-contained behaviours that dress a scene; none talks to the rest
// of the game.
//   SpinLogic  a turntable: dragged round by the pointer, it coasts on at
//              about half a degree a frame in the last direction it was turned.
#pragma once

#include <cstdint>

#include "platform/core/behaviour.hpp"

namespace ih {

class SpinLogic : public Behaviour {
 public:
  IH_COMPONENT(SpinLogic)
  float f_lastX = 0;
  float f_difX = 0.5f;
  float f_steps = 0;  // kept for scene data; no step reads it
  int32_t i_direction = 1;

  void onFrame() override;

  template <class D>
  static void describe(D& d) {
    d.field("f_lastX", &SpinLogic::f_lastX);
    d.field("f_difX", &SpinLogic::f_difX);
    d.field("f_steps", &SpinLogic::f_steps);
    d.field("i_direction", &SpinLogic::i_direction);
  }

 private:
  void turn(float degrees);
};

}  // namespace ih
