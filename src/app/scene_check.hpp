// The level checker behind `ironhaul --check [SCENE...]`: builds each scene
// file (and the level prefabs its LevelContent objects would build when
// played) without running a step, and finds what loads fine but plays wrong:
// - the level manager's per-level lists of different lengths, or an entry
//   pointing into another level than its own;
// - a tag that no zone rule of the scene's vehicle status handles;
// - a reference from one level's objects into another level's;
// - a level prefab that does not exist;
// - an autopilot driving a vehicle that is not its level's.
// A file that does not load at all is reported with the loader's own line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ih::app {

struct CheckResult {
  std::vector<std::string> problems;  // "FILE: object "PATH": field "F": what"
  int levels = 0;                     // level objects checked
  // The problems that keep the scene (or one of its levels) from loading at
  // all, also listed in `problems`.
  std::vector<std::string> loadErrors;
  // Every scene and prefab file the check read, by full path.
  std::vector<std::string> files;
};

// Checks scenes/NAME.json under `assetDir`. The classes must be registered.
CheckResult checkScene(const std::string& assetDir, const std::string& name);

// Every scene under assetDir/scenes, by name.
std::vector<std::string> sceneNames(const std::string& assetDir);

// Checks `scenes` (every scene when empty), prints one line per problem and
// a summary; returns the exit code: 0 when nothing was found, 1 otherwise.
int runCheck(const std::string& assetDir, const std::vector<std::string>& scenes, std::FILE* out);

}  // namespace ih::app
