#include "platform/render/imgui_gl.hpp"

#include <imgui.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/core/draw_marks.hpp"
#include "platform/render/gl_util.hpp"
#include "platform/render/overlay.hpp"

namespace ih {

namespace {

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// The same result where the texel is the atlas's white one.
const char* kUiSolidFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

bool opaqueVertex(const ImDrawVert& v) { return ((v.col >> IM_COL32_A_SHIFT) & 0xFF) == 0xFF; }
bool onWhite(const ImDrawVert& v, ImVec2 white) { return v.uv.x == white.x && v.uv.y == white.y; }

uint64_t hashBytes(uint64_t h, const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// A frame's shadows seldom number more than a few dozen; past this the
// screen is busy with moving ones, drawn as triangles.
constexpr size_t kMostKeptShadows = 64;
// Frames a kept picture waits unused (a dialog over the menu) before it goes.
constexpr long long kKeptFrames = 120;

void setAttributes() {
  auto at = [](size_t off) { return reinterpret_cast<void*>(off); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
}

// A one-byte texture of coverage, read back as (1, 1, 1, coverage): white
// with the coverage in alpha, as four bytes would draw it.
void uploadCoverage(GLuint tex, int w, int h, const unsigned char* pixels, GLint filter) {
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
}

}  // namespace

void splitUiCommand(const ImDrawList& list, const ImDrawCmd& cmd, ImVec2 whiteUv, bool fontAtlas, bool opaqueTexture,
                    std::vector<UiRun>& out) {
  out.clear();
  const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
  const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
  const unsigned count = cmd.ElemCount - cmd.ElemCount % 3;
  for (unsigned i = 0; i < count; i += 3) {
    const ImDrawVert& a = vtx[idx[i]];
    const ImDrawVert& b = vtx[idx[i + 1]];
    const ImDrawVert& c = vtx[idx[i + 2]];
    bool textured = !(fontAtlas && onWhite(a, whiteUv) && onWhite(b, whiteUv) && onWhite(c, whiteUv));
    // Plain colour is always blended: a driver pipeline of its own for opaque
    // plain colour costs a CPU driver more memory (about 0.7 MiB) than
    // blending those pixels costs it time.
    bool blended = !textured || !(opaqueVertex(a) && opaqueVertex(b) && opaqueVertex(c) && opaqueTexture);
    if (!out.empty() && out.back().textured == textured && out.back().blended == blended)
      out.back().count += 3;
    else
      out.push_back({i, 3, textured, blended});
  }
}

FontBuild::FontBuild(const Runtime& rt) {
  const FontLoader& load = fontLoader(rt);
  if (!load || !ImGui::GetCurrentContext()) return;
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (atlas.IsBuilt() && atlas.TexID) return;  // an earlier window's, kept as refreshFonts keeps it
  worker_ = std::thread([this, load, atlas = ImGui::GetIO().Fonts] {
    made_ = load(*atlas);
    atlas->Build();
  });
}

FontBuild::~FontBuild() {
  if (worker_.joinable()) worker_.join();
}

bool FontBuild::take() {
  if (!worker_.joinable()) return false;
  worker_.join();
  if (made_) std::exchange(made_, {})();
  return true;
}

ImGuiGl::~ImGuiGl() {
  if (fontTex_) glDeleteTextures(1, &fontTex_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ibo_) glDeleteBuffers(1, &ibo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (program_) glDeleteProgram(program_);
  if (solidProgram_) glDeleteProgram(solidProgram_);
  for (KeptShadow& k : kept_) glDeleteTextures(1, &k.texture);
  if (keepFbo_) glDeleteFramebuffers(1, &keepFbo_);
  if (keepTarget_) glDeleteTextures(1, &keepTarget_);
  if (quadVbo_) glDeleteBuffers(1, &quadVbo_);
  if (quadVao_) glDeleteVertexArrays(1, &quadVao_);
}

bool ImGuiGl::init(FontBuild* made) {
  if (made && made->take()) fontsLoaded_ = true;
  program_ = gl::buildProgram("ui", kUiVs, kUiFs);
  solidProgram_ = gl::buildProgram("ui solid", kUiVs, kUiSolidFs);
  if (!program_ || !solidProgram_) return false;
  projLoc_ = glGetUniformLocation(program_, "uProj");
  texLoc_ = glGetUniformLocation(program_, "uTex");
  solidProjLoc_ = glGetUniformLocation(solidProgram_, "uProj");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  setAttributes();
  glGenVertexArrays(1, &quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindVertexArray(quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  setAttributes();
  glBindVertexArray(0);
  glGenFramebuffers(1, &keepFbo_);
  ImGui::GetIO().BackendRendererName = "ironhaul-gles3";
  refreshFonts();
  return true;
}

void ImGuiGl::refreshFonts() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  if (atlas.IsBuilt() && atlas.TexID) return;
  if (const FontLoader& load = fontLoader(rt_); !fontsLoaded_ && load) {
    fontsLoaded_ = true;
    if (std::function<void()> made = load(atlas)) made();
  }
  // Glyphs are white with coverage in alpha: one byte a texel, read back as
  // (1, 1, 1, coverage), draws exactly what four bytes would, in a quarter
  // of the memory (a CPU renderer keeps it in the game's own).
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &w, &h);
  if (!fontTex_) glGenTextures(1, &fontTex_);
  uploadCoverage(fontTex_, w, h, pixels, GL_LINEAR);
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTex_)));
  // The GPU has its copy; the atlas's own pixels and the font files it was
  // made from (megabytes at the menus' text size) are not needed again.
  atlas.ClearTexData();
  atlas.ClearInputData();
}

const ImGuiGl::KeptShadow* ImGuiGl::keptShadow(const ImDrawList& list, const ImDrawCmd& cmd,
                                                int fbWidth, int fbHeight, const float* proj) {
  const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
  const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
  const unsigned count = cmd.ElemCount - cmd.ElemCount % 3;
  if (count == 0) return nullptr;
  unsigned lo = UINT_MAX, hi = 0;
  for (unsigned i = 0; i < count; ++i) {
    lo = std::min<unsigned>(lo, idx[i]);
    hi = std::max<unsigned>(hi, idx[i]);
  }
  KeptShadow& s = scratch_;
  s.vertices.assign(vtx + lo, vtx + hi + 1);
  s.indices.resize(count);
  for (unsigned i = 0; i < count; ++i) s.indices[i] = idx[i] - lo;
  float x0 = s.vertices[0].pos.x, y0 = s.vertices[0].pos.y, x1 = x0, y1 = y0;
  for (const ImDrawVert& v : s.vertices) {
    x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
  }
  // A pixel of margin all round: nothing the triangles touch is left out.
  s.x = static_cast<int>(std::floor(x0)) - 1;
  s.y = static_cast<int>(std::floor(y0)) - 1;
  s.w = static_cast<int>(std::ceil(x1)) + 1 - s.x;
  s.h = static_cast<int>(std::ceil(y1)) + 1 - s.y;
  if (!(s.w > 0 && s.h > 0 && s.w <= 4096 && s.h <= 4096)) return nullptr;
  s.hash = hashBytes(hashBytes(1469598103934665603ull, s.vertices.data(), s.vertices.size() * sizeof(ImDrawVert)),
                     s.indices.data(), s.indices.size() * sizeof(unsigned));
  for (KeptShadow& k : kept_)
    if (k.hash == s.hash && k.x == s.x && k.y == s.y && k.vertices.size() == s.vertices.size() &&
        k.indices == s.indices &&
        std::memcmp(k.vertices.data(), s.vertices.data(), s.vertices.size() * sizeof(ImDrawVert)) == 0) {
      k.usedIn = frame_;
      return &k;
    }
  // Kept only once it is drawn the same twice running: a shadow that moves
  // or fades would make a new picture every frame for nothing.
  seenNow_.push_back(s.hash);
  if (kept_.size() >= kMostKeptShadows || std::find(seenBefore_.begin(), seenBefore_.end(), s.hash) == seenBefore_.end())
    return nullptr;
  // Only a shadow of one colour is made into a picture, which holds coverage alone.
  const ImU32 rgb = s.vertices[0].col & ~IM_COL32_A_MASK;
  for (const ImDrawVert& v : s.vertices)
    if ((v.col & ~IM_COL32_A_MASK) != rgb) return nullptr;
  s.colour = rgb | IM_COL32_A_MASK;

  // Its triangles do not overlap, so drawn unblended onto clear they leave
  // exactly the coverage blending would have put over the screen. They are
  // drawn into a target of the screen's size, upside down in GL's terms so
  // that the driver sees the same rows the same way round as on the screen:
  // any other place or orientation rounds the odd pixel row differently.
  // The target has one channel, and each vertex carries its alpha in red,
  // which the driver interpolates and rounds as it would the alpha.
  // The pixels are then copied out into a texture of their own: a CPU
  // driver finishes all the frame's drawing so far whenever it reads a
  // texture that was once drawn into, which would happen every frame.
  if (!keepTarget_ || keepTargetW_ != fbWidth || keepTargetH_ != fbHeight) {
    if (!keepTarget_) glGenTextures(1, &keepTarget_);
    keepTargetW_ = fbWidth;
    keepTargetH_ = fbHeight;
    glBindTexture(GL_TEXTURE_2D, keepTarget_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, fbWidth, fbHeight, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  }
  GLint screen = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screen);
  glBindFramebuffer(GL_FRAMEBUFFER, keepFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, keepTarget_, 0);
  bool made = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Only the part on the screen can show; the rest stays clear.
  const int rx0 = std::max(s.x, 0), ry0 = std::max(s.y, 0);
  const int rx1 = std::min(s.x + s.w, fbWidth), ry1 = std::min(s.y + s.h, fbHeight);
  keepPixels_.assign(static_cast<size_t>(s.w) * static_cast<size_t>(s.h), 0);
  if (made && rx1 > rx0 && ry1 > ry0) {
    // The same triangles in the same order, one vertex each, alpha in red.
    keepVertices_.clear();
    keepVertices_.reserve(s.indices.size());
    for (unsigned i : s.indices) {
      ImDrawVert v = s.vertices[i];
      const ImU32 a = (v.col >> IM_COL32_A_SHIFT) & 0xFF;
      v.col = IM_COL32(a, a, a, a);
      keepVertices_.push_back(v);
    }
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(keepVertices_.size() * sizeof(ImDrawVert)),
                 keepVertices_.data(), GL_STREAM_DRAW);
    quadUploaded_.clear();  // the quad buffer no longer holds the quads
    // Display row y is the target's row y.
    glScissor(rx0, ry0, rx1 - rx0, ry1 - ry0);
    glDisable(GL_BLEND);
    const GLfloat clear[4] = {0, 0, 0, 0};
    glClearBufferfv(GL_COLOR, 0, clear);
    float flipped[16];
    std::memcpy(flipped, proj, sizeof flipped);
    flipped[5] = -flipped[5];
    flipped[13] = -flipped[13];
    glUseProgram(program_);
    glUniformMatrix4fv(projLoc_, 1, GL_FALSE, flipped);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glBindVertexArray(quadVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(keepVertices_.size()));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glUniformMatrix4fv(projLoc_, 1, GL_FALSE, proj);
    const int rw = rx1 - rx0, rh = ry1 - ry0;
    // Read as RGBA, the one format every driver reads back.
    keepRows_.resize(static_cast<size_t>(rw) * static_cast<size_t>(rh) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(rx0, ry0, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE, keepRows_.data());
    // The picture's rows run bottom-up, as the screen's do.
    for (int y = ry0; y < ry1; ++y) {
      unsigned char* to = keepPixels_.data() + static_cast<size_t>(s.y + s.h - 1 - y) * static_cast<size_t>(s.w) +
                          static_cast<size_t>(rx0 - s.x);
      const unsigned char* from = keepRows_.data() + static_cast<size_t>(y - ry0) * static_cast<size_t>(rw) * 4;
      for (int x = 0; x < rw; ++x) to[x] = from[static_cast<size_t>(x) * 4];
    }
  }
  // Let go, so that deleting the target at the frame's end frees it.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(screen));
  if (!made) return nullptr;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  // The quad's vertices bring the colour; nearest reads texel for pixel.
  uploadCoverage(tex, s.w, s.h, keepPixels_.data(), GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  s.texture = tex;
  s.usedIn = frame_;
  kept_.push_back(std::move(s));
  scratch_ = {};
  return &kept_.back();
}

void ImGuiGl::draw(const ImDrawData& data, int fbWidth, int fbHeight) {
  if (fbWidth <= 0 || fbHeight <= 0 || data.CmdListsCount == 0) return;
  ++frame_;
  glBlendEquation(GL_FUNC_ADD);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glViewport(0, 0, fbWidth, fbHeight);

  // Display space (origin top-left, y down) to clip space.
  float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  const float proj[16] = {2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0,
                          (r + l) / (l - r), (t + b) / (b - t), 0, 1};
  glUseProgram(solidProgram_);
  glUniformMatrix4fv(solidProjLoc_, 1, GL_FALSE, proj);
  glUseProgram(program_);
  glUniformMatrix4fv(projLoc_, 1, GL_FALSE, proj);
  glUniform1i(texLoc_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  // Program and blending change only where a run needs it.
  bool textured = true, blended = false;
  glDisable(GL_BLEND);
  auto use = [&](const UiRun& run) {
    if (run.textured != textured) glUseProgram(run.textured ? program_ : solidProgram_);
    if (run.blended != blended) (run.blended ? glEnable : glDisable)(GL_BLEND);
    textured = run.textured;
    blended = run.blended;
  };
  const ImVec2 white = data.CmdListsCount > 0 && ImGui::GetIO().Fonts ? ImGui::GetIO().Fonts->TexUvWhitePixel : ImVec2();
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  const ImTextureID atlasId = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTex_));
  ImVec2 scale = data.FramebufferScale;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    // Shadows with a kept picture, found first so that their quads go up
    // in one upload a frame, and none while they stay where they are.
    shadowQuads_.assign(static_cast<size_t>(list->CmdBuffer.Size), 0);
    quadVertices_.clear();
    bool madePicture = false;
    for (int c = 0; splitRuns_ && keepShadows_ && c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      if (cmd.UserCallback || cmd.GetTexID() != shadowTexture()) continue;
      size_t before = kept_.size();
      const KeptShadow* k = keptShadow(*list, cmd, fbWidth, fbHeight, proj);
      madePicture = madePicture || kept_.size() != before;
      if (!k) continue;
      shadowQuads_[static_cast<size_t>(c)] = k->texture;
      // Texel for pixel: nearest sampling at pixel centres reads each texel
      // back as it was written; rows run bottom-up as on screen.
      float qx0 = static_cast<float>(k->x), qy0 = static_cast<float>(k->y);
      float qx1 = qx0 + static_cast<float>(k->w), qy1 = qy0 + static_cast<float>(k->h);
      const ImU32 tint = k->colour;
      quadVertices_.insert(quadVertices_.end(), {{{qx0, qy0}, {0, 1}, tint}, {{qx1, qy0}, {1, 1}, tint},
                                                 {{qx1, qy1}, {1, 0}, tint}, {{qx0, qy0}, {0, 1}, tint},
                                                 {{qx1, qy1}, {1, 0}, tint}, {{qx0, qy1}, {0, 0}, tint}});
    }
    if (madePicture) {
      // Making a picture leaves its own program and blending.
      glUseProgram(program_);
      glDisable(GL_BLEND);
      textured = true;
      blended = false;
    }
    const size_t quadBytes = quadVertices_.size() * sizeof(ImDrawVert);
    if (quadBytes && (quadBytes != quadUploaded_.size() || std::memcmp(quadUploaded_.data(), quadVertices_.data(), quadBytes))) {
      glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBytes), quadVertices_.data(), GL_STREAM_DRAW);
      glBindBuffer(GL_ARRAY_BUFFER, vbo_);
      const auto* bytes = reinterpret_cast<const unsigned char*>(quadVertices_.data());
      quadUploaded_.assign(bytes, bytes + quadBytes);
    }
    GLint quad = 0;
    for (int c = 0; c < list->CmdBuffer.Size; ++c) {
      const ImDrawCmd& cmd = list->CmdBuffer[c];
      if (cmd.UserCallback) {
        if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
        continue;
      }
      float x0 = (cmd.ClipRect.x - l) * scale.x, y0 = (cmd.ClipRect.y - t) * scale.y;
      float x1 = (cmd.ClipRect.z - l) * scale.x, y1 = (cmd.ClipRect.w - t) * scale.y;
      if (x1 <= x0 || y1 <= y0 || cmd.ElemCount == 0) continue;
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(fbHeight - y1), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
      ImTextureID id = cmd.GetTexID();
      if (GLuint picture = shadowQuads_[static_cast<size_t>(c)]) {
        use(UiRun{0, 6, true, true});
        glBindTexture(GL_TEXTURE_2D, picture);
        glBindVertexArray(quadVao_);
        glDrawArrays(GL_TRIANGLES, quad, 6);
        glBindVertexArray(vao_);
        quad += 6;
        continue;
      }
      if (id == shadowTexture()) id = atlasId;
      GLuint tex = static_cast<GLuint>(reinterpret_cast<intptr_t>(id));
      glBindTexture(GL_TEXTURE_2D, tex);
      if (splitRuns_) {
        splitUiCommand(*list, cmd, white, tex == fontTex_, overlayTextureOpaque(rt_, id), runs_);
      } else {
        runs_.assign(1, UiRun{0, cmd.ElemCount, true, true});
      }
      for (const UiRun& run : runs_) {
        use(run);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), indexType,
                       reinterpret_cast<void*>((cmd.IdxOffset + run.first) * sizeof(ImDrawIdx)));
      }
    }
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // Pictures not drawn for a while go; what was seen now is what the next
  // frame compares with.
  for (size_t i = kept_.size(); i-- > 0;)
    if (kept_[i].usedIn + kKeptFrames < frame_) {
      glDeleteTextures(1, &kept_[i].texture);
      kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  std::swap(seenBefore_, seenNow_);
  seenNow_.clear();
  // The screen-sized target is needed again only when a new picture is.
  if (keepTarget_) {
    glDeleteTextures(1, &keepTarget_);
    keepTarget_ = 0;
    keepTargetW_ = keepTargetH_ = 0;
    std::vector<unsigned char>().swap(keepRows_);
    std::vector<unsigned char>().swap(keepPixels_);
  }
}

}  // namespace ih
