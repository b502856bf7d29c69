/*
 * Adds AudioSource to the given registry, the one class this folder registers.
 */
#include "platform/audio/audio_classes.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/data/class_description.hpp"

namespace ih {

void registerAudioClasses(ClassRegistry& registry) { registry.add<AudioSource>(); }

}  // namespace ih
