// Paths written in data files name files inside the asset folder and nowhere
// else: no absolute paths, no ".." steps, no way out through a link.
#pragma once

#include <string>

namespace ih {

// True when `relative` is a plain path inside the asset folder ("Trucks/Army",
// "scenes/MainMenu.json"). Otherwise fills `problem` and returns false.
bool isSafeAssetPath(const std::string& relative, std::string& problem);

// The full path of `relative` under `assetDir`, or "" (with `problem`) when it
// is not safe or, once links are followed, lands outside `assetDir`. The file
// need not exist.
std::string assetFilePath(const std::string& assetDir, const std::string& relative, std::string& problem);

}  // namespace ih
