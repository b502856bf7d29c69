// Scene-file classes of the audio folder: AudioSource.
#pragma once

namespace ih {
class ClassRegistry;
void registerAudioClasses(ClassRegistry& registry);
}  // namespace ih
