#include "platform/render/imgui_gl.hpp"

#include <imgui.h>

#include <cstddef>
#include <utility>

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
    bool blended = !(opaqueVertex(a) && opaqueVertex(b) && opaqueVertex(c) && (!textured || opaqueTexture));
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
  auto at = [](size_t off) { return reinterpret_cast<void*>(off); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), at(offsetof(ImDrawVert, col)));
  glBindVertexArray(0);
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
  glBindTexture(GL_TEXTURE_2D, fontTex_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTex_)));
  // The GPU has its copy; the atlas's own pixels and the font files it was
  // made from (megabytes at the menus' text size) are not needed again.
  atlas.ClearTexData();
  atlas.ClearInputData();
}

void ImGuiGl::draw(const ImDrawData& data, int fbWidth, int fbHeight) {
  if (fbWidth <= 0 || fbHeight <= 0 || data.CmdListsCount == 0) return;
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
  ImVec2 scale = data.FramebufferScale;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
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
}

}  // namespace ih
