/*
 * Computes square RGBA textures from formulas alone. generateTexture asks texel for the colour at
 * each pixel's centre; texel shapes its patterns with plain arithmetic on u and v and with hash,
 * noise and fractal, then tints them with mix and shade. No state is kept, so the same pattern and
 * size give the same picture again.
 */
#include "platform/render/texture_gen.hpp"

#include <algorithm>
#include <cmath>

namespace ih {

namespace {

// Gives a repeatable value in 0..1 for a lattice point. The sums are unsigned because they are
// meant to wrap, and 16777215 is the largest value of the 24 bits kept.
float hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xffffff) / 16777215.0f;
}

// Value noise on a `cells`-wide lattice that wraps, so the texture tiles.
float noise(float u, float v, int cells, int seed) {
  float x = u * cells, y = v * cells;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  // Eases the fraction so the slope is zero at lattice points and cells join without creases: 0.25
  // becomes 0.0625 * 2.5 = 0.15625.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  // % keeps the sign in C++, hence the second step: with 8 cells, -1 reads column 7 and 8 reads
  // column 0.
  auto at = [&](int i, int j) { return hash(((i % cells) + cells) % cells, ((j % cells) + cells) % cells, seed); };
  float a = lerp(at(x0, y0), at(x0 + 1, y0), fx), b = lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
  return lerp(a, b, fy);
}

// The weights add up to 1, so the result stays in 0..1, and whole multiples of `cells` keep it
// tiling.
float fractal(float u, float v, int cells, int seed) {
  return 0.5f * noise(u, v, cells, seed) + 0.3f * noise(u, v, cells * 2, seed + 1) +
         0.2f * noise(u, v, cells * 4, seed + 2);
}

Color mix(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), 1};
}

