// Surface look of a mesh: a colour times a generated texture.
//
// `mainTextureOffset` shifts the texture (in texture repeats) and may change
// every frame; the game scrolls it to make belts and water move. `tiling` is
// the number of metres one texture repeat covers, so a long road keeps its
// lane marks the same size whatever its length.
#pragma once

#include "platform/core/math.hpp"

namespace ih {

enum class TexturePattern { None, Asphalt, Grass, Sand, Water, Camouflage, Concrete, Stripes, Checker, Tarmac, Soil, Windows, Planks, Count };

struct Material {
  Color color{1, 1, 1, 1};
  TexturePattern texture = TexturePattern::None;
  Vec2 mainTextureOffset{0, 0};
  Vec2 tiling{4, 4};           // metres per repeat along u and v
  Color emission{0, 0, 0, 1};  // added unlit, for lamps and screens
  bool unlit = false;
};

}  // namespace ih

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace ih {

// "asphalt", "grass", ... ; None for "" or "none"; false for an unknown name.
bool texturePatternFromName(std::string_view name, TexturePattern& out);
const char* texturePatternName(TexturePattern p);

// Reads {"color", "texture", "mainTextureOffset", "tiling", "emission", "unlit"};
// every key is optional. False with `err` naming the key on a bad value.
bool readMaterial(const nlohmann::json& j, Material& out, std::string& err);

}  // namespace ih
