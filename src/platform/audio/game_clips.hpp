// The game's sounds and music, made in code at start (no sample files).
//
//   "click" "typing" "engine" "rotor" "collision" "damage" "lowtime" "timeup"
//   "levelcomplete" "levelfailed" "siren" "music_menu" "music_level"
//
// "engine", "rotor", "siren" and the two music clips are loops; the engine
// and rotor are written at their lowest speed, so a source's pitch raises them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/core/asset_cache.hpp"

namespace ih {

const std::vector<std::string>& gameClipNames();

// What a clip is before it is made: enough to play it silently (headless).
struct ClipShape {
  size_t frames = 0;
  bool loopable = false;
};
std::optional<ClipShape> gameClipShape(const std::string& name, int sampleRate);

// The text the clip's cache key is made from: name, rate, the recipe's
// revision and the synthesiser's version ("" for an unknown name).
std::string gameClipRecipe(const std::string& name, int sampleRate);

// The clip of that name, or nothing for an unknown name.
std::optional<AudioClip> synthesiseGameClip(const std::string& name, int sampleRate);
// The same, read from `cache` when it holds a sound entry for the recipe;
// otherwise made and written there (`synthesised` then reads true). A damaged
// entry is made again.
std::optional<AudioClip> loadOrSynthesiseGameClip(const std::string& name, int sampleRate, const AssetCache& cache,
                                                  bool* synthesised = nullptr);

}  // namespace ih
