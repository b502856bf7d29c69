// Which of this process's open descriptors point at a file, and whether a
// program it starts would inherit them.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ih::testing {

struct OpenFile {
  int fd;
  bool closeOnExec;
};

inline std::vector<OpenFile> descriptorsOf(const std::string& path) {
  namespace fs = std::filesystem;
  std::vector<OpenFile> found;
  std::error_code ec;
  std::string want = fs::weakly_canonical(path, ec).string();
  for (auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code lec;
    fs::path target = fs::read_symlink(e.path(), lec);
    if (lec || target.string() != want) continue;
    int fd = std::stoi(e.path().filename().string());
    found.push_back({fd, (fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0});
  }
  return found;
}

}  // namespace ih::testing
