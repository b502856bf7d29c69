// Reads what is in the back buffer and writes it as a PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ih {

// RGBA8 of the current framebuffer, rows top first.
std::vector<uint8_t> readFramebuffer(int width, int height);
// False (after an error line) when the file cannot be written.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace ih
