// ironhaul_icon ASSETS OUT_FOLDER SIZE...: writes OUT_FOLDER/SIZExSIZE/ironhaul.png
// for each size, the icon the desktop entry shows. Run by the build.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/icon.hpp"
#include "platform/core/log.hpp"
#include "platform/render/screenshot.hpp"

// Sizes are drawn and written one at a time, and the first bad size, failed drawing or failed
// write ends the run, so files written before it stay in place. Exit code 2 means wrong arguments,
// 1 a picture that could not be drawn or saved.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ironhaul_icon ASSETS OUT_FOLDER SIZE...\n");
    return 2;
  }
  ih::logsink::setStderr(true);
  for (int i = 3; i < argc; ++i) {
    int size = std::atoi(argv[i]);
    // atoi gives 0 for text that does not start with a number, so the lower bound turns words away
    // too.
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "ironhaul_icon: size %s is not between 16 and 1024\n", argv[i]);
      return 2;
    }
    std::vector<uint8_t> rgba = ih::app::drawIconPicture(argv[1], size);
    if (rgba.empty()) return 1;
    std::string folder = std::string(argv[2]) + "/" + std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::create_directories(folder);
    if (!ih::writePng(folder + "/ironhaul.png", rgba, size, size)) return 1;
  }
  return 0;
}
