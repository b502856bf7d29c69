// A fresh temporary folder per test, with the path a store file takes in it.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/settings_store.hpp"

namespace ih::testing {

// Tests derive from this to get a folder of their own; the store file itself isn't created here,
// only its path is set.
class StoreFolder : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ih_store_XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so the pattern must be writable and holds the real
    // folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    path = dir + "/settings.db";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  static std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void writeFile(const std::string& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
  }
  std::string dir, path;
};

// What printSettings writes for a store.
inline std::string printedSettings(const ih::SavedSettings& s) {
  char* buf = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buf, &size);
  ih::printSettings(s, out);
  // The stream sets buf and size when flushed or closed, so the text is taken only after this. The
  // buffer comes from malloc, hence free.
  std::fclose(out);
  std::string text(buf, size);
  std::free(buf);
  return text;
}

}  // namespace ih::testing
