// The build's settings file, assets/settings.json.
//
//   { "firstScene": "Boot", "sceneAliases": { "LevelSelection": "ModeSelection" },
//     "ads": { ... }, "links": { ... } }
//
// This reader knows "firstScene" and "sceneAliases" (names a scene answers to
// besides its own, handed to Runtime::setSceneAliases); every other section is
// kept as it is in `raw` for the part of the program that owns it (section("ads")).
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace ih {

struct BuildSettings {
  std::string firstScene;
  std::map<std::string, std::string> sceneAliases;
  nlohmann::json raw = nlohmann::json::object();

  // The named top-level section, or an empty object when it is absent.
  const nlohmann::json& section(const std::string& name) const;
};

// Reads <assetDir>/settings.json. On a missing or bad file logs one error line
// naming the file and what is wrong, and returns false (`out` keeps its values).
bool loadBuildSettings(const std::string& assetDir, BuildSettings& out);

}  // namespace ih
