// The menus' click rule: the click plays only while "Sound Value" reads exactly 1.0.
#pragma once

#include "platform/audio/audio_source.hpp"
#include "state/saved_keys.hpp"

namespace ih {

inline void playClickIfSoundOn(const Ref<AudioSource>& click) {
  if (click && soundEffectsOn()) click->play();
}

}  // namespace ih
