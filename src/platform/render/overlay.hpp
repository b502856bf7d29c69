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

using OverlayDrawer = std::function<void(ImDrawList& list, int width, int height)>;
using FontLoader = std::function<void(ImFontAtlas& atlas)>;

// One drawer at a time; an empty function removes it.
void setOverlayDrawer(OverlayDrawer drawer);
const OverlayDrawer& overlayDrawer();

void setFontLoader(FontLoader loader);
const FontLoader& fontLoader();

// Uploads an RGBA8 picture (rows top first) for use as an ImGui texture id.
// Returns nullptr while no window's GL context is up (headless runs), so the
// UI keeps its pictures on the CPU and asks again once one is.
void* createOverlayTexture(const unsigned char* rgba, int width, int height);
void destroyOverlayTexture(void* texture);
// Set by the window driver while its GL context is current.
void setOverlayGlReady(bool ready);
bool overlayGlReady();

// The generated texture of a pattern ("asphalt", "checker", ...) as an ImGui
// texture id, made on first use; nullptr for an unknown name or headless.
void* overlayPatternTexture(std::string_view name);

}  // namespace ih
