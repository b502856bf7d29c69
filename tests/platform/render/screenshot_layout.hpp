// What the screenshot program draws over the scene, shared with its test.
#pragma once

namespace ih::testing {

struct OverlayPanel {
  float x, y, w, h;  // pixels from the top-left corner
  int r, g, b;
};
inline constexpr OverlayPanel kOverlayPanel{24, 20, 120, 48, 20, 230, 40};

}  // namespace ih::testing
