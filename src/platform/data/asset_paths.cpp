/*
 * Turns a path written in a data file into a full file path, or refuses it with a reason. A check
 * on the text alone runs first and never touches the disk. Only a path that passes is joined to
 * the asset folder, resolved through links and compared with that folder.
 */
#include "platform/data/asset_paths.hpp"

#include <filesystem>
#include <system_error>

namespace ih {

bool isSafeAssetPath(const std::string& relative, std::string& problem) {
  if (relative.empty()) {
    problem = "empty path";
    return false;
  }
  if (relative.find('\0') != std::string::npos || relative.find('\\') != std::string::npos) {
    problem = "path \"" + relative + "\" has a character paths may not have";
    return false;
  }
  if (relative[0] == '/' || relative[0] == '~' || (relative.size() > 1 && relative[1] == ':')) {
    problem = "path \"" + relative + "\" is absolute; paths are relative to assets/";
    return false;
  }
  size_t start = 0;
  // The <= lets a trailing slash be seen: for "a/" start reaches 2, the size, so the last part is
  // empty and refused.
  while (start <= relative.size()) {
    size_t slash = relative.find('/', start);
    std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      // Refused whether or not it would stay inside assets/; saying it leaves
      // would send the designer looking for the wrong mistake.
      problem = "path \"" + relative + "\" has a \"..\" step; paths go down from their folder only";
      return false;
    }
    if (part.empty() || part == ".") {
      problem = "path \"" + relative + "\" has an empty or \".\" step";
      return false;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string assetFilePath(const std::string& assetDir, const std::string& relative, std::string& problem) {
  if (!isSafeAssetPath(relative, problem)) return "";
  namespace fs = std::filesystem;
  std::error_code ec;
  // The folder is resolved like the full path, so a link leading to it causes no mismatch.
  fs::path base = fs::weakly_canonical(fs::path(assetDir), ec);
  if (ec) base = fs::path(assetDir).lexically_normal();
  fs::path full = fs::weakly_canonical(base / relative, ec);
  if (ec) full = (base / relative).lexically_normal();
  // A link inside assets/ may still point elsewhere.
  auto b = base.begin(), f = full.begin();
  // Comparing whole components keeps "/x/assets2" from passing as inside "/x/assets". An empty
  // component comes from a trailing slash on the folder and ends the comparison.
  for (; b != base.end() && !b->empty(); ++b, ++f)
    if (f == full.end() || *f != *b) {
      problem = "path \"" + relative + "\" leaves assets/";
      return "";
    }
  return full.string();
}

}  // namespace ih
