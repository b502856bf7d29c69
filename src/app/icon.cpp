/*
 * Draws the icon prefab to RGBA bytes on the CPU. drawIconPicture loads the prefab as a scene in a
 * Runtime of its own, runs one frame to lay it out and has the UI fill an ImGui draw list.
 * rasterizeDrawList then paints that list triangle by triangle into a float picture and converts
 * it to bytes. Colour comes from the vertices alone; the font texture is not sampled.
 */
#include "app/icon.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/data/scene_files.hpp"
#include "platform/ui/draw.hpp"
#include "platform/ui/ui_classes.hpp"
#include "platform/ui/ui_system.hpp"

namespace ih::app {

namespace {

// Channels run from 0 to 1 and colour is not premultiplied by alpha, which the blending in
// fillTriangle relies on.
struct Rgba {
  float r, g, b, a;
};

// Uses ImGui's own shift constants, so it follows whichever channel order ImGui is built with.
Rgba unpack(ImU32 c) {
  auto ch = [c](int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; };
  return {ch(IM_COL32_R_SHIFT), ch(IM_COL32_G_SHIFT), ch(IM_COL32_B_SHIFT), ch(IM_COL32_A_SHIFT)};
}

// Twice the signed area of the triangle a, b, (x, y), and 0 when the point lies on the line. For
// (0,0), (4,0) and (0,4) it gives 16.
float edge(ImVec2 a, ImVec2 b, float x, float y) { return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x); }

// A point exactly on an edge belongs to one of the two triangles sharing
// it: the edge counts for the triangle that runs it downwards (or leftwards
// when it is level), so seams are neither painted twice nor left open.
bool ownsEdge(ImVec2 a, ImVec2 b) { return b.y - a.y > 0 || (b.y == a.y && b.x - a.x < 0); }

// Fills one triangle, sampling at pixel centres, "source over" blending.
void fillTriangle(std::vector<Rgba>& px, int w, int h, const ImDrawVert& v0, const ImDrawVert& in1,
                  const ImDrawVert& in2) {
  float area = edge(v0.pos, in1.pos, in2.pos.x, in2.pos.y);
  if (area == 0) return;
  // One winding for every triangle, so the edge rule is the same for all.
  const ImDrawVert& v1 = area > 0 ? in1 : in2;
  // Swapping two corners flips the sign of the area, so from here on a point inside has three
  // values of 0 or more.
  const ImDrawVert& v2 = area > 0 ? in2 : in1;
  area = std::fabs(area);
  // The bounding box is cut to the picture, which keeps the pixel index in range. A triangle
  // wholly outside gives an empty loop.
  int x0 = std::max(0, static_cast<int>(std::floor(std::min({v0.pos.x, v1.pos.x, v2.pos.x}))));
  int x1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({v0.pos.x, v1.pos.x, v2.pos.x}))));
  int y0 = std::max(0, static_cast<int>(std::floor(std::min({v0.pos.y, v1.pos.y, v2.pos.y}))));
  int y1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({v0.pos.y, v1.pos.y, v2.pos.y}))));
  Rgba c0 = unpack(v0.col), c1 = unpack(v1.col), c2 = unpack(v2.col);
  // Each flag belongs to the edge opposite its corner, as e0, e1 and e2 do. Neighbours with the
  // same winding run a shared edge in opposite directions, so just one of them owns it.
  const bool own0 = ownsEdge(v1.pos, v2.pos), own1 = ownsEdge(v2.pos, v0.pos), own2 = ownsEdge(v0.pos, v1.pos);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      float e0 = edge(v1.pos, v2.pos, cx, cy), e1 = edge(v2.pos, v0.pos, cx, cy), e2 = edge(v0.pos, v1.pos, cx, cy);
      if (e0 < 0 || e1 < 0 || e2 < 0) continue;
      if ((e0 == 0 && !own0) || (e1 == 0 && !own1) || (e2 == 0 && !own2)) continue;
      // The three values add up to the area, so the weights add up to 1. With corners (0,0),
      // (4,0), (0,4) and the sample (0.5,0.5) they are 12, 2 and 2 of 16: 0.75, 0.125 and 0.125.
      float w0 = e0 / area, w1 = e1 / area, w2 = e2 / area;
      Rgba s{c0.r * w0 + c1.r * w1 + c2.r * w2, c0.g * w0 + c1.g * w1 + c2.g * w2, c0.b * w0 + c1.b * w1 + c2.b * w2,
             c0.a * w0 + c1.a * w1 + c2.a * w2};
      Rgba& d = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
      // Half-opaque white over opaque black gives alpha 1 and grey 0.5. Over an empty pixel,
      // dividing by a keeps the source colour unchanged; the test for 0 guards that division.
      float a = s.a + d.a * (1 - s.a);
      if (a <= 0) continue;
      d = {(s.r * s.a + d.r * d.a * (1 - s.a)) / a, (s.g * s.a + d.g * d.a * (1 - s.a)) / a,
           (s.b * s.a + d.b * d.a * (1 - s.a)) / a, a};
    }
}

}  // namespace

