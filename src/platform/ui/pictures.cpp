/*
 * Draws named pictures into an ImGui draw list from plain primitives, fitted to the rectangle from
 * a (top left) to b (bottom right). drawPicture picks the shape by name: simple ones are drawn on
 * the spot, wheels and pedals have their own functions, and names starting with icon_ go to
 * drawIcon without the prefix. Icons and wheels are described on a unit square that Icon maps to
 * pixels. Later primitives cover earlier ones, so the order of calls inside a picture matters.
 * drawSoftShadow works differently: it computes a mesh and writes the vertices and indices itself.
 */
#include "platform/ui/pictures.hpp"

#include <imgui_internal.h>  // the draw list's white texel, for shapes written vertex by vertex

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/draw_marks.hpp"
#include "platform/ui/draw_edit.hpp"

namespace ih::ui {

namespace {

constexpr float kPiF = 3.14159265358979f;

// Multiplies the alpha already there, so a picture that is fading keeps its fainter parts in
// proportion. The result is truncated: 255 at 0.45 gives 114.
ImU32 withAlpha(ImU32 col, float k) {
  float a = static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF) * k;
  return (col & ~IM_COL32_A_MASK) | (static_cast<ImU32>(std::clamp(a, 0.0f, 255.0f)) << IM_COL32_A_SHIFT);
}

// Alpha stays as it is. Nothing clamps the channels, so k must stay within 0..1 or one would spill
// into its neighbour.
ImU32 darker(ImU32 col, float k) {
  auto ch = [&](int shift) { return static_cast<ImU32>(static_cast<float>((col >> shift) & 0xFF) * k) << shift; };
  return ch(IM_COL32_R_SHIFT) | ch(IM_COL32_G_SHIFT) | ch(IM_COL32_B_SHIFT) | (col & IM_COL32_A_MASK);
}

// An outline is stroked along the ellipse's edge, half its thickness falling on either side, so
// callers that must stay inside a rectangle shrink it first.
void ellipse(ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 col, bool filled, float thickness = 1) {
  ImVec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  float rx = (b.x - a.x) * 0.5f, ry = (b.y - a.y) * 0.5f;
  if (rx <= 0 || ry <= 0) return;
  // More segments for larger shapes: a radius of 100 pixels gets 60, and the limit of 96 is
  // reached at 160.
  int n = std::clamp(static_cast<int>(std::max(rx, ry) * 0.6f), 16, 96);
  for (int i = 0; i < n; ++i) {
    // Stops one step short of the full turn; the fill and the closed stroke join the last point to
    // the first.
    float t = 2 * kPiF * static_cast<float>(i) / static_cast<float>(n);
    dl.PathLineTo({c.x + std::cos(t) * rx, c.y + std::sin(t) * ry});
  }
  if (filled) dl.PathFillConvex(col);
  else dl.PathStroke(col, ImDrawFlags_Closed, thickness);
}

// An icon drawn on a unit square (0,0 top-left, 1,1 bottom-right) placed in
// the middle of the picture's rectangle.
struct Icon {
  // Held by reference, so an Icon must not outlive the draw list.
  ImDrawList& dl;
  // Top left corner of the square in pixels; s below is its side, and p() maps unit coordinates
  // with the two.
  ImVec2 o;
  float s;
  ImU32 col;
  ImVec2 p(float x, float y) const { return {o.x + x * s, o.y + y * s}; }
  // Strokes scale with the icon but never go under one pixel: 0.11 is about 7 pixels at size 64,
  // and 1 at size 5.
  float t(float k) const { return std::max(1.0f, k * s); }
  void line(float x0, float y0, float x1, float y1, float w) const { dl.AddLine(p(x0, y0), p(x1, y1), col, t(w)); }
  void poly(std::initializer_list<ImVec2> pts, float w, bool closed = false) const {
    for (ImVec2 q : pts) dl.PathLineTo(p(q.x, q.y));
    dl.PathStroke(col, closed ? ImDrawFlags_Closed : 0, t(w));
  }
  // The points must outline a convex shape, which is all PathFillConvex fills properly; hollow
  // shapes are put together from several calls.
  void fill(std::initializer_list<ImVec2> pts) const {
    for (ImVec2 q : pts) dl.PathLineTo(p(q.x, q.y));
    dl.PathFillConvex(col);
  }
  void rect(float x0, float y0, float x1, float y1, float r = 0) const { dl.AddRectFilled(p(x0, y0), p(x1, y1), col, r * s); }
  void circle(float cx, float cy, float r) const { dl.AddCircleFilled(p(cx, cy), r * s, col, 0); }
  void ring(float cx, float cy, float r, float w) const { dl.AddCircle(p(cx, cy), r * s, col, 0, t(w)); }
  // Angles start at the right and grow clockwise, since y points down: 180 to 360 is the upper
  // half.
  void arc(float cx, float cy, float r, float fromDeg, float toDeg, float w) const {
    dl.PathArcTo(p(cx, cy), r * s, fromDeg * kPiF / 180, toDeg * kPiF / 180, 0);
    dl.PathStroke(col, 0, t(w));
  }
  void star(float cx, float cy, float outer, float inner) const {
    ImVec2 pts[10];
    for (int i = 0; i < 10; ++i) {
      // Ten points 36 degrees apart, starting straight up and alternating between the outer and
      // inner radius.
      float ang = -kPiF / 2 + static_cast<float>(i) * kPiF / 5;
      float r = (i % 2 == 0 ? outer : inner);
      pts[i] = p(cx + std::cos(ang) * r, cy + std::sin(ang) * r);
    }
    ImVec2 c = p(cx, cy);
    // A star isn't convex, so it is filled as triangles round its centre.
    for (int i = 0; i < 10; ++i) dl.AddTriangleFilled(c, pts[i], pts[(i + 1) % 10], col);
  }
};

void drawIcon(ImDrawList& dl, std::string_view name, ImVec2 a, ImVec2 b, ImU32 col) {
  float s = std::min(b.x - a.x, b.y - a.y);
  // The largest square that fits, centred: a 200 x 100 rectangle gives a side of 100, starting 50
  // in from the left.
  Icon ic{dl, {(a.x + b.x - s) * 0.5f, (a.y + b.y - s) * 0.5f}, s, col};
  const float w = 0.11f;  // stroke width
  if (name == "pause") {
    ic.rect(0.22f, 0.15f, 0.42f, 0.85f, 0.06f);
    ic.rect(0.58f, 0.15f, 0.78f, 0.85f, 0.06f);
  } else if (name == "play") {
    ic.fill({{0.28f, 0.14f}, {0.86f, 0.5f}, {0.28f, 0.86f}});
  } else if (name == "stop") {
    ic.rect(0.2f, 0.2f, 0.8f, 0.8f, 0.08f);
  } else if (name == "settings") {
    for (int i = 0; i < 8; ++i) {
      float ang = static_cast<float>(i) * kPiF / 4, cs = std::cos(ang), sn = std::sin(ang);
      // Coordinates along and across the tooth, turned by its angle. For the tooth pointing down,
      // q(0.28, -0.08) is (0.58, 0.78).
      auto q = [&](float along, float across) {
        return ImVec2{0.5f + cs * along - sn * across, 0.5f + sn * along + cs * across};
      };
      ic.fill({q(0.28f, -0.08f), q(0.46f, -0.06f), q(0.46f, 0.06f), q(0.28f, 0.08f)});
    }
    // The ring covers radii 0.155 to 0.285, just enough to overlap the teeth, which begin at 0.28.
    ic.ring(0.5f, 0.5f, 0.22f, 0.13f);
  } else if (name == "back" || name == "left") {
    ic.poly({{0.62f, 0.18f}, {0.3f, 0.5f}, {0.62f, 0.82f}}, w * 1.3f);
    // Both names share the chevron; only "back" gets a shaft.
    if (name == "back") ic.line(0.32f, 0.5f, 0.84f, 0.5f, w * 1.3f);
  } else if (name == "right") {
    ic.poly({{0.38f, 0.18f}, {0.7f, 0.5f}, {0.38f, 0.82f}}, w * 1.3f);
  } else if (name == "up") {
    ic.poly({{0.18f, 0.62f}, {0.5f, 0.3f}, {0.82f, 0.62f}}, w * 1.3f);
  } else if (name == "down") {
    ic.poly({{0.18f, 0.38f}, {0.5f, 0.7f}, {0.82f, 0.38f}}, w * 1.3f);
  } else if (name == "home") {
    ic.fill({{0.5f, 0.12f}, {0.9f, 0.5f}, {0.1f, 0.5f}});
    ic.rect(0.22f, 0.48f, 0.78f, 0.88f, 0.03f);
  } else if (name == "restart") {
    ic.arc(0.5f, 0.52f, 0.3f, -60, 230, w);
    // The arrowhead sits over the start of the arc, at -60 degrees, beside the 70 degree gap.
    ic.fill({{0.56f, 0.06f}, {0.8f, 0.28f}, {0.5f, 0.36f}});
  } else if (name == "close") {
    ic.line(0.22f, 0.22f, 0.78f, 0.78f, w * 1.3f);
    ic.line(0.78f, 0.22f, 0.22f, 0.78f, w * 1.3f);
  } else if (name == "check") {
    ic.poly({{0.16f, 0.52f}, {0.4f, 0.76f}, {0.86f, 0.26f}}, w * 1.4f);
  } else if (name == "sound" || name == "mute") {
    ic.rect(0.12f, 0.38f, 0.3f, 0.62f);
    ic.fill({{0.28f, 0.38f}, {0.52f, 0.16f}, {0.52f, 0.84f}, {0.28f, 0.62f}});
    // The speaker above is shared; the name only decides between sound waves and a cross.
    if (name == "sound") {
      ic.arc(0.5f, 0.5f, 0.16f, -50, 50, w * 0.8f);
      ic.arc(0.5f, 0.5f, 0.32f, -50, 50, w * 0.8f);
    } else {
      ic.line(0.62f, 0.36f, 0.88f, 0.64f, w);
      ic.line(0.88f, 0.36f, 0.62f, 0.64f, w);
    }
  } else if (name == "music") {
    ic.circle(0.3f, 0.74f, 0.12f);
    ic.circle(0.72f, 0.66f, 0.12f);
    ic.line(0.4f, 0.74f, 0.4f, 0.2f, w * 0.8f);
    ic.line(0.82f, 0.66f, 0.82f, 0.12f, w * 0.8f);
    ic.fill({{0.36f, 0.16f}, {0.86f, 0.06f}, {0.86f, 0.2f}, {0.36f, 0.3f}});
  } else if (name == "lock" || name == "unlock") {
    // The closed shackle is a full half circle with two legs. The open one sits 0.06 higher, stops
    // at 330 degrees and has no right leg.
    if (name == "lock") ic.arc(0.5f, 0.42f, 0.2f, 180, 360, w);
    else ic.arc(0.5f, 0.36f, 0.2f, 180, 330, w);
    ic.line(0.3f, 0.42f, 0.3f, 0.5f, w);
    if (name == "lock") ic.line(0.7f, 0.42f, 0.7f, 0.5f, w);
    // Drawn last, from 0.48 down, so it covers the ends of the legs at 0.5.
    ic.rect(0.18f, 0.48f, 0.82f, 0.9f, 0.08f);
  } else if (name == "star") {
    ic.star(0.5f, 0.54f, 0.46f, 0.19f);
  } else if (name == "coin") {
    ic.circle(0.5f, 0.5f, 0.42f);
    // Details in the coin's own colour would vanish on the disc, so they use a darker shade.
    Icon inner{dl, ic.o, ic.s, darker(col, 0.72f)};
    inner.ring(0.5f, 0.5f, 0.3f, 0.05f);
    inner.star(0.5f, 0.52f, 0.2f, 0.08f);
  } else if (name == "cart") {
    ic.poly({{0.06f, 0.2f}, {0.2f, 0.2f}, {0.3f, 0.66f}, {0.8f, 0.66f}}, w * 0.8f);
    ic.fill({{0.22f, 0.3f}, {0.9f, 0.3f}, {0.82f, 0.56f}, {0.28f, 0.56f}});
    ic.circle(0.36f, 0.82f, 0.08f);
    ic.circle(0.74f, 0.82f, 0.08f);
  } else if (name == "fuel") {
    ic.rect(0.16f, 0.14f, 0.6f, 0.9f, 0.06f);
    Icon glass{dl, ic.o, ic.s, withAlpha(col, 0.45f)};
    glass.rect(0.24f, 0.22f, 0.52f, 0.42f, 0.03f);
    ic.poly({{0.6f, 0.36f}, {0.76f, 0.36f}, {0.76f, 0.72f}, {0.86f, 0.72f}, {0.86f, 0.28f}, {0.74f, 0.16f}}, w * 0.6f);
  } else if (name == "plus" || name == "minus") {
    ic.line(0.2f, 0.5f, 0.8f, 0.5f, w * 1.3f);
    if (name == "plus") ic.line(0.5f, 0.2f, 0.5f, 0.8f, w * 1.3f);
  } else if (name == "info") {
    ic.ring(0.5f, 0.5f, 0.4f, w * 0.7f);
    ic.circle(0.5f, 0.3f, 0.06f);
    ic.rect(0.45f, 0.42f, 0.55f, 0.74f, 0.02f);
  } else if (name == "trophy") {
    ic.fill({{0.26f, 0.14f}, {0.74f, 0.14f}, {0.68f, 0.46f}, {0.5f, 0.58f}, {0.32f, 0.46f}});
    // The handles are half circles facing outwards: 90 to 270 degrees is the left half, -90 to 90
    // the right.
    ic.arc(0.26f, 0.3f, 0.12f, 90, 270, w * 0.6f);
    ic.arc(0.74f, 0.3f, 0.12f, -90, 90, w * 0.6f);
    ic.rect(0.45f, 0.56f, 0.55f, 0.76f);
    ic.rect(0.3f, 0.76f, 0.7f, 0.88f, 0.03f);
  } else if (name == "hand") {
    ic.rect(0.36f, 0.1f, 0.52f, 0.6f, 0.08f);
    ic.rect(0.3f, 0.46f, 0.8f, 0.9f, 0.14f);
  } else {
    // A name with no icon draws an empty rounded box, so a misspelt name shows up on screen
    // instead of leaving a gap.
    ic.dl.AddRect(ic.p(0.1f, 0.1f), ic.p(0.9f, 0.9f), col, 0.15f * s, 0, ic.t(0.06f));
  }
}

// A car's steering wheel: a thick rim, three spokes (left, right, down) to a
// padded hub, and a pale band at the top so the player sees how far it turns.
void drawCarWheel(ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 col) {
  // The shorter side decides the size, so the wheel stays round in an oblong rectangle.
  float s = std::min(b.x - a.x, b.y - a.y);
  Icon ic{dl, {(a.x + b.x - s) * 0.5f, (a.y + b.y - s) * 0.5f}, s, col};
  Icon shade{dl, ic.o, ic.s, darker(col, 0.7f)};
  // Covers radii 0.36 to 0.48. The side spokes below reach 0.41, so they end inside the rim and
  // leave no gap.
  ic.ring(0.5f, 0.5f, 0.42f, 0.12f);
  shade.ring(0.5f, 0.5f, 0.365f, 0.018f);  // the rim's inner edge, so it reads as round
  // Spokes widen towards the rim like moulded ones.
  ic.fill({{0.36f, 0.45f}, {0.36f, 0.58f}, {0.09f, 0.6f}, {0.09f, 0.43f}});
  ic.fill({{0.64f, 0.45f}, {0.91f, 0.43f}, {0.91f, 0.6f}, {0.64f, 0.58f}});
  ic.fill({{0.44f, 0.6f}, {0.56f, 0.6f}, {0.6f, 0.9f}, {0.4f, 0.9f}});
  // The hub goes over the inner ends of the spokes, then a darker pad over the hub, then a dot in
  // the main colour that stands out against the pad.
  ic.rect(0.33f, 0.37f, 0.67f, 0.65f, 0.09f);
  shade.rect(0.37f, 0.41f, 0.63f, 0.61f, 0.07f);
  ic.circle(0.5f, 0.51f, 0.05f);
  Icon mark{dl, ic.o, ic.s, withAlpha(col, 0.55f)};
  mark.rect(0.46f, 0.04f, 0.54f, 0.16f, 0.02f);
}

// A ship's wheel: a double rim on eight spokes that run on past it into
// turned handles, round a hub. The top handle is paler: the helmsman's mark
// for the rudder amidships.
void drawShipWheel(ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 col) {
  float s = std::min(b.x - a.x, b.y - a.y);
  Icon ic{dl, {(a.x + b.x - s) * 0.5f, (a.y + b.y - s) * 0.5f}, s, col};
  Icon shade{dl, ic.o, ic.s, darker(col, 0.7f)};
  Icon mark{dl, ic.o, ic.s, withAlpha(col, 0.55f)};
  for (int i = 0; i < 8; ++i) {
    // Starts at -90 degrees, which makes i = 0 the top spoke, the one whose handle takes the paler
    // colour below.
    float ang = -kPiF / 2 + static_cast<float>(i) * kPiF / 4, cs = std::cos(ang), sn = std::sin(ang);
    auto q = [&](float along, float across) {
      return ImVec2{0.5f + cs * along - sn * across, 0.5f + sn * along + cs * across};
    };
    // Spokes run to 0.34, a little past the outer rim's edge at 0.33, where the collar of the
    // handle begins.
    ic.fill({q(0.05f, -0.026f), q(0.05f, 0.026f), q(0.34f, 0.02f), q(0.34f, -0.02f)});
    const Icon& h = i == 0 ? mark : ic;
    // Handle: a collar outside the rim, a swelling grip and a round end.
    h.fill({q(0.33f, -0.034f), q(0.33f, 0.034f), q(0.37f, 0.034f), q(0.37f, -0.034f)});
    h.fill({q(0.37f, -0.022f), q(0.37f, 0.022f), q(0.41f, 0.036f), q(0.44f, 0.026f), q(0.44f, -0.026f),
            q(0.41f, -0.036f)});
    ImVec2 end = q(0.462f, 0);
    h.circle(end.x, end.y, 0.034f);
  }
  // Both rims are drawn after the spokes and cover them. They span 0.27 to 0.33 and 0.22 to 0.25,
  // so the spokes show in the gap between.
  ic.ring(0.5f, 0.5f, 0.3f, 0.06f);
  ic.ring(0.5f, 0.5f, 0.235f, 0.03f);
  ic.circle(0.5f, 0.5f, 0.1f);
  shade.circle(0.5f, 0.5f, 0.055f);
}

void drawPedal(ImDrawList& dl, ImVec2 a, ImVec2 b, ImU32 col) {
  float w = b.x - a.x, h = b.y - a.y;
  dl.AddRectFilled(a, b, col, std::min(w, h) * 0.18f);
  // The ridges fade with the pedal: black at alpha 0.22 on an opaque one, about 0.11 on one at
  // half alpha.
  ImU32 ridge = withAlpha(IM_COL32(0, 0, 0, 255), 0.22f * static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF) / 255.0f);
  for (int i = 1; i <= 4; ++i) {
    // The four ridges start at 0.25, 0.44, 0.63 and 0.82 of the height, each 0.06 high.
    float y = a.y + h * (0.12f + 0.19f * static_cast<float>(i) - 0.06f);
    dl.AddRectFilled({a.x + w * 0.18f, y}, {b.x - w * 0.18f, y + h * 0.06f}, ridge, h * 0.03f);
  }
}

}  // namespace

