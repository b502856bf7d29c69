/*
 * Flattens the active canvases into a depth-first list of nodes with pixel rectangles.
 * layoutCanvases works out the safe area, orders the root canvases and runs one UiLayoutPass over
 * them. The pass hands each parent's finished rectangle and pixel scale down to its children, so a
 * node is stored before its children are visited. On the way it also writes the results back into
 * each UiRect.
 */
#include "platform/ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace ih {

namespace {

// Sibling indices from the scene root down, preceded by the scene's place
// among the loaded scenes (the persistent scene last).
void hierarchyKey(Runtime& rt, SceneObject& o, std::vector<int>& key) {
  // Collected from the object upwards and then reversed: scene 0, root sibling 2, child 1 gives
  // {0, 2, 1}. Compared element by element, a parent sorts before its descendants.
  key.clear();
  for (SceneObject* p = &o; p; p = p->parent()) key.push_back(p->transform().siblingIndex());
  SceneObject* root = &o;
  while (root->parent()) root = root->parent();
  // One past the last index, kept when the root's scene isn't in the list.
  int sceneIndex = static_cast<int>(rt.scenes().size());
  for (size_t i = 0; i < rt.scenes().size(); ++i)
    if (rt.scenes()[i].get() == root->scene()) sceneIndex = static_cast<int>(i);
  key.push_back(sceneIndex);
  std::reverse(key.begin(), key.end());
}

// Starts at the parent, so the object's own canvas doesn't count. A disabled canvas above still
// does.
bool underAnotherCanvas(const SceneObject& o) {
  for (SceneObject* p = o.parent(); p; p = p->parent())
    if (p->get<Canvas>()) return true;
  return false;
}

}  // namespace

void canvasesInOrder(Runtime& rt, std::vector<Canvas*>& out) {
  struct Entry {
    Canvas* canvas;
    size_t listed;  // place in the registry: equal keys keep it
    std::vector<int> key;
  };
  // Kept between calls, keys and all: the layout runs twice a frame and would
  // otherwise allocate for every canvas each time.
  thread_local std::vector<Entry> entries;
  // Entries past n are left over from earlier calls, with old pointers, so sorting and copying
  // must stop at n.
  size_t n = 0;
  for (Canvas* c : detail::canvasRegistry(rt)) {
    SceneObject& o = c->object();
    if (&o.runtime() != &rt || c->destroyed() || o.pendingDestroy()) continue;
    if (!c->enabled() || !o.activeInHierarchy() || underAnotherCanvas(o)) continue;
    if (n == entries.size()) entries.emplace_back();
    Entry& e = entries[n];
    e.canvas = c;
    e.listed = n++;
    hierarchyKey(rt, o, e.key);
  }
  std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n), [](const Entry& a, const Entry& b) {
    if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
    if (a.key != b.key) return a.key < b.key;
    // std::sort isn't stable, so this last comparison is what keeps registry order.
    return a.listed < b.listed;
  });
  out.clear();
  for (size_t i = 0; i < n; ++i) out.push_back(entries[i].canvas);
}

std::vector<Canvas*> canvasesInOrder(Runtime& rt) {
  std::vector<Canvas*> out;
  canvasesInOrder(rt, out);
  return out;
}

// On a 1000 x 2000 screen, a 320 x 100 banner in the top left corner would cost 0.32 from the left
// but 0.05 from the top, so the result is 1000 x 1900.
ScreenRect safeArea(const std::vector<ScreenArea>& covered, int screenWidth, int screenHeight) {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  float left = 0, right = 0, bottom = 0, top = 0;
  for (const ScreenArea& a : covered) {
    float x0 = std::max(0.0f, a.x), y0 = std::max(0.0f, a.y);
    float x1 = std::min(w, a.x + a.width), y1 = std::min(h, a.y + a.height);
    // Areas wholly off the screen cost nothing, and an empty screen never reaches the divisions
    // below.
    if (x1 <= x0 || y1 <= y0 || w <= 0 || h <= 0) continue;
    // The inset each edge needs to clear the area, as a share of the screen.
    const float cut[4] = {x1, w - x0, y1, h - y0};  // left, right, bottom, top
    const float share[4] = {cut[0] / w, cut[1] / w, cut[2] / h, cut[3] / h};
    int best = 0;
    for (int i = 1; i < 4; ++i)
      if (share[i] < share[best]) best = i;
    float* edge[4] = {&left, &right, &bottom, &top};
    *edge[best] = std::max(*edge[best], cut[best]);
  }
  return {left, bottom, std::max(0.0f, w - left - right), std::max(0.0f, h - bottom - top)};
}

struct UiLayoutPass {
  UiLayout& out;
  ScreenRect safe;
  Canvas* canvas = nullptr;

