/*
 * Edits the tail of a draw list, meaning whatever was appended after a DrawMark was taken.
 * Scaling, turning, fading and tinting change those vertices in place, from m.vtx to the end, so
 * the mark must be taken just before the primitives it is meant to cover. clipSince instead takes
 * the marked triangles out, cuts them against half planes and appends the pieces again. The fill
 * functions build the regions it cuts with.
 */
#include "platform/ui/draw_edit.hpp"

#include <cmath>

namespace ih::ui {

namespace {

constexpr float kPiF = 3.14159265358979f;

// Blends the four bytes separately, so the channel order doesn't matter. Callers keep t within
// 0..1; 0 to 255 at t = 0.5 gives 127.5, rounded to 128.
ImU32 lerpColor(ImU32 a, ImU32 b, float t) {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    auto c = static_cast<ImU32>(std::lround(ca + (cb - ca) * t));
    out |= (c > 255 ? 255u : c) << shift;
  }
  return out;
}

// Treats each byte as a share of 255, so white leaves the other colour unchanged. Adding 127
// rounds instead of truncating.
ImU32 mulColor(ImU32 a, ImU32 b) {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    ImU32 c = (((a >> shift) & 0xFF) * ((b >> shift) & 0xFF) + 127) / 255;
    out |= c << shift;
  }
  return out;
}

// Texture coordinates and colour move with the position, so a cut edge continues the triangle's
// picture and gradient.
ImDrawVert lerpVert(const ImDrawVert& a, const ImDrawVert& b, float t) {
  ImDrawVert v;
  v.pos = {a.pos.x + (b.pos.x - a.pos.x) * t, a.pos.y + (b.pos.y - a.pos.y) * t};
  v.uv = {a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t};
  v.col = lerpColor(a.col, b.col, t);
  return v;
}

// Positive on the kept side, scaled by the normal's length. Only the sign and ratios are used, so
// normals need not be unit length.
float side(const HalfPlane& h, ImVec2 p) {
  return h.normal.x * (p.x - h.origin.x) + h.normal.y * (p.y - h.origin.y);
}

// Sutherland-Hodgman against one plane.
void clipPolygon(std::vector<ImDrawVert>& poly, const HalfPlane& h, std::vector<ImDrawVert>& scratch) {
  scratch.clear();
  // An empty polygon skips the loop, so the modulo below never divides by zero.
  size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const ImDrawVert& cur = poly[i];
    const ImDrawVert& next = poly[(i + 1) % n];
    float dc = side(h, cur.pos), dn = side(h, next.pos);
    if (dc >= 0) scratch.push_back(cur);
    // The two distances lie on different sides here, so their difference is never zero: 3 and -1
    // cross at t = 0.75.
    if ((dc >= 0) != (dn >= 0)) scratch.push_back(lerpVert(cur, next, dc / (dc - dn)));
  }
  poly.swap(scratch);
}

ImVec2 direction(float radians) { return {std::cos(radians), std::sin(radians)}; }

}  // namespace

void scaleSince(ImDrawList& dl, DrawMark m, ImVec2 c, float k) {
  for (int i = m.vtx; i < dl.VtxBuffer.Size; ++i) {
    ImVec2& p = dl.VtxBuffer[i].pos;
    p = {c.x + (p.x - c.x) * k, c.y + (p.y - c.y) * k};
  }
}

