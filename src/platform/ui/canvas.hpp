// Canvas: the root of a tree of widgets, covering the whole screen.
//
// Contract:
// - A canvas scales its widgets from a reference resolution (1920x1080 by
//   default) to the screen: the width ratio and the height ratio are blended
//   in log space by matchWidthOrHeight (0 = follow the width, 1 = follow the
//   height, 0.5 = halfway), so a 16:9 screen of any size shows the same
//   layout and a 4:3 screen keeps sizes between the two fits.
// - Canvases draw in sortOrder (lowest first); equal orders go in hierarchy
//   order. Later widgets draw on top and take presses first.
// - A canvas under another canvas is part of its parent's tree (its own
//   sortOrder is ignored).
// - backButton names a button that the Escape key presses while this canvas
//   is active; defaultButton is the one Enter presses when no other button
//   has the keyboard focus.
#pragma once

#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/core/ref.hpp"

namespace ih {

class Button;

struct CanvasList;

class Canvas : public Behaviour {
 public:
  IH_COMPONENT(Canvas)
  float referenceWidth = 1920;
  float referenceHeight = 1080;
  float matchWidthOrHeight = 0.5f;
  // When false, one canvas unit is one pixel whatever the screen.
  bool scaleWithScreen = true;
  int sortOrder = 0;
  Ref<Button> backButton;
  Ref<Button> defaultButton;

  // Pixels per canvas unit for a screen of this size.
  float scaleFor(int screenWidth, int screenHeight) const;
  // The last layout's pixels per canvas unit.
  float scaleFactor() const { return scale_; }

  ~Canvas() override;

  template <class D>
  static void describe(D& d) {
    d.field("referenceWidth", &Canvas::referenceWidth);
    d.field("referenceHeight", &Canvas::referenceHeight);
    d.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    d.field("scaleWithScreen", &Canvas::scaleWithScreen);
    d.field("sortOrder", &Canvas::sortOrder);
    d.field("backButton", &Canvas::backButton);
    d.field("defaultButton", &Canvas::defaultButton);
  }

 protected:
  void onAttach() override;

 private:
  friend struct UiLayoutPass;
  float scale_ = 1;
  CanvasList* list_ = nullptr;
};

// Every attached canvas of a run, kept on its Runtime.
struct CanvasList {
  std::vector<Canvas*> all;
};

namespace detail {
std::vector<Canvas*>& canvasRegistry(const Runtime& rt);
}  // namespace detail

}  // namespace ih
