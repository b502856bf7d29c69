// Generated textures kept on disk: read back when the entry fits, made again
// when it does not, and never shared between patterns or sizes.
#include <gmock/gmock.h>

#include <stdlib.h>

#include <filesystem>

#include "platform/render/texture_cache.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;

class TextureCache : public ::testing::Test {
 protected:
  std::string folder;
  void SetUp() override {
    std::string base = (fs::temp_directory_path() / "ih-texcache-test-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(base.data()));
    folder = base + "/cache";
  }
  void TearDown() override { fs::remove_all(fs::path(folder).parent_path()); }
  std::string keyOf(TexturePattern p, int size) const { return AssetCache::keyOf(textureRecipe(p, size)); }
};

TEST_F(TextureCache, TheFirstUseKeepsThePictureAndTheNextReadsItBack) {
  AssetCache cache(folder);
  TextureImage made = cachedTexture(TexturePattern::Grass, 64, cache);
  EXPECT_EQ(made.rgba, generateTexture(TexturePattern::Grass, 64).rgba);
  ASSERT_TRUE(fs::exists(cache.pathOf(keyOf(TexturePattern::Grass, 64))));

  // An entry of the right length is what gets drawn: it is read, not made.
  std::vector<uint8_t> marked(64 * 64 * 4, 0x11);
  ASSERT_TRUE(cache.write(keyOf(TexturePattern::Grass, 64), marked));
  TextureImage read = cachedTexture(TexturePattern::Grass, 64, cache);
  EXPECT_EQ(read.size, 64);
  EXPECT_EQ(read.rgba, marked);
}

TEST_F(TextureCache, AnEntryOfTheWrongSizeIsMadeAgainAndRewritten) {
  AssetCache cache(folder);
  const std::string key = keyOf(TexturePattern::Asphalt, 32);
  for (size_t bytes : {size_t{0}, size_t{32 * 32 * 4 - 1}, size_t{64 * 64 * 4}}) {
    ASSERT_TRUE(cache.write(key, std::vector<uint8_t>(bytes, 0x22)));
    TextureImage img = cachedTexture(TexturePattern::Asphalt, 32, cache);
    EXPECT_EQ(img.rgba, generateTexture(TexturePattern::Asphalt, 32).rgba) << bytes << " bytes";
    auto kept = cache.read(key);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, img.rgba) << "the entry is written anew";
  }
}

TEST_F(TextureCache, PatternsAndSizesNeverShareAnEntry) {
  EXPECT_NE(keyOf(TexturePattern::Grass, 256), keyOf(TexturePattern::Sand, 256));
  EXPECT_NE(keyOf(TexturePattern::Grass, 256), keyOf(TexturePattern::Grass, 128));
  // The generator's source is part of the recipe, so an edited pattern is never drawn stale.
  EXPECT_THAT(textureRecipe(TexturePattern::Grass, 256), ::testing::MatchesRegex("texture grass size=256 gen=[0-9a-f]{16}"));
}

TEST_F(TextureCache, WithoutAFolderNothingIsKept) {
  TextureImage img = cachedTexture(TexturePattern::Water, 16, AssetCache());
  EXPECT_EQ(img.rgba, generateTexture(TexturePattern::Water, 16).rgba);
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace ih
