// Edits on what was just added to an ImGui draw list: the UI draws a widget
// with plain primitives, then scales, turns, recolours or clips the vertices
// it added. That keeps every picture simple and lets fills and press looks
// work the same on all of them.
#pragma once

#include <imgui.h>

#include <vector>

namespace ih::ui {

// Marks where a widget's vertices begin.
struct DrawMark {
  int vtx = 0, idx = 0, cmds = 0;
  static DrawMark of(const ImDrawList& dl) { return {dl.VtxBuffer.Size, dl.IdxBuffer.Size, dl.CmdBuffer.Size}; }
};

void scaleSince(ImDrawList& dl, DrawMark m, ImVec2 center, float k);
// Turns by `degrees` counter-clockwise as seen on screen.
void rotateSince(ImDrawList& dl, DrawMark m, ImVec2 center, float degrees);
void multiplyAlphaSince(ImDrawList& dl, DrawMark m, float k);
// Blends each vertex colour with `bottom` by how far down it sits in [top, bottom].
void verticalGradientSince(ImDrawList& dl, DrawMark m, float topY, float bottomY, ImU32 bottomTint);

// A convex region: points p with n.x*(p.x - o.x) + n.y*(p.y - o.y) >= 0 for every plane.
struct HalfPlane {
  ImVec2 origin, normal;
};
using ConvexRegion = std::vector<HalfPlane>;

// Keeps only the parts of the triangles added since `m` that lie inside any
// of `regions` (regions must not overlap). Returns false, leaving the
// vertices as they are, when the added primitives span several draw commands.
bool clipSince(ImDrawList& dl, DrawMark m, const std::vector<ConvexRegion>& regions);

// Regions that keep `amount` (0..1) of the rectangle [a, b] (screen
// coordinates, y down) for each fill method.
std::vector<ConvexRegion> horizontalFill(ImVec2 a, ImVec2 b, float amount, bool fromRight);
std::vector<ConvexRegion> verticalFill(ImVec2 a, ImVec2 b, float amount, bool fromTop);
// origin: 0 top, 1 right, 2 bottom, 3 left.
std::vector<ConvexRegion> radialFill(ImVec2 a, ImVec2 b, float amount, int origin, bool clockwise);

}  // namespace ih::ui
