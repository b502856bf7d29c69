/*
 * Stores each generated asset as one file, a fixed header followed by the payload, named by the
 * hash of its recipe. One hash function serves three purposes: the file name, the key check inside
 * the header and the payload checksum. Reading and writing share no state but the folder on disk,
 * and both give up at once when the folder is empty.
 */
#include "platform/core/asset_cache.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace ih {

namespace {

constexpr char kMagic[8] = {'I', 'H', 'A', 'S', 'S', 'E', 'T', '1'};

// File names and stored checksums both come from this, so changing a constant makes existing
// entries unreachable.
uint64_t fnv1a(const void* data, size_t n, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Header: magic, the key's own hash (a file renamed by hand is no entry),
// payload length, payload checksum.
struct Header {
  char magic[8];
  uint64_t keyHash;
  uint64_t length;
  uint64_t checksum;
};

// Accepts absolute paths only; an unset, empty or relative value counts as absent.
std::string envPath(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

}  // namespace

std::string AssetCache::keyOf(const std::string& recipe) {
  // Sixteen zero-padded hex digits and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a(recipe.data(), recipe.size())));
  return text;
}

std::string AssetCache::pathOf(const std::string& key) const { return folder_ + "/" + key + ".asset"; }

std::optional<std::vector<uint8_t>> AssetCache::read(const std::string& key) const {
  if (folder_.empty()) return std::nullopt;
  std::string path = pathOf(key);
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Header h{};
  std::vector<uint8_t> bytes;
  // The length is bounded before it sizes the buffer, so a damaged header cannot ask for a huge
  // allocation.
  bool ok = static_cast<bool>(in.read(reinterpret_cast<char*>(&h), sizeof h)) &&
            std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 && h.keyHash == fnv1a(key.data(), key.size()) &&
            h.length < (1ull << 31);
  if (ok) {
    bytes.resize(h.length);
    // The peek rejects a file with bytes left over after the payload.
    ok = static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(h.length))) &&
         in.peek() == std::char_traits<char>::eof() && fnv1a(bytes.data(), bytes.size()) == h.checksum;
  }
  if (ok) return bytes;
  in.close();
  std::error_code ec;
  std::filesystem::remove(path, ec);  // damaged: made again and rewritten
  return std::nullopt;
}

bool AssetCache::write(const std::string& key, const std::vector<uint8_t>& bytes) const {
  if (folder_.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  static std::atomic<unsigned> serial{0};
  // Process id and counter keep concurrent writers of one key apart; staying in the same folder
  // lets the rename replace the entry in one step.
  std::string tmp = pathOf(key) + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.keyHash = fnv1a(key.data(), key.size());
  h.length = bytes.size();
  h.checksum = fnv1a(bytes.data(), bytes.size());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes a failed buffered write show in the test below.
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  // Kept apart from ec, which the clean-up overwrites, so a successful removal cannot hide a
  // failed rename.
  std::error_code renamed;
  std::filesystem::rename(tmp, pathOf(key), renamed);
  if (renamed) std::filesystem::remove(tmp, ec);
  return !renamed;
}

std::string resolveCacheFolder(const std::string& dataDirOverride) {
  if (!dataDirOverride.empty()) return dataDirOverride + "/cache";
  std::string base = envPath("XDG_CACHE_HOME");
  if (base.empty()) {
    std::string home = envPath("HOME");
    if (home.empty()) return "";
    base = home + "/.cache";
  }
  return base + "/ironhaul";
}

}  // namespace ih
