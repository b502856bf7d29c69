// Draws Dear ImGui draw data with GLES 3 (or GL 3.3), clipped by scissor.
// Each command is split into runs of triangles by what their pixels need:
// plain colour (the font atlas's white texel) skips the texture lookup, and
// fully opaque triangles are written without blending. The picture is the
// same as blending everything through one textured program; a CPU renderer
// spends far less on each pixel. Soft shadows (hundreds of thin triangles
// each) that come again exactly as the frame before are drawn from a kept
// picture of themselves, one quad. Owns the font atlas texture.
#pragma once

#include <epoxy/gl.h>
#include <imgui.h>

#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace ih {

class Runtime;
class FontBuild;

// A stretch of one command's triangles that draws the same way.
struct UiRun {
  unsigned first = 0;  // the run's first index, from the command's start
  unsigned count = 0;  // indices, three a triangle
  bool textured = false;
  bool blended = false;
};

// What one command of `list` drawing with a texture needs, run by run, in
// order. `whiteUv` is the font atlas's white texel, meaningful only when
// `fontAtlas` (the command draws with the atlas); `opaqueTexture`: the
// command's texture has no transparent texel.
void splitUiCommand(const ImDrawList& list, const ImDrawCmd& cmd, ImVec2 whiteUv, bool fontAtlas, bool opaqueTexture,
                    std::vector<UiRun>& out);

class ImGuiGl {
 public:
  // The font loader is the run's (see overlay.hpp).
  explicit ImGuiGl(const Runtime& rt) : rt_(rt) {}
  ~ImGuiGl();
  ImGuiGl(const ImGuiGl&) = delete;
  ImGuiGl& operator=(const ImGuiGl&) = delete;

  // Needs a current GL context and an ImGui context; takes the fonts over
  // from `made` when given.
  bool init(FontBuild* made = nullptr);
  // Builds and uploads the font atlas when it is not built yet.
  void refreshFonts();
  // `fbWidth` x `fbHeight`: the drawable in pixels.
  void draw(const ImDrawData& data, int fbWidth, int fbHeight);
  // Off: every triangle blended through the textured program, the reference
  // the split drawing must match.
  void setSplitRuns(bool on) { splitRuns_ = on; }
  // Off: soft shadows drawn triangle by triangle every frame.
  void setKeepShadows(bool on) { keepShadows_ = on; }
  // Shadow pictures kept, for tests.
  size_t keptShadows() const { return kept_.size(); }

 private:
  // A shadow command's triangles as they were drawn into `texture`: the
  // pixels [x, x + w) x [y, y + h) of the display, unblended. A shadow is
  // one colour throughout, so only its coverage is kept, a byte a texel.
  struct KeptShadow {
    GLuint texture = 0;
    int x = 0, y = 0, w = 0, h = 0;
    ImU32 colour = 0;  // the shadow's colour, opaque
    uint64_t hash = 0;
    std::vector<ImDrawVert> vertices;
    std::vector<unsigned> indices;  // from the first vertex
    long long usedIn = 0;           // the last frame that drew it
  };
  // The picture of shadow command `cmd`, made when it is the same as last
  // frame's; null when it must be drawn as triangles.
  const KeptShadow* keptShadow(const ImDrawList& list, const ImDrawCmd& cmd, int fbWidth, int fbHeight, const float* proj);

  const Runtime& rt_;
  GLuint program_ = 0, solidProgram_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTex_ = 0;
  GLint projLoc_ = -1, texLoc_ = -1, solidProjLoc_ = -1;
  bool fontsLoaded_ = false;  // the font loader runs once per context
  bool splitRuns_ = true;
  bool keepShadows_ = true;
  std::vector<UiRun> runs_;
  GLuint keepFbo_ = 0, keepTarget_ = 0, quadVao_ = 0, quadVbo_ = 0;
  int keepTargetW_ = 0, keepTargetH_ = 0;
  std::vector<unsigned char> keepPixels_, keepRows_;
  std::vector<KeptShadow> kept_;
  std::vector<uint64_t> seenBefore_, seenNow_;  // shadow commands of the last frame and this one
  KeptShadow scratch_;
  std::vector<GLuint> shadowQuads_;  // a list's commands: the kept picture each draws, or 0
  std::vector<ImDrawVert> quadVertices_, keepVertices_;
  std::vector<unsigned char> quadUploaded_;  // what the quad buffer holds
  long long frame_ = 0;
};

// The run's fonts added to the current ImGui context's atlas and the atlas
// built, on a worker, so that it is done while the window and its GL
// context come up. Nothing may use ImGui until take() (or the end).
class FontBuild {
 public:
  // Nothing is started when the run has no font loader.
  explicit FontBuild(const Runtime& rt);
  ~FontBuild();
  FontBuild(const FontBuild&) = delete;
  FontBuild& operator=(const FontBuild&) = delete;
  // Waits for the worker and does the loader's part on this thread; false
  // when nothing was started.
  bool take();

 private:
  std::thread worker_;
  std::function<void()> made_;  // the loader's part on the taking thread
};

}  // namespace ih
