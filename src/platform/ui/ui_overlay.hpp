// Plugs the UI into the window driver's overlay hook: the UI fonts go into
// the driver's atlas, the canvases are drawn each windowed frame, and
// "tex:NAME" pictures are the renderer's generated textures (asphalt, grass,
// camouflage, ...), made on first use once a GL context is up.
//
// Header-only so that ih_ui itself needs no renderer: only the program that
// calls this (the app) links ih_render.
#pragma once

#include <map>
#include <string>

#include "platform/render/material.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/texture_gen.hpp"
#include "platform/ui/draw.hpp"

namespace ih {

inline void installUiOverlay(Runtime& rt) {
  setFontLoader([](ImFontAtlas& atlas) { loadUiFonts(atlas); });
  setOverlayDrawer([&rt](ImDrawList& list, int width, int height) { drawCanvases(rt, list, width, height); });
  setUiTextureSource([](std::string_view name) -> ImTextureID {
    static std::map<std::string, void*, std::less<>> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    TexturePattern pattern;
    if (!texturePatternFromName(name, pattern) || pattern == TexturePattern::None || !overlayGlReady())
      return nullptr;
    TextureImage image = generateTexture(pattern, 128);
    void* texture = createOverlayTexture(image.rgba.data(), image.size, image.size);
    if (texture) made.emplace(std::string(name), texture);
    return texture;
  });
}

}  // namespace ih
