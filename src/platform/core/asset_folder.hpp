// Where the game's assets are, found at run time so that a moved build tree
// and an installed copy both work:
//
//   std::string looked;
//   std::string assets = findAssetFolder(executableFolder(), IH_ASSETS_FROM_BINARY, looked);
//   if (assets.empty()) ... "no assets; looked in " + looked
#pragma once

#include <string>

namespace ih {

// The environment variable a designer sets to run the game on another asset folder.
inline constexpr const char* kAssetFolderVariable = "IRONHAUL_ASSETS";

// The folder holding the running executable ("" when it cannot be told).
std::string executableFolder();

// The asset folder of this run, the first of these that holds settings.json:
// $IRONHAUL_ASSETS when it is set (and then only it), else
// <exeFolder>/../share/ironhaul/assets (an installed copy), else
// <exeFolder>/<fromBinary> (the source tree, seen from the build tree).
// Returns "" and lists the places in `looked` when none does.
std::string findAssetFolder(const std::string& exeFolder, const std::string& fromBinary, std::string& looked);

}  // namespace ih
