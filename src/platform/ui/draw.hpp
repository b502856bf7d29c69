// Drawing the canvases into an ImGui draw list.
//
// Contract:
// - loadUiFonts adds DejaVu Sans and DejaVu Sans Bold from the system to the
//   atlas (ImGui's built-in font in place of any that is missing); the caller
//   builds the atlas and uploads it as usual. Fonts already in the atlas stay
//   first, so ImGui's own windows keep their default font.
// - drawCanvases lays out every active canvas for a screen of width x height
//   pixels and draws it into `dl`, which must belong to a context whose font
//   atlas went through loadUiFonts (or at least holds a font). Canvases draw
//   in sort order, widgets in hierarchy order, so later ones cover earlier.
// - Pictures named "tex:NAME" come from the texture source, when one is set
//   (the renderer's generated textures); without one they draw as a plain
//   rectangle of the image's colour.
#pragma once

#include <imgui.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/runtime.hpp"

namespace ih {

struct UiFonts {
  ImFont* regular = nullptr;
  ImFont* bold = nullptr;
  bool fromSystem = false;  // DejaVu was found
};

// Fonts and the texture source belong to the run: they are kept on its
// Runtime and go with it.
// The fonts loadUiFonts added last.
const UiFonts& uiFonts(const Runtime& rt);
void loadUiFonts(const Runtime& rt, ImFontAtlas& atlas,
                 const std::string& fontDir = "/usr/share/fonts/truetype/dejavu");
// loadUiFonts in two: adding the fonts to the atlas touches nothing of the
// run (a window's start-up does it on another thread), and the run then
// takes the fonts.
UiFonts addUiFonts(ImFontAtlas& atlas, const std::string& fontDir = "/usr/share/fonts/truetype/dejavu");
void useUiFonts(const Runtime& rt, const UiFonts& fonts);
// Forgets the fonts (their atlas is going away).
void clearUiFonts(const Runtime& rt);

// ImTextureID for a generated texture's name, or nullptr if unknown.
using UiTextureSource = std::function<ImTextureID(std::string_view name)>;
void setUiTextureSource(const Runtime& rt, UiTextureSource source);

void drawCanvases(Runtime& rt, ImDrawList& dl, int width, int height);

}  // namespace ih
