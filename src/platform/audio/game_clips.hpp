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

namespace ih {

const std::vector<std::string>& gameClipNames();
// The clip of that name, or nothing for an unknown name.
std::optional<AudioClip> synthesiseGameClip(const std::string& name, int sampleRate);

}  // namespace ih
