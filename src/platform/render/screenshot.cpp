#include "platform/render/screenshot.hpp"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstring>

#include "platform/core/log.hpp"

namespace ih {

std::vector<uint8_t> readFramebuffer(int width, int height) {
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL reads bottom row first; images are stored top row first.
  std::vector<uint8_t> out(rows.size());
  size_t stride = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(&out[static_cast<size_t>(y) * stride], &rows[static_cast<size_t>(height - 1 - y) * stride], stride);
  for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;  // the window is opaque whatever alpha says
  return out;
}

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    errorLog("screenshot: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace ih
