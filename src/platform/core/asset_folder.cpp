/*
 * Locates the assets by building a short list of candidate folders and returning the first that
 * contains settings.json.
 */
#include "platform/core/asset_folder.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace ih {

namespace fs = std::filesystem;

std::string executableFolder() {
  std::error_code ec;
  // On Linux this link names the running binary, whatever the working directory or the command
  // line.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "";
  return exe.parent_path().string();
}

std::string findAssetFolder(const std::string& exeFolder, const std::string& fromBinary, std::string& looked) {
  std::vector<fs::path> candidates;
  const char* chosen = std::getenv(kAssetFolderVariable);
  if (chosen && *chosen) {
    // A designer's choice is not second-guessed: a wrong folder is an error, not a fallback.
    candidates.emplace_back(chosen);
  } else if (!exeFolder.empty()) {
    fs::path exe(exeFolder);
    // For /opt/game/bin this gives /opt/game/share/ironhaul/assets once normalised.
    candidates.push_back(exe / ".." / "share" / "ironhaul" / "assets");
    if (!fromBinary.empty()) candidates.push_back(exe / fromBinary);
  }
  looked.clear();
  for (const fs::path& c : candidates) {
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(c, ec);
    // Resolving can fail, for instance on permissions; the tidied path is still tested and
    // reported.
    if (ec) folder = c.lexically_normal();
    if (fs::is_regular_file(folder / "settings.json", ec)) return folder.string();
    looked += (looked.empty() ? "" : ", ") + folder.string();
  }
  // Reached with no candidates: the variable is unset or empty and exeFolder is empty.
  if (looked.empty()) looked = "(nowhere: the executable's folder is unknown)";
  return "";
}

}  // namespace ih
