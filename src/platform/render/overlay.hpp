// The hand-off between the UI and the window driver.
//
// Each windowed frame, after the 3D scene is drawn, the driver opens a Dear
// ImGui frame and calls the registered overlay drawer with the background
// draw list and the drawable size in pixels; whatever it adds is drawn over
// the scene (and under the F1 inspector). Headless, nothing calls it.
//
// Fonts: a font loader, when registered, is called once with the atlas before
// the driver builds and uploads its texture (add TTF fonts there). The
// driver rebuilds the texture whenever the atlas is cleared or changed so
// that it reads as not built.
#pragma once

#include <functional>
#include <string_view>

struct ImDrawList;
struct ImFontAtlas;

namespace ih {

class Runtime;

using OverlayDrawer = std::function<void(ImDrawList& list, int width, int height)>;
// Adds the run's fonts to `atlas`, on whichever thread asks and touching
// nothing else of the run, and returns what is then done on the frame's
// thread (or nothing).
using FontLoader = std::function<std::function<void()>(ImFontAtlas& atlas)>;

// All of it is the run's, kept on its Runtime.
// One drawer at a time; an empty function removes it.
void setOverlayDrawer(const Runtime& rt, OverlayDrawer drawer);
const OverlayDrawer& overlayDrawer(const Runtime& rt);

void setFontLoader(const Runtime& rt, FontLoader loader);
const FontLoader& fontLoader(const Runtime& rt);

// Uploads an RGBA8 picture (rows top first) for use as an ImGui texture id.
// Returns nullptr while no window's GL context is up (headless runs), so the
// UI keeps its pictures on the CPU and asks again once one is.
void* createOverlayTexture(const Runtime& rt, const unsigned char* rgba, int width, int height);
void destroyOverlayTexture(const Runtime& rt, void* texture);
// True for a texture made above whose every texel is fully opaque: where the
// vertex colour is opaque too, nothing behind it shows and blending is skipped.
bool overlayTextureOpaque(const Runtime& rt, void* texture);
// Set by the window driver while its GL context is current; going down
// frees the pattern textures.
void setOverlayGlReady(const Runtime& rt, bool ready);
bool overlayGlReady(const Runtime& rt);

// The generated texture of a pattern ("asphalt", "checker", ...) as an ImGui
// texture id, made on first use; nullptr for an unknown name or headless.
void* overlayPatternTexture(const Runtime& rt, std::string_view name);

}  // namespace ih
