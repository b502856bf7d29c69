// Layout: places every widget of the active canvases on a screen of a given
// size, and lists them in drawing order.
//
// Contract:
// - Only canvases active in the hierarchy (and enabled) are laid out, and
//   inside them only objects active in the hierarchy.
// - The list is in drawing order: canvases by sortOrder then hierarchy order,
//   each canvas depth first, parents before children, siblings in order.
//   The last node under a point is the topmost.
// - Each UiRect on the way gets its screenRect() and size() updated.
// - A UiRect with a SafeArea is placed within its parent's rectangle cut to
//   the safe area (safeArea below).
#pragma once

#include <vector>

#include "platform/core/runtime.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_rect.hpp"

namespace ih {

struct UiNode {
  SceneObject* object = nullptr;
  Canvas* canvas = nullptr;  // the root canvas the node belongs to
  ScreenRect rect;           // pixels, origin bottom-left
  float scale = 1;           // pixels per canvas unit, with the transform scales on the way
  int parent = -1;           // index of the parent node, -1 for a canvas
  int subtreeEnd = 0;        // one past the last node of this node's subtree
};

struct UiLayout {
  std::vector<UiNode> nodes;
  int screenWidth = 0, screenHeight = 0;
};

// The active root canvases of `rt`, in drawing order.
std::vector<Canvas*> canvasesInOrder(Runtime& rt);
// The same into `out` (its storage reused: nothing allocated once warm).
void canvasesInOrder(Runtime& rt, std::vector<Canvas*>& out);
// The largest rectangle of a screen of this size clear of `covered`: each
// covered area is cut off along the screen edge where that costs the
// smallest share of the screen (a corner banner costs its height off the top
// or bottom, not its width off a side).
ScreenRect safeArea(const std::vector<ScreenArea>& covered, int screenWidth, int screenHeight);
// Lays out every active canvas of `rt` for a screen of this size.
void layoutCanvases(Runtime& rt, int screenWidth, int screenHeight, UiLayout& out);

}  // namespace ih
