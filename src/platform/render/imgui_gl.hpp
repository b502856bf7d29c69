// Draws Dear ImGui draw data with GLES 3 (or GL 3.3): one textured, vertex-
// coloured triangle list per command, clipped by scissor, blended over what
// is on screen. Owns the font atlas texture.
#pragma once

#include <epoxy/gl.h>

struct ImDrawData;

namespace ih {

class Runtime;

class ImGuiGl {
 public:
  // The font loader is the run's (see overlay.hpp).
  explicit ImGuiGl(const Runtime& rt) : rt_(rt) {}
  ~ImGuiGl();
  ImGuiGl(const ImGuiGl&) = delete;
  ImGuiGl& operator=(const ImGuiGl&) = delete;

  // Needs a current GL context and an ImGui context.
  bool init();
  // Builds and uploads the font atlas when it is not built yet.
  void refreshFonts();
  // `fbWidth` x `fbHeight`: the drawable in pixels.
  void draw(const ImDrawData& data, int fbWidth, int fbHeight);

 private:
  const Runtime& rt_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTex_ = 0;
  GLint projLoc_ = -1, texLoc_ = -1;
  bool fontsLoaded_ = false;  // the font loader runs once per context
};

}  // namespace ih
