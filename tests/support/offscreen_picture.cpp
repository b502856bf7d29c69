/*
 * Opens a hidden GL context, loads the caller's scene into a fresh runtime and steps the frame
 * loop with a renderer attached, then copies the pixels out. The context has to exist before the
 * renderer sets itself up, and the caller's adjustments come after the default settings so that
 * they win.
 */
#include "support/offscreen_picture.hpp"

#include <epoxy/gl.h>

#include "platform/render/screenshot.hpp"

namespace ih {

GlWindowOptions offscreenOptions(int width, int height) {
  GlWindowOptions o;
  o.width = width;
  o.height = height;
  o.offscreen = o.hidden = true;
  o.vsync = false;
  return o;
}

OffscreenShot drawOffscreen(int width, int height, const std::function<bool(Runtime&, Scene&)>& build,
                            std::string* skip, const std::function<void(Runtime&, Renderer&)>& adjust) {
  GlWindow window;
  if (!window.open(offscreenOptions(width, height))) {
    *skip = "no GL context: " + window.error();
    return {};
  }
  Runtime rt;
  rt.registerScene("Picture", build);
  rt.loadSceneNow("Picture");
  Renderer renderer(rt);
  if (!renderer.initGl()) {
    *skip = "the renderer's shaders do not run here";
    return {};
  }
  renderer.setSamples(0);
  renderer.setRenderScale(1);
  if (adjust) adjust(rt, renderer);
  rt.addSystem(&renderer);
  rt.setHeadless(false);
  int w = 0, h = 0;
  window.drawableSize(w, h);
  rt.screen().width = w;
  rt.screen().height = h;
  for (int i = 0; i < 2; ++i) rt.frame(1.0 / 60);
  glFinish();
  OffscreenShot shot{readFramebuffer(w, h), renderer.lastStats()};
  // Detached before the locals are destroyed, since the renderer goes before the runtime that
  // refers to it.
  rt.removeSystem(&renderer);
  return shot;
}

}  // namespace ih
