// One entry per kind of outside input the game reads. Each takes any bytes
// and must neither crash nor leave anything behind; the fuzzers call them
// with generated inputs (-DIH_FUZZ=ON, clang's libFuzzer) and the
// regression test with the inputs in fuzz/regressions/.
//
//   scene           a scene file (and the same bytes as a prefab), loaded and run a frame
//   script          an automation script, parsed and run for a few frames
//   store           a saved-settings file, opened, written, reopened and read read-only
//   build_settings  settings.json, read with its ad and link sections
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ih::fuzz {

void scene(const uint8_t* data, size_t size);
void script(const uint8_t* data, size_t size);
void store(const uint8_t* data, size_t size);
void buildSettings(const uint8_t* data, size_t size);

// Looks the entry up by its name above (nullptr for another name).
using Entry = void (*)(const uint8_t*, size_t);
Entry entryNamed(const std::string& name);

}  // namespace ih::fuzz
