/*
 * Brings up SDL video, makes a window with a GL context on it, and tears both down again. open()
 * loads and starts SDL once, then lets tryContext() build window and context as a pair, first for
 * ES if asked, then for desktop GL. Failures leave their reason in error_, and the later calls
 * work on the window that open() left behind.
 */
#include "platform/render/gl_window.hpp"

#include "platform/sdl/sdl_calls.hpp"

namespace ih {

// Goes in reverse order of creation; each part is tested, so an open() that failed halfway is
// cleaned up too.
GlWindow::~GlWindow() {
  if (context_) sdl::SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) sdl::SDL_DestroyWindow(window_);
  if (sdlStarted_) sdl::SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool GlWindow::tryContext(const GlWindowOptions& o, bool es) {
  // Attributes outlast a failed attempt and are read when the window is created, so they are set
  // afresh before it.
  sdl::SDL_GL_ResetAttributes();
  sdl::SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  sdl::SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl::SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
  sdl::SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  sdl::SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, o.depth ? 24 : 0);
  sdl::SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  sdl::SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  sdl::SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (o.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = sdl::SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                             flags);
  if (!window_) {
    error_ = std::string("no window: ") + sdl::SDL_GetError();
    return false;
  }
  context_ = sdl::SDL_GL_CreateContext(window_);
  if (!context_) {
    error_ = std::string(es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 context: ") + sdl::SDL_GetError();
    // The next attempt makes its own window with other attributes; the null keeps the destructor
    // from destroying this one twice.
    sdl::SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  es_ = es;
  fullScreen_ = o.fullScreen;
  return true;
}

bool GlWindow::open(const GlWindowOptions& o) {
  if (!sdlStarted_) {
    if (!sdl::load()) {
      error_ = std::string("no video: ") + sdl::kLibrary + " could not be loaded";
      return false;
    }
    // The hint only counts before video starts; a run that wants no display
    // must not pick up DISPLAY from the environment either.
    if (o.offscreen) sdl::SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (sdl::SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      error_ = std::string("no video: ") + sdl::SDL_GetError();
      return false;
    }
    sdlStarted_ = true;
  }
  if (!o.tryEs || !tryContext(o, true)) {
    // Copied before the second attempt overwrites error_, so a double failure reports both
    // reasons, joined by "; ".
    std::string esError = o.tryEs ? error_ + "; " : "";
    if (!tryContext(o, false)) {
      error_ = esError + error_;
      return false;
    }
  }
  sdl::SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
  // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent.
  sdl::SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  return true;
}

void GlWindow::drawableSize(int& w, int& h) const { sdl::SDL_GL_GetDrawableSize(window_, &w, &h); }

void GlWindow::setFullScreen(bool on) {
  if (!window_ || on == fullScreen_) return;
  // The flag follows only a successful switch, so a refused one can be asked for again.
  if (sdl::SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen_ = on;
}

void GlWindow::setSize(int w, int h) {
  if (window_) sdl::SDL_SetWindowSize(window_, w, h);
}

void GlWindow::swap() { sdl::SDL_GL_SwapWindow(window_); }

}  // namespace ih