// A factor above 1 can push a channel past 1; byte() clamps it when it is stored.
Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// One texel of each pattern at (u, v) in [0, 1).
Color texel(TexturePattern p, float u, float v) {
  switch (p) {
    case TexturePattern::None:
      return Color::white();
    case TexturePattern::Asphalt: {
      // Across the road (u): white edge lines, a dashed centre line (v).
      Color c = shade({0.36f, 0.37f, 0.39f, 1}, 0.85f + 0.3f * fractal(u, v, 16, 1));
      bool edge = (u > 0.04f && u < 0.07f) || (u > 0.93f && u < 0.96f);
      // The dash fills the first half of each repeat, so dash and gap are equally long.
      bool centre = std::abs(u - 0.5f) < 0.017f && v < 0.5f;
      if (edge || centre) c = shade({0.95f, 0.95f, 0.92f, 1}, 0.95f + 0.05f * noise(u, v, 32, 2));
      return c;
    }
    case TexturePattern::Grass: {
      float n = fractal(u, v, 8, 3);
      float blades = noise(u, v, 64, 4);
      return shade(mix({0.36f, 0.66f, 0.24f, 1}, {0.50f, 0.78f, 0.30f, 1}, n), 0.85f + 0.25f * blades);
    }
    case TexturePattern::Sand: {
      float n = fractal(u, v, 8, 5);
      // One value per cell of a 256x256 grid, whatever the texture's size.
      float grain = hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 6);
      return shade(mix({0.86f, 0.76f, 0.54f, 1}, {0.95f, 0.87f, 0.66f, 1}, n), 0.92f + 0.1f * grain);
    }
    case TexturePattern::Water: {
      // Four waves per repeat along v, shifted by up to 0.4 of a wave; a whole number of waves
      // keeps the tile seamless.
      float w = 0.5f + 0.5f * std::sin(2 * kPi * (v * 4 + 0.4f * noise(u, v, 4, 7)));
      Color c = mix({0.12f, 0.42f, 0.72f, 1}, {0.24f, 0.60f, 0.86f, 1}, w * 0.7f + 0.3f * fractal(u, v, 8, 8));
      return c;
    }
    case TexturePattern::Camouflage: {
      const Color tones[4] = {{0.36f, 0.42f, 0.22f, 1}, {0.50f, 0.47f, 0.30f, 1},
                              {0.24f, 0.29f, 0.16f, 1}, {0.16f, 0.16f, 0.12f, 1}};
      float n = fractal(u, v, 4, 9);
      // Summed noise gathers around 0.5, so the cuts lie close together there.
      int i = n < 0.42f ? 0 : n < 0.52f ? 1 : n < 0.62f ? 2 : 3;
      return tones[i];
    }
    case TexturePattern::Concrete: {
      Color c = shade({0.74f, 0.74f, 0.72f, 1}, 0.88f + 0.2f * fractal(u, v, 16, 10));
      // Joints lie on two sides only, as the neighbouring tile brings the other two.
      bool joint = u < 0.012f || v < 0.012f;
      return joint ? shade(c, 0.7f) : c;
    }
    case TexturePattern::Stripes: {
      // u + v is constant along a diagonal. At 0.6 the remainder is 0.1, so the band is dark.
      bool dark = std::fmod(u + v, 0.5f) < 0.25f;
      return dark ? Color{0.12f, 0.12f, 0.12f, 1} : Color{0.98f, 0.80f, 0.10f, 1};
    }
    case TexturePattern::Checker: {
      // At (0.2, 0.1) the cells are 1 and 0; their sum is odd, so the square is dark.
      bool dark = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2 == 1;
      return dark ? Color{0.08f, 0.08f, 0.08f, 1} : Color{0.97f, 0.97f, 0.97f, 1};
    }
    case TexturePattern::Tarmac:  // asphalt without painted lines: roads paint their own
      return shade({0.36f, 0.37f, 0.39f, 1}, 0.85f + 0.3f * fractal(u, v, 16, 1));
    case TexturePattern::Soil: {
      // Near-white grain: the colour comes from the mesh (terrain tints by slope and height).
      float n = fractal(u, v, 8, 11);
      float grain = noise(u, v, 64, 12);
      return shade(Color::white(), 0.78f + 0.14f * n + 0.1f * grain);
    }
    case TexturePattern::Windows: {
      // A facade: four storeys of four windows a repeat, glass set in pale walls.
      float cu = u * 4 - std::floor(u * 4), cv = v * 4 - std::floor(v * 4);
      int col = static_cast<int>(u * 4), row = static_cast<int>(v * 4);
      bool wall = cu < 0.16f || cu > 0.84f || cv < 0.2f || cv > 0.84f;
      if (wall) return shade({0.86f, 0.83f, 0.77f, 1}, 0.9f + 0.15f * fractal(u, v, 16, 13));
      // Walls have already returned, so this is the strip from 0.2 to 0.26.
      bool sill = cv < 0.26f;
      if (sill) return {0.62f, 0.60f, 0.56f, 1};
      // Each pane its own shade, lighter towards the top where it catches the sky.
      float pane = hash(col, row, 14);
      Color glass = mix({0.16f, 0.22f, 0.30f, 1}, {0.42f, 0.52f, 0.62f, 1}, 0.25f + 0.5f * cv + 0.25f * pane);
      bool mullion = std::abs(cu - 0.5f) < 0.025f;
      return mullion ? Color{0.80f, 0.78f, 0.72f, 1} : glass;
    }
    case TexturePattern::Planks: {
      // Boards with dark seams and wood grain along them: crates and pallets.
      float board = v * 4 - std::floor(v * 4);
      int index = static_cast<int>(v * 4);
      // The seed changes with the board, so grain does not run on across a seam.
      float grain = noise(u, v, 32, 15 + index);
      Color wood = shade({0.80f, 0.62f, 0.40f, 1}, 0.8f + 0.25f * hash(index, 0, 16) + 0.12f * grain);
      bool seam = board < 0.05f;
      bool frame = u < 0.06f || u > 0.94f;
      // Tested before the seam, so the end strips cover the seams.
      if (frame) return shade({0.66f, 0.50f, 0.32f, 1}, 0.9f + 0.1f * grain);
      return seam ? shade(wood, 0.45f) : wood;
    }
    case TexturePattern::Count:
      break;
  }
  return Color::white();
}

// Rounds to the nearest step: 0.5 gives 127.5, stored as 128.
uint8_t byte(float f) { return static_cast<uint8_t>(std::lround(clamp01(f) * 255)); }

}  // namespace

// x and y must lie in 0..size-1; nothing here checks them.
Color TextureImage::at(int x, int y) const {
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * size + x) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

TextureImage generateTexture(TexturePattern pattern, int size) {
  TextureImage img;
  // A size of 0 or less gives a single pixel.
  img.size = std::max(1, size);
  img.rgba.resize(static_cast<size_t>(img.size) * img.size * 4);
  for (int y = 0; y < img.size; ++y)
    for (int x = 0; x < img.size; ++x) {
      // Sampling at centres keeps u and v below 1: at size 4 they run from 0.125 to 0.875.
      Color c = texel(pattern, (x + 0.5f) / img.size, (y + 0.5f) / img.size);
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.size + x) * 4];
      p[0] = byte(c.r);
      p[1] = byte(c.g);
      p[2] = byte(c.b);
      p[3] = 255;
    }
  return img;
}

}  // namespace ih
