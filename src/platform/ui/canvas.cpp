#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/runtime.hpp"

namespace ih {

std::vector<Canvas*>& detail::canvasRegistry(const Runtime& rt) { return rt.perRun<CanvasList>().all; }

void Canvas::onAttach() {
  list_ = &object().runtime().perRun<CanvasList>();
  list_->all.push_back(this);
}

// The list outlives every object of its Runtime.
Canvas::~Canvas() {
  if (list_) list_->all.erase(std::remove(list_->all.begin(), list_->all.end(), this), list_->all.end());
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
