#include "mechanics/scene_props.hpp"

#include <cmath>

#include "platform/core/runtime.hpp"

namespace ih {

// SpinLogic ------------------------------------------------------------------
//
// The stored pointer value is the negated axis, so a steady drag turns by the
// axis once and by twice the axis every frame after: the turntable picks up
// speed under a held pointer. Coasting takes 0.05 off above 0.5 and adds 0.05
// below it, in that order, so it settles near half a degree a frame.

void SpinLogic::onFrame() {
  const Input& in = input();
  if (in.pointerPressed()) {
    f_difX = 0;
    return;
  }
  if (in.pointerHeld()) {
    f_difX = std::fabs(f_lastX - in.pointerAxisX());
    if (f_lastX < in.pointerAxisX()) {
      i_direction = -1;
      turn(-f_difX);
    }
    if (f_lastX > in.pointerAxisX()) {
      i_direction = 1;
      turn(f_difX);
    }
    f_lastX = -in.pointerAxisX();
    return;
  }
  if (f_difX > 0.5f) f_difX -= 0.05f;
  if (f_difX < 0.5f) f_difX += 0.05f;
  turn(f_difX * static_cast<float>(i_direction));
}

void SpinLogic::turn(float degrees) { transform().rotate({0, degrees, 0}, /*inWorld=*/true); }

}  // namespace ih