// Returns width * height * 4 bytes, top row first. Commands are painted in list order, so later
// ones cover earlier ones.
std::vector<uint8_t> rasterizeDrawList(const ImDrawList& dl, int width, int height) {
  std::vector<Rgba> px(static_cast<size_t>(width) * static_cast<size_t>(height), Rgba{0, 0, 0, 0});
  for (const ImDrawCmd& cmd : dl.CmdBuffer) {
    if (cmd.UserCallback) continue;
    for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
      const ImDrawIdx* idx = dl.IdxBuffer.Data + cmd.IdxOffset + i;
      // Indices count from the command's own vertex offset, not from the start of the buffer.
      const ImDrawVert* v = dl.VtxBuffer.Data + cmd.VtxOffset;
      fillTriangle(px, width, height, v[idx[0]], v[idx[1]], v[idx[2]]);
    }
  }
  std::vector<uint8_t> out(px.size() * 4);
  for (size_t i = 0; i < px.size(); ++i) {
    const Rgba& p = px[i];
    float ch[4] = {p.r, p.g, p.b, p.a};
    // Clamps, then rounds to nearest: 0.5 becomes 128.
    for (int k = 0; k < 4; ++k) out[i * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(std::lround(std::clamp(ch[k], 0.0f, 1.0f) * 255));
  }
  return out;
}

// Returns an empty vector, after logging an error, when the prefab cannot be loaded.
std::vector<uint8_t> drawIconPicture(const std::string& assetDir, int size) {
  registerUiClasses(ClassRegistry::global());
  Runtime rt;
  rt.setHeadless(true);
  UiSystem ui(rt);
  rt.addSystem(&ui);
  rt.registerScene("Icon", [&assetDir](Runtime& r, Scene&) {
    return instantiatePrefab(r, assetDir, "frontend/Icon", nullptr) != nullptr;
  });
  std::vector<uint8_t> pixels;
  if (rt.loadSceneNow("Icon")) {
    // The size must be set before the frame, which lays the canvas out for it.
    rt.screen().width = size;
    rt.screen().height = size;
    rt.frame(1.0 / 60.0);
    ImFontAtlas atlas;
    loadUiFonts(rt, atlas);
    unsigned char* tex = nullptr;
    int tw = 0, th = 0;
    atlas.GetTexDataAsRGBA32(&tex, &tw, &th);
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext(&atlas);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {static_cast<float>(size), static_cast<float>(size)};
    io.DeltaTime = 1 / 60.0f;
    ImGui::NewFrame();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    drawCanvases(rt, dl, size, size);
    pixels = rasterizeDrawList(dl, size, size);
    ImGui::EndFrame();
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    clearUiFonts(rt);
  } else {
    errorLog("the icon (prefabs/frontend/Icon.json) could not be drawn");
  }
  // ui is destroyed before rt, so it has to be taken out of the Runtime first.
  rt.removeSystem(&ui);
  return pixels;
}

}  // namespace ih::app
