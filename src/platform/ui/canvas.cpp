#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

namespace ih {

std::vector<Canvas*>& detail::canvasRegistry() {
  // Never freed: canvases held by objects that outlive main() still unregister safely.
  static auto* all = new std::vector<Canvas*>;
  return *all;
}

void Canvas::onAttach() { detail::canvasRegistry().push_back(this); }

Canvas::~Canvas() {
  auto& all = detail::canvasRegistry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

float Canvas::scaleFor(int screenWidth, int screenHeight) const {
  if (!scaleWithScreen || referenceWidth <= 0 || referenceHeight <= 0 || screenWidth <= 0 || screenHeight <= 0)
    return 1;
  // Blending in log space keeps the blend symmetric: halfway between a 2x
  // and a 0.5x fit is 1x, not 1.25x.
  float logW = std::log2(static_cast<float>(screenWidth) / referenceWidth);
  float logH = std::log2(static_cast<float>(screenHeight) / referenceHeight);
  return std::exp2(lerp(logW, logH, clamp01(matchWidthOrHeight)));
}

}  // namespace ih