void rotateSince(ImDrawList& dl, DrawMark m, ImVec2 c, float degrees) {
  // Screen y points down, so a visual counter-clockwise turn is a negative
  // angle in these coordinates.
  float r = -degrees * kPiF / 180.0f, cs = std::cos(r), sn = std::sin(r);
  for (int i = m.vtx; i < dl.VtxBuffer.Size; ++i) {
    ImVec2& p = dl.VtxBuffer[i].pos;
    float dx = p.x - c.x, dy = p.y - c.y;
    // For 90 degrees cs is 0 and sn is -1, so a point 10 to the right of c lands 10 above it.
    p = {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
  }
}

void multiplyAlphaSince(ImDrawList& dl, DrawMark m, float k) {
  for (int i = m.vtx; i < dl.VtxBuffer.Size; ++i) {
    ImU32& col = dl.VtxBuffer[i].col;
    float a = static_cast<float>((col >> IM_COL32_A_SHIFT) & 0xFF) * k;
    // Clamped before packing, because a k above 1 would otherwise spill out of the alpha byte.
    auto ai = static_cast<ImU32>(std::lround(a < 0 ? 0 : (a > 255 ? 255 : a)));
    col = (col & ~IM_COL32_A_MASK) | (ai << IM_COL32_A_SHIFT);
  }
}

void verticalGradientSince(ImDrawList& dl, DrawMark m, float topY, float bottomY, ImU32 bottomTint) {
  float span = bottomY - topY;
  if (span <= 0) return;
  for (int i = m.vtx; i < dl.VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl.VtxBuffer[i];
    float t = (v.pos.y - topY) / span;
    // Vertices beyond the span, such as an anti-aliasing fringe, take the colour of the nearer
    // end.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    v.col = lerpColor(v.col, mulColor(v.col, bottomTint), t);
  }
}

bool clipSince(ImDrawList& dl, DrawMark m, const std::vector<ConvexRegion>& regions) {
  // With an unchanged command count, every index since the mark belongs to the last command, the
  // only one adjusted below.
  if (dl.CmdBuffer.Size != m.cmds || dl.CmdBuffer.Size == 0) return false;
  ImDrawCmd& cmd = dl.CmdBuffer.back();
  const int idxCount = dl.IdxBuffer.Size - m.idx;
  if (idxCount <= 0) return true;

  // Copy the triangles out, then take them off the list.
  std::vector<ImDrawVert> tris;
  tris.reserve(static_cast<size_t>(idxCount));
  // Indices count from the command's VtxOffset, not from the start of the buffer.
  for (int i = m.idx; i < dl.IdxBuffer.Size; ++i) tris.push_back(dl.VtxBuffer[static_cast<int>(cmd.VtxOffset) + dl.IdxBuffer[i]]);
  dl.VtxBuffer.resize(m.vtx);
  dl.IdxBuffer.resize(m.idx);
  // Resizing doesn't move ImGui's write cursors or its next index, so they are set back by hand.
  dl._VtxWritePtr = dl.VtxBuffer.Data + m.vtx;
  dl._IdxWritePtr = dl.IdxBuffer.Data + m.idx;
  dl._VtxCurrentIdx = static_cast<unsigned int>(m.vtx) - cmd.VtxOffset;
  // PrimReserve adds the count of each surviving piece again.
  cmd.ElemCount -= static_cast<unsigned int>(idxCount);

  std::vector<ImDrawVert> poly, scratch;
  for (size_t t = 0; t + 2 < tris.size(); t += 3)
    for (const ConvexRegion& region : regions) {
      // Each region starts from the whole triangle and adds its own piece, so an overlap would be
      // drawn twice.
      poly.assign(tris.begin() + static_cast<long>(t), tris.begin() + static_cast<long>(t) + 3);
      for (const HalfPlane& h : region) {
        clipPolygon(poly, h, scratch);
        if (poly.size() < 3) break;
      }
      if (poly.size() < 3) continue;
      const int n = static_cast<int>(poly.size());
      dl.PrimReserve((n - 2) * 3, n);
      // Read after PrimReserve, which may start a new vertex offset and reset the index.
      unsigned int base = dl._VtxCurrentIdx;
      for (const ImDrawVert& v : poly) dl.PrimWriteVtx(v.pos, v.uv, v.col);
      // Clipping keeps the polygon convex, so a fan from its first corner fills it: 5 corners give
      // 3 triangles.
      for (int k = 1; k + 1 < n; ++k) {
        dl.PrimWriteIdx(static_cast<ImDrawIdx>(base));
        dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + static_cast<unsigned int>(k)));
        dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + static_cast<unsigned int>(k) + 1));
      }
    }
  return true;
}

// One plane whose normal points at the kept side. From x 100 to 300 with amount 0.25 it stands at
// 150, or at 250 from the right.
std::vector<ConvexRegion> horizontalFill(ImVec2 a, ImVec2 b, float amount, bool fromRight) {
  float w = b.x - a.x;
  if (fromRight) return {{{{b.x - w * amount, 0}, {1, 0}}}};
  return {{{{a.x + w * amount, 0}, {-1, 0}}}};
}

std::vector<ConvexRegion> verticalFill(ImVec2 a, ImVec2 b, float amount, bool fromTop) {
  float h = b.y - a.y;
  if (fromTop) return {{{{0, a.y + h * amount}, {0, -1}}}};
  return {{{{0, b.y - h * amount}, {0, 1}}}};
}

std::vector<ConvexRegion> radialFill(ImVec2 a, ImVec2 b, float amount, int origin, bool clockwise) {
  // Angles in screen coordinates (y down), where a growing angle turns clockwise.
  static const float kStart[4] = {-90, 0, 90, 180};
  ImVec2 c{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
  // The double modulo brings negative origins into range: -1 becomes 3.
  float start = kStart[((origin % 4) + 4) % 4] * kPiF / 180.0f;
  float sweep = amount * 2 * kPiF * (clockwise ? 1.0f : -1.0f);
  float sign = clockwise ? 1.0f : -1.0f;
  // A wedge of at most half a turn is the meeting of two half planes.
  auto wedge = [&](float from, float span) {
    ImVec2 d0 = direction(from), d1 = direction(from + span);
    // Each normal points into the wedge. A clockwise quarter from the top gets normals right and
    // up, leaving the top right quarter.
    return ConvexRegion{{c, {-d0.y * sign, d0.x * sign}}, {c, {d1.y * sign, -d1.x * sign}}};
  };
  std::vector<ConvexRegion> out;
  float half = kPiF * sign;
  if (std::fabs(sweep) <= kPiF) {
    out.push_back(wedge(start, sweep));
  } else {
    out.push_back(wedge(start, half));
    // Two planes can't describe more than half a turn, so 0.75 becomes wedges of 180 and 90
    // degrees that meet along one edge.
    out.push_back(wedge(start + half, sweep - half));
  }
  return out;
}

}  // namespace ih::ui
