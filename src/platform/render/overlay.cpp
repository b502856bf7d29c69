/*
 * Keeps the overlay drawer, the font loader and the UI textures of one run, all in a single state
 * object held by its Runtime. Textures can be made and freed only while the ready flag is set, and
 * pattern textures are uploaded on first request and then reused. Each upload is scanned for
 * transparency, and the answer is kept by texture id so that drawing can ask for it cheaply.
 */
#include "platform/render/overlay.hpp"

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <set>

#include "platform/core/runtime.hpp"
#include "platform/render/texture_cache.hpp"

namespace ih {

namespace {
// The run's hand-off to the window driver, and the pattern textures made
// for the UI while the driver's GL context is up.
struct OverlayState {
  OverlayDrawer drawer;
  FontLoader fonts;
  bool glReady = false;
  std::map<int, void*> patternTextures;
  std::set<void*> opaqueTextures;  // every texel fully opaque: drawn without blending
};
OverlayState& state(const Runtime& rt) { return rt.perRun<OverlayState>(); }

GLuint upload(const unsigned char* rgba, int width, int height) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // The texture has no mipmaps, and GL's default minifying filter needs them, so without this it
  // would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are tightly packed. A row of 3 pixels is 12 bytes, and an alignment of 8 left by other
  // code would start the next row at byte 16.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return tex;
}
}  // namespace

void setOverlayGlReady(const Runtime& rt, bool ready) {
  OverlayState& st = state(rt);
  if (!ready) {
    // Must run before glReady is cleared, because destroyOverlayTexture does nothing once it is
    // false.
    for (auto& [p, tex] : st.patternTextures) destroyOverlayTexture(rt, tex);
    st.patternTextures.clear();
  }
  st.opaqueTextures.clear();  // ids belong to the context that made them
  st.glReady = ready;
}
bool overlayGlReady(const Runtime& rt) { return state(rt).glReady; }

void* createOverlayTexture(const Runtime& rt, const unsigned char* rgba, int width, int height) {
  if (!state(rt).glReady || !rgba || width <= 0 || height <= 0) return nullptr;
  // The GL name itself travels as the pointer. GL never hands out name 0, so a made texture is not
  // null.
  void* tex = reinterpret_cast<void*>(static_cast<uintptr_t>(upload(rgba, width, height)));
  size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
  bool opaque = true;
  // Alpha is the fourth byte of each texel, and the scan stops at the first one below 255.
  for (size_t i = 0; i < texels && opaque; ++i) opaque = rgba[i * 4 + 3] == 255;
  if (opaque) state(rt).opaqueTextures.insert(tex);
  return tex;
}

bool overlayTextureOpaque(const Runtime& rt, void* texture) {
  return texture && state(rt).opaqueTextures.count(texture) > 0;
}

void destroyOverlayTexture(const Runtime& rt, void* texture) {
  if (!state(rt).glReady || !texture) return;
  // GL may give a freed name to a later texture, which must not inherit the opaque mark.
  state(rt).opaqueTextures.erase(texture);
  GLuint tex = static_cast<GLuint>(reinterpret_cast<uintptr_t>(texture));
  glDeleteTextures(1, &tex);
}

void setOverlayDrawer(const Runtime& rt, OverlayDrawer drawer) { state(rt).drawer = std::move(drawer); }
const OverlayDrawer& overlayDrawer(const Runtime& rt) { return state(rt).drawer; }
void setFontLoader(const Runtime& rt, FontLoader loader) { state(rt).fonts = std::move(loader); }
const FontLoader& fontLoader(const Runtime& rt) { return state(rt).fonts; }

void* overlayPatternTexture(const Runtime& rt, std::string_view name) {
  TexturePattern p;
  OverlayState& st = state(rt);
  if (!st.glReady || name.empty() || !texturePatternFromName(name, p) || p == TexturePattern::None) return nullptr;
  // A reference to the map's slot, so the upload below is remembered. If it fails the slot stays
  // null and the next call tries again.
  void*& tex = st.patternTextures[static_cast<int>(p)];
  if (!tex) {
    TextureImage img = cachedTexture(p, 128, textureCache(rt));
    tex = createOverlayTexture(rt, img.rgba.data(), img.size, img.size);
  }
  return tex;
}

}  // namespace ih
