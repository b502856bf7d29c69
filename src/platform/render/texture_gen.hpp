// Textures generated from a pattern name: square, tileable, RGBA8, rows from
// v = 0 upwards. Each pattern carries its own colours; a material's colour
// multiplies them. No GL involved, so tests can look at the pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/material.hpp"

namespace ih {

struct TextureImage {
  int size = 0;
  std::vector<uint8_t> rgba;  // size * size * 4
  Color at(int x, int y) const;
};

// Deterministic: the same pattern gives the same pixels on every run.
TextureImage generateTexture(TexturePattern pattern, int size = 256);

}  // namespace ih
