/*
 * Serves generated textures from the run's asset cache, making and storing one when no usable
 * entry is found.
 */
#include "platform/render/texture_cache.hpp"

#include <string>

#include "platform/core/runtime.hpp"
#include "texture_gen_source_hash.hpp"

namespace ih {

namespace {
struct TextureCacheState {
  AssetCache cache;
};
}  // namespace

void setTextureCache(const Runtime& rt, AssetCache cache) { rt.perRun<TextureCacheState>().cache = std::move(cache); }
const AssetCache& textureCache(const Runtime& rt) { return rt.perRun<TextureCacheState>().cache; }

// The cache key is made from this text, so whatever changes the pixels has to appear in it.
std::string textureRecipe(TexturePattern pattern, int size) {
  return std::string("texture ") + texturePatternName(pattern) + " size=" + std::to_string(size) +
         " gen=" + kTextureGenSourceHash;
}

TextureImage cachedTexture(TexturePattern pattern, int size, const AssetCache& cache) {
  if (cache.folder().empty()) return generateTexture(pattern, size);
  const std::string key = AssetCache::keyOf(textureRecipe(pattern, size));
  if (auto bytes = cache.read(key)) {
    // A 256 texture must hold 256 * 256 * 4 = 262144 bytes; another length falls through, and the
    // fresh picture is written under the same key.
    if (size > 0 && bytes->size() == static_cast<size_t>(size) * static_cast<size_t>(size) * 4) {
      TextureImage img;
      img.size = size;
      img.rgba = std::move(*bytes);
      return img;
    }
  }
  TextureImage img = generateTexture(pattern, size);
  cache.write(key, img.rgba);
  return img;
}

}  // namespace ih
