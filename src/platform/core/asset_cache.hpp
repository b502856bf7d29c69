// Generated assets kept on disk between runs, so a sound or a picture made
// from its recipe is made once per machine, not once per run.
//
//   AssetCache cache(resolveCacheFolder(options.dataDir));
//   std::string key = AssetCache::keyOf("clip music_menu rate=44100 rev=1 synth=1");
//   if (auto bytes = cache.read(key)) ... else { make it; cache.write(key, made); }
//
// Contract:
// - The key is a hash of the recipe's full text: whatever changes the result
//   (the recipe, its parameters, the generator's version) belongs in it.
// - An entry is written to a temporary file and renamed into place, so a
//   reader sees the whole entry or none (a crash leaves at most a stray
//   temporary file, never a half entry under the key).
// - read() checks the entry's header, length and checksum; a damaged entry
//   reads as absent and is removed, and the caller makes the asset again.
// - A cache without a folder ("") keeps nothing; failures to write are
//   silent (the asset is simply made again next run). Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ih {

class AssetCache {
 public:
  explicit AssetCache(std::string folder = "") : folder_(std::move(folder)) {}
  const std::string& folder() const { return folder_; }

  static std::string keyOf(const std::string& recipe);
  std::optional<std::vector<uint8_t>> read(const std::string& key) const;
  bool write(const std::string& key, const std::vector<uint8_t>& bytes) const;
  // Where the entry of `key` lives (for tests and tools).
  std::string pathOf(const std::string& key) const;

 private:
  std::string folder_;
};

// `dataDirOverride` (from --data-dir) given: a "cache" folder inside it, so
// the run leaves nothing outside the folder it was given. Otherwise
// $XDG_CACHE_HOME/ironhaul, else ~/.cache/ironhaul; "" when neither is known.
std::string resolveCacheFolder(const std::string& dataDirOverride);

}  // namespace ih
