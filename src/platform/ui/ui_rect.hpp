// UiRect: where a widget sits inside its parent's rectangle.
//
// Contract:
// - Anchors are fractions of the parent rectangle (0,0 bottom-left, 1,1
//   top-right). With anchorMin == anchorMax the widget has a fixed size
//   (sizeDelta) at a point of the parent; with them apart it stretches and
//   sizeDelta is what it has beyond the anchored area (negative = inset).
// - anchoredPosition moves the pivot away from its anchor point; pivot is a
//   fraction of the widget's own rectangle. Positions and sizes are in canvas
//   units (the 1920x1080 reference unless the canvas says otherwise).
// - The parent is the nearest ancestor with a UiRect, or the canvas itself.
//   Objects without a UiRect under a canvas pass their parent's rectangle on.
// - The transform's local scale (x, y) scales a widget and its children about
//   the pivot; the Z rotation turns how it is drawn (not where it is pressed).
// - screenRect() is filled by the last layout (UiSystem each frame, and the
//   drawing pass): pixels, origin bottom-left, like the pointer.
// - A SafeArea beside a UiRect places it in the part of its parent that the
//   screen's covered areas (ad banners) leave free, so nothing under it is
//   ever hidden or made unpressable by them; it follows them as they come
//   and go.
#pragma once

#include "platform/core/behaviour.hpp"
#include "platform/core/math.hpp"

namespace ih {

// An axis-aligned rectangle in screen pixels, origin bottom-left.
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool contains(float px, float py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
  float centerX() const { return x + width * 0.5f; }
  float centerY() const { return y + height * 0.5f; }
  bool operator==(const ScreenRect&) const = default;
};

class UiRect : public Component {
 public:
  IH_COMPONENT(UiRect)
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Stretches over the whole parent (anchors 0..1, no offsets).
  void fillParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
  // A fixed-size widget whose pivot sits `position` away from `anchor`.
  void place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
  }

  // The last layout's result in screen pixels (origin bottom-left).
  const ScreenRect& screenRect() const { return screenRect_; }
  // The last layout's size in canvas units.
  Vec2 size() const { return size_; }
  // Whether any layout has placed this rectangle yet.
  bool laidOut() const { return laidOut_; }

  template <class D>
  static void describe(D& d) {
    d.field("anchorMin", &UiRect::anchorMin);
    d.field("anchorMax", &UiRect::anchorMax);
    d.field("pivot", &UiRect::pivot);
    d.field("anchoredPosition", &UiRect::anchoredPosition);
    d.field("sizeDelta", &UiRect::sizeDelta);
  }

 private:
  friend struct UiLayoutPass;
  ScreenRect screenRect_;
  Vec2 size_{};
  bool laidOut_ = false;
};

// Marks a UiRect to be laid out inside the screen's safe area (see above).
class SafeArea : public Component {
 public:
  IH_COMPONENT(SafeArea)
  template <class D>
  static void describe(D&) {}
};

}  // namespace ih
