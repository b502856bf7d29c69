// What making a generated texture or mesh costs, against reading the same
// bytes back from the on-disk asset cache: whether caching them pays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/asset_cache.hpp"
#include "platform/render/mesh_gen.hpp"
#include "platform/render/texture_gen.hpp"

namespace {

using namespace ih;

void BM_GenerateTexture(benchmark::State& state) {
  auto p = static_cast<TexturePattern>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(generateTexture(p, 256));
  state.SetLabel(texturePatternName(p));
}
BENCHMARK(BM_GenerateTexture)->DenseRange(1, static_cast<int>(TexturePattern::Count) - 1)->Unit(benchmark::kMicrosecond);

void BM_GenerateMesh(benchmark::State& state) {
  auto shape = static_cast<MeshShape>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(generateMesh(shape, Vec3{2, 2, 2}, 24));
}
BENCHMARK(BM_GenerateMesh)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// A 256² RGBA entry read back from the cache (header, length and checksum checked).
void BM_ReadCachedTexture(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("ih-asset-bench-" + std::to_string(::getpid()));
  AssetCache cache(dir.string());
  TextureImage img = generateTexture(TexturePattern::Grass, 256);
  std::string key = AssetCache::keyOf("texture grass 256");
  cache.write(key, img.rgba);
  for (auto _ : state) benchmark::DoNotOptimize(cache.read(key));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReadCachedTexture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
