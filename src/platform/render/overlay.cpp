#include "platform/render/overlay.hpp"

#include <epoxy/gl.h>

#include <cstdint>

namespace ih {

namespace {
OverlayDrawer& drawerSlot() {
  static OverlayDrawer d;
  return d;
}
FontLoader& loaderSlot() {
  static FontLoader l;
  return l;
}
bool glReady = false;
}  // namespace

void setOverlayGlReady(bool ready) { glReady = ready; }
bool overlayGlReady() { return glReady; }

void* createOverlayTexture(const unsigned char* rgba, int width, int height) {
  if (!glReady || !rgba || width <= 0 || height <= 0) return nullptr;
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(tex));
}

void destroyOverlayTexture(void* texture) {
  if (!glReady || !texture) return;
  GLuint tex = static_cast<GLuint>(reinterpret_cast<uintptr_t>(texture));
  glDeleteTextures(1, &tex);
}

void setOverlayDrawer(OverlayDrawer drawer) { drawerSlot() = std::move(drawer); }
const OverlayDrawer& overlayDrawer() { return drawerSlot(); }
void setFontLoader(FontLoader loader) { loaderSlot() = std::move(loader); }
const FontLoader& fontLoader() { return loaderSlot(); }

}  // namespace ih
