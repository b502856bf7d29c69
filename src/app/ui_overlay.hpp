// Plugs the UI into the window driver's overlay hook: the UI fonts go into
// the driver's atlas, the canvases are drawn each windowed frame, and
// "tex:NAME" pictures are the renderer's generated textures (asphalt, grass,
// camouflage, ...), made on first use once a GL context is up.
//
// Header-only so that ih_ui itself needs no renderer: only the program that
// calls this (the app) links ih_render.
#pragma once

#include "platform/render/overlay.hpp"
#include "platform/ui/draw.hpp"

namespace ih {

inline void installUiOverlay(Runtime& rt) {
  setFontLoader(rt, [&rt](ImFontAtlas& atlas) -> std::function<void()> {
    UiFonts fonts = addUiFonts(atlas);
    return [&rt, fonts] { useUiFonts(rt, fonts); };
  });
  setOverlayDrawer(rt, [&rt](ImDrawList& list, int width, int height) { drawCanvases(rt, list, width, height); });
  setUiTextureSource(rt, [&rt](std::string_view name) -> ImTextureID { return overlayPatternTexture(rt, name); });
}

}  // namespace ih
