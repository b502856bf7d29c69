// The SDL window with its GL context.
//
// Asks for OpenGL ES 3.0 first (what phones have); where the driver has no ES
// it falls back to desktop OpenGL 3.3 core, which runs the same shaders with
// another version line. Resizable; full screen is a desktop-sized borderless
// window so switching is instant.
#pragma once

#include <string>

struct SDL_Window;

namespace ih {

struct GlWindowOptions {
  std::string title = "Ironhaul";
  int width = 1280, height = 720;
  bool fullScreen = false;
  bool hidden = false;  // benchmarks draw without showing a window
  bool vsync = true;
  bool tryEs = true;  // false goes straight to desktop GL (to test that path)
  // No display at all: SDL's off-screen video driver, a pbuffer context on
  // the software renderer; the picture is the one a window would show.
  bool offscreen = false;
  // A depth buffer with the window. The game's renderer draws its 3D view
  // into pictures of its own that carry their depth, so the window needs
  // none (3.5 MiB at 1280x720 on a CPU renderer, kept for the whole run).
  bool depth = true;
};

class GlWindow {
 public:
  GlWindow() = default;
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // False, with the reason in error(), when no window or context can be made
  // (no display, no GL driver).
  bool open(const GlWindowOptions& o);
  const std::string& error() const { return error_; }
  bool isEs() const { return es_; }

  SDL_Window* sdl() const { return window_; }
  // Drawable size in pixels (differs from the window size on dense screens).
  void drawableSize(int& w, int& h) const;
  void setFullScreen(bool on);
  // The window's size in screen coordinates (windowed mode).
  void setSize(int w, int h);
  bool fullScreen() const { return fullScreen_; }
  void swap();

 private:
  bool tryContext(const GlWindowOptions& o, bool es);
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = false;
  bool fullScreen_ = false;
  bool sdlStarted_ = false;
  std::string error_;
};

}  // namespace ih
