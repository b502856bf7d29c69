#include "platform/ui/graphic.hpp"

namespace ih {

void UiGraphic::crossFadeAlpha(float alpha, float seconds, bool ignoreTimeScale) {
  if (!(seconds > 0)) {
    setAlpha(alpha);
    return;
  }
  fade_ = {true, ignoreTimeScale, color.a, alpha, seconds, 0};
}

void UiGraphic::setAlpha(float alpha) {
  fade_.active = false;
  color.a = alpha;
}

void UiGraphic::advanceFade(float scaledSeconds, float unscaledSeconds) {
  if (!fade_.active) return;
  fade_.elapsed += fade_.unscaled ? unscaledSeconds : scaledSeconds;
  // Frame times summed in floats fall a hair short of the duration; the
  // frame that reaches it (within that error) ends the fade.
  float t = clamp01(fade_.elapsed / fade_.duration);
  if (t > 1 - 1e-5f) t = 1;
  color.a = lerp(fade_.from, fade_.to, t);
  if (t >= 1) fade_.active = false;
}

}  // namespace ih