void drawSoftShadow(ImDrawList& dl, ImVec2 a, ImVec2 b, float rounding, float strength) {
  // Six rounded rectangles, each a little larger and fainter, with soft
  // (one pixel) edges, stacked. Drawn instead as the bands between their
  // edges, each in the colour the layers over it add up to, every pixel is
  // blended once rather than up to six times.
  constexpr int kLayers = 6;
  // Follows the height: 200 pixels give 16, and the upper limit of 24 is reached at 300.
  const float spread = std::clamp((b.y - a.y) * 0.08f, 2.0f, 24.0f);
  // The outline of the layer grown by `spread * k`; larger k lies outside
  // smaller k all the way round, so outlines of any k never cross.
  struct Outline {
    ImVec2 lo, hi;
    float radius;
  };
  auto layerAt = [&](float k) {
    float grow = spread * k;
    // The shift down by half the spread makes the shadow fall below the box. With spread 16 and k
    // = 1 the top edge lies 3.2 under a.y and the bottom edge 24 under b.y, while each side grows
    // by 9.6.
    Outline o{{a.x - grow * 0.6f, a.y - grow * 0.3f + spread * 0.5f}, {b.x + grow * 0.6f, b.y + grow + spread * 0.5f}, 0};
    // One pixel less than half of either side, so opposite corner arcs never meet, and never
    // negative.
    o.radius = std::max(0.0f, std::min({rounding + grow, (o.hi.x - o.lo.x) * 0.5f - 1, (o.hi.y - o.lo.y) * 0.5f - 1}));
    return o;
  };
  // Each layer's alpha, as the stacked rectangles had it.
  float alphas[kLayers];
  bool any = false;
  for (int i = 0; i < kLayers; ++i) {
    float k = static_cast<float>(i + 1) / kLayers;
    float alpha = strength * 0.16f * (1.0f - k * 0.7f);
    // Cut down to whole 255ths, as a packed colour stores them. At strength 1 the innermost layer
    // gets 36 and the outermost 12.
    alphas[i] = static_cast<float>(static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255)) / 255;
    any = any || alphas[i] > 0;
  }
  // A strength too low to show leaves before anything is added to the draw list.
  if (!any) return;

  // Corner arcs as finely cut as a circle of the largest radius would be.
  float widest = layerAt(1).radius;
  int steps = 2;
  // Lets an arc stray at most 0.3 pixels from the true circle, within the clamp: a radius of 40
  // needs about 25.6 segments, so 7 per corner. Smaller radii than 0.3 keep two steps, which also
  // avoids dividing by zero.
  if (widest > 0.3f) steps = std::clamp(static_cast<int>(std::ceil(kPiF / std::acos(1 - 0.3f / widest) / 4)), 2, 12);
  // Every outline has the same number of points whatever its k, so point p on one can be joined to
  // point p on the next.
  const int points = 4 * (steps + 1);
  // Point p of an outline, and the way out there.
  auto at = [&](const Outline& o, int p, ImVec2* normal) {
    int corner = p / (steps + 1), step = p % (steps + 1);
    // Top-left, top-right, bottom-right, bottom-left: clockwise on screen.
    float angle = kPiF * (1.0f + 0.5f * static_cast<float>(corner)) +
                  0.5f * kPiF * static_cast<float>(step) / static_cast<float>(steps);
    // Centre of the corner's arc, one radius in from both edges.
    float cx = corner == 0 || corner == 3 ? o.lo.x + o.radius : o.hi.x - o.radius;
    float cy = corner < 2 ? o.lo.y + o.radius : o.hi.y - o.radius;
    if (normal) *normal = {std::cos(angle), std::sin(angle)};
    return ImVec2{cx + std::cos(angle) * o.radius, cy + std::sin(angle) * o.radius};
  };

  // Along the way out from a point of the outline, each layer's soft edge
  // runs from fully there half a pixel inside its outline to gone half a
  // pixel outside; how far k moves for half a pixel differs round the
  // outline. Those 12 places, in order, are where the colour changes its
  // slope: an outline through each, with the colour all layers give there.
  constexpr int kEdges = 2 * kLayers;
  // Grouped by outline point: the places for point p take kEdges entries in a row from p * kEdges.
  std::vector<float> edgeK(static_cast<size_t>(points * kEdges));
  std::vector<ImU32> edgeColour(edgeK.size());
  for (int p = 0; p < points; ++p) {
    float half[kLayers], inner[kLayers];
    for (int i = 0; i < kLayers; ++i) {
      float k = static_cast<float>(i + 1) / kLayers;
      ImVec2 n;
      ImVec2 p0 = at(layerAt(k - 0.01f), p, &n), p1 = at(layerAt(k + 0.01f), p, nullptr);
      // Pixels the outline moves outwards per unit of k, measured across a small step. With spread
      // 16 it is 16 at the bottom but only 4.8 at the top.
      float speed = ((p1.x - p0.x) * n.x + (p1.y - p0.y) * n.y) / 0.02f;
      // The floor of 0.5 keeps the division finite where the outline hardly moves, so half is at
      // most 1.
      half[i] = 0.5f / std::max(speed, 0.5f);
      inner[i] = k - half[i];
    }
    float* ks = &edgeK[static_cast<size_t>(p * kEdges)];
    for (int i = 0; i < kLayers; ++i) ks[2 * i] = inner[i], ks[2 * i + 1] = inner[i] + 2 * half[i];
    // Neighbouring soft edges can overlap. At the top with spread 16, half is about 0.104 while
    // layers are 0.167 apart, so the next layer's inner place comes before this one's outer place.
    std::sort(ks, ks + kEdges);
    for (int e = 0; e < kEdges; ++e) {
      float clear = 1;
      // What still shows through all layers: each lets through 1 minus its alpha times its
      // coverage, which falls from 1 at the inner place to 0 at the outer. Two full layers of 0.1
      // leave 0.81, a shadow of 0.19.
      for (int i = 0; i < kLayers; ++i) clear *= 1 - alphas[i] * std::clamp((inner[i] + 2 * half[i] - ks[e]) / (2 * half[i]), 0.0f, 1.0f);
      edgeColour[static_cast<size_t>(p * kEdges + e)] = IM_COL32(10, 20, 40, static_cast<int>(std::lround((1 - clear) * 255)));
    }
  }

  const ImVec2 uv = dl._Data->TexUvWhitePixel;
  // Pushed before reserving, because a change of texture may open a new draw command and reserved
  // indices are counted on the current one.
  dl.PushTextureID(shadowTexture());
  // Must match exactly what the loops below write, as the PrimWrite calls don't grow the buffers.
  // 32 points give 384 vertices and 90 + 2112 indices.
  dl.PrimReserve((points - 2) * 3 + (kEdges - 1) * points * 6, kEdges * points);
  const unsigned base = dl._VtxCurrentIdx;
  for (int e = 0; e < kEdges; ++e)
    for (int p = 0; p < points; ++p) {
      // Stored point by point but written outline by outline, so vertex e * points + p is point p
      // of outline e, the numbering the index loops rely on.
      size_t at_ = static_cast<size_t>(p * kEdges + e);
      // The lower limit stops a very wide soft edge from pulling the innermost outlines too far
      // into the box.
      dl.PrimWriteVtx(at(layerAt(std::max(edgeK[at_], -0.5f)), p, nullptr), uv, edgeColour[at_]);
    }
  // The middle, inside the innermost outline: a fan.
  for (int p = 1; p + 1 < points; ++p)
    for (unsigned v : {0u, static_cast<unsigned>(p), static_cast<unsigned>(p + 1)})
      dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + v));
  for (int e = 0; e + 1 < kEdges; ++e)
    for (int p = 0; p < points; ++p) {
      unsigned in0 = base + static_cast<unsigned>(e * points + p);
      // The modulo joins the last point to the first and closes the band. The outermost outline
      // has alpha 0, so the shadow ends without a visible edge.
      unsigned in1 = base + static_cast<unsigned>(e * points + (p + 1) % points);
      unsigned out0 = in0 + static_cast<unsigned>(points), out1 = in1 + static_cast<unsigned>(points);
      for (unsigned v : {in0, out0, out1, in0, out1, in1}) dl.PrimWriteIdx(static_cast<ImDrawIdx>(v));
    }
  dl.PopTextureID();
}

