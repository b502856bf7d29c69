// The desktop icon, drawn by the game's own UI from prefabs/frontend/Icon.json
// and turned into pixels on the CPU, so it needs no window or GPU:
//
//   auto rgba = drawIconPicture(assetDir, 256);   // empty after an error line
//   writePng("ironhaul.png", rgba, 256, 256);
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ih::app {

// RGBA8 pixels (rows top first, transparent where nothing is drawn) of the
// triangles in `dl`, coloured by their vertex colours and blended in order.
// Textures are not sampled: pictures are plain shapes.
std::vector<uint8_t> rasterizeDrawList(const ImDrawList& dl, int width, int height);

// The icon at size x size pixels; empty (after an error line) when the
// prefab cannot be loaded.
std::vector<uint8_t> drawIconPicture(const std::string& assetDir, int size);

}  // namespace ih::app
