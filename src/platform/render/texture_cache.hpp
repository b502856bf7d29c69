// Generated textures kept in the on-disk asset cache: a 256² pattern costs
// milliseconds to make and a fraction of one to read back (bench/asset_bench),
// and a level draws eight of them before its first frame.
//
// The key holds the pattern, the size and a hash of the generator's source,
// taken at build time, so changing a pattern can never draw a stale picture.
// An entry of the wrong length is made again, like a damaged one.
#pragma once

#include "platform/core/asset_cache.hpp"
#include "platform/render/texture_gen.hpp"

namespace ih {

class Runtime;

// The run's cache for generated pictures ("" folder: none kept).
void setTextureCache(const Runtime& rt, AssetCache cache);
const AssetCache& textureCache(const Runtime& rt);

std::string textureRecipe(TexturePattern pattern, int size);
TextureImage cachedTexture(TexturePattern pattern, int size, const AssetCache& cache);

}  // namespace ih