bool isKnownPicture(std::string_view name) {
  // Has to be kept in step with the names drawPicture tests; the empty name counts as known and is
  // a plain rectangle.
  static const char* kShapes[] = {"", "rect", "rounded", "pill", "panel", "gradient", "circle", "ring",
                                  "triangle", "arrow", "wheel", "car_wheel", "ship_wheel", "pedal"};
  for (const char* n : kShapes)
    if (name == n) return true;
  // Any name with this prefix passes, even one drawIcon has no drawing for. On a shorter name
  // substr returns what there is.
  return name.substr(0, 5) == "icon_";
}

void drawPicture(ImDrawList& dl, std::string_view name, ImVec2 a, ImVec2 b, ImU32 col, const PictureStyle& style) {
  float w = b.x - a.x, h = b.y - a.y;
  if (w <= 0 || h <= 0) return;
  // Half the shorter side, the most a corner can be rounded: a cornerRadius of 24 on a box 30 high
  // becomes 15.
  float maxRadius = std::min(w, h) * 0.5f;
  if (name.empty() || name == "rect") {
    dl.AddRectFilled(a, b, col);
  } else if (name == "rounded") {
    dl.AddRectFilled(a, b, col, std::min(style.cornerRadius, maxRadius));
  } else if (name == "pill") {
    dl.AddRectFilled(a, b, col, maxRadius);
  } else if (name == "panel" || name == "gradient") {
    // Taken before the rectangle is added, so the gradient recolours its vertices and nothing
    // drawn earlier.
    DrawMark m = DrawMark::of(dl);
    dl.AddRectFilled(a, b, col, name == "panel" ? std::min(style.cornerRadius, maxRadius) : 0);
    verticalGradientSince(dl, m, a.y, b.y, style.gradientTint);
  } else if (name == "circle") {
    ellipse(dl, a, b, col, true);
  } else if (name == "ring") {
    float t = std::min(w, h) * 0.12f;
    // Pulled in by half the stroke so the ring stays inside the rectangle: at 100 x 100 the stroke
    // is 12 wide and its path lies 6 in.
    ellipse(dl, {a.x + t / 2, a.y + t / 2}, {b.x - t / 2, b.y - t / 2}, col, false, t);
  } else if (name == "triangle") {
    dl.AddTriangleFilled({(a.x + b.x) * 0.5f, a.y}, {b.x, b.y}, {a.x, b.y}, col);
  } else if (name == "arrow") {
    float cx = (a.x + b.x) * 0.5f;
    dl.AddTriangleFilled({cx, a.y}, {b.x, a.y + h * 0.55f}, {a.x, a.y + h * 0.55f}, col);
    // The shaft starts at 0.54, slightly under the head's base at 0.55, so no seam shows between
    // them.
    dl.AddRectFilled({cx - w * 0.18f, a.y + h * 0.54f}, {cx + w * 0.18f, b.y}, col, w * 0.05f);
  } else if (name == "wheel" || name == "car_wheel") {
    drawCarWheel(dl, a, b, col);
  } else if (name == "ship_wheel") {
    drawShipWheel(dl, a, b, col);
  } else if (name == "pedal") {
    drawPedal(dl, a, b, col);
  } else if (name.substr(0, 5) == "icon_") {
    drawIcon(dl, name.substr(5), a, b, col);
  } else {
    // Unknown names get an outline at least 2 pixels thick, which keeps the mistake visible at
    // small sizes.
    float t = std::max(2.0f, std::min(w, h) * 0.05f);
    dl.AddRect(a, b, col, std::min(12.0f, maxRadius), 0, t);
  }
}

}  // namespace ih::ui
