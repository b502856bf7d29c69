#include "platform/render/overlay.hpp"

#include <epoxy/gl.h>

#include <cstdint>
#include <map>

#include "platform/render/texture_gen.hpp"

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
std::map<int, void*>& patternTextures() {
  static std::map<int, void*> t;
  return t;
}
}  // namespace

void setOverlayGlReady(bool ready) {
  if (!ready) {
    for (auto& [p, tex] : patternTextures()) destroyOverlayTexture(tex);
    patternTextures().clear();
  }
  glReady = ready;
}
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

void* overlayPatternTexture(std::string_view name) {
  TexturePattern p;
  if (!glReady || name.empty() || !texturePatternFromName(name, p)) return nullptr;
  void*& tex = patternTextures()[static_cast<int>(p)];
  if (!tex) {
    TextureImage img = generateTexture(p, 128);
    tex = createOverlayTexture(img.rgba.data(), img.size, img.size);
  }
  return tex;
}

}  // namespace ih