  // Rectangles that don't meet give zero width or height, never a negative one.
  static ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }

  // Anchors are shares of the parent, while sizeDelta and anchoredPosition are canvas units scaled
  // to pixels. In a parent 800 wide with both anchors and the pivot at 0.5, sizeDelta 200,
  // position 10 and sx 2 give width 400, pivot at 420 and x = 220.
  static ScreenRect place(const UiRect& r, const ScreenRect& parent, float sx, float sy) {
    float minX = parent.x + parent.width * r.anchorMin.x;
    float minY = parent.y + parent.height * r.anchorMin.y;
    float maxX = parent.x + parent.width * r.anchorMax.x;
    float maxY = parent.y + parent.height * r.anchorMax.y;
    float w = (maxX - minX) + r.sizeDelta.x * sx;
    float h = (maxY - minY) + r.sizeDelta.y * sy;
    float pivotX = minX + (maxX - minX) * r.pivot.x + r.anchoredPosition.x * sx;
    float pivotY = minY + (maxY - minY) * r.pivot.y + r.anchoredPosition.y * sy;
    return {pivotX - w * r.pivot.x, pivotY - h * r.pivot.y, w, h};
  }

  // The transform's own scale shrinks or grows the rectangle about its pivot.
  static ScreenRect scaleAboutPivot(ScreenRect rect, Vec2 pivot, float kx, float ky) {
    // The pivot point must be taken before the size changes, since it is what stays put.
    float px = rect.x + rect.width * pivot.x, py = rect.y + rect.height * pivot.y;
    rect.width *= kx;
    rect.height *= ky;
    rect.x = px - rect.width * pivot.x;
    rect.y = py - rect.height * pivot.y;
    return rect;
  }

  void visit(SceneObject& o, const ScreenRect& parentRect, float sx, float sy, int parentIndex) {
    ScreenRect rect = parentRect;
    if (UiRect* r = o.get<UiRect>()) {
      const SafeArea* sa = o.get<SafeArea>();
      rect = place(*r, sa ? intersect(parentRect, safe) : parentRect, sx, sy);
      Vec3 ls = o.transform().localScale();
      // The sign is dropped, so a mirrored transform is laid out like an unmirrored one.
      float kx = std::fabs(ls.x), ky = std::fabs(ls.y);
      if (kx != 1 || ky != 1) {
        rect = scaleAboutPivot(rect, r->pivot, kx, ky);
        // The scale grows along with the rectangle, so size() still reports unscaled canvas units
        // and children inherit the factor.
        sx *= kx;
        sy *= ky;
      }
      // A sizeDelta below minus the anchor span turns the width negative: x 100 with width -30
      // becomes x 70 with width 30.
      if (rect.width < 0) rect.x += rect.width, rect.width = -rect.width;
      if (rect.height < 0) rect.y += rect.height, rect.height = -rect.height;
      record(*r, rect, sx, sy);
    }
    // An object without a UiRect still gets a node, with its parent's rectangle, so its children
    // have something to be placed in.
    visitChildren(o, rect, sx, sy, parentIndex);
  }

  void visitChildren(SceneObject& o, const ScreenRect& rect, float sx, float sy, int parentIndex) {
    int index = static_cast<int>(out.nodes.size());
    out.nodes.push_back({&o, canvas, rect, sy, parentIndex, 0});
    for (auto& child : o.children())
      if (child->activeSelf() && !child->pendingDestroy()) visit(*child, rect, sx, sy, index);
    // Reached by index, because the recursion may have moved the vector's storage. A leaf ends at
    // its own index plus one.
    out.nodes[index].subtreeEnd = static_cast<int>(out.nodes.size());
  }

  static void record(UiRect& r, const ScreenRect& rect, float sx, float sy) {
    r.screenRect_ = rect;
    r.size_ = {sx > 0 ? rect.width / sx : 0, sy > 0 ? rect.height / sy : 0};
    r.laidOut_ = true;
  }

  void layoutCanvas(Canvas& c) {
    canvas = &c;
    float s = c.scaleFor(out.screenWidth, out.screenHeight);
    c.scale_ = s;
    ScreenRect screen{0, 0, static_cast<float>(out.screenWidth), static_cast<float>(out.screenHeight)};
    // The root's UiRect takes the whole screen; its anchors and size aren't consulted.
    if (UiRect* r = c.object().get<UiRect>()) record(*r, screen, s, s);
    visitChildren(c.object(), screen, s, s, -1);
  }
};

void layoutCanvases(Runtime& rt, int screenWidth, int screenHeight, UiLayout& out) {
  out.nodes.clear();
  out.screenWidth = screenWidth;
  out.screenHeight = screenHeight;
  UiLayoutPass pass{out, safeArea(rt.screen().covered, screenWidth, screenHeight)};
  thread_local std::vector<Canvas*> canvases;
  canvasesInOrder(rt, canvases);
  for (Canvas* c : canvases) pass.layoutCanvas(*c);
}

}  // namespace ih
