// Libraries opened ahead of a window: only files only the system can change,
// as the cache names them; a library nobody else held is closed and left out
// of the next list; a damaged entry opens nothing and is written afresh.
#include "platform/sdl/libraries_ahead.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ih::sdl {
namespace {

namespace fs = std::filesystem;

std::string systemFolder() {
  for (const std::string& p : mappedLibraries())
    if (p.find("/libc.so") != std::string::npos) return fs::path(p).parent_path().string();
  return "";
}

bool mapped(const std::string& path) {
  auto all = mappedLibraries();
  return std::find(all.begin(), all.end(), path) != all.end();
}

// Two system libraries this process has not loaded (so a test can see them come and go).
std::vector<std::string> unloadedSystemLibraries() {
  std::vector<std::string> out;
  for (const char* name : {"libbz2.so.1.0", "libuuid.so.1", "libgmp.so.10", "libtasn1.so.6", "libjpeg.so.62", "libpcre2-8.so.0", "libexpat.so.1", "liblz4.so.1"}) {
    std::string path = systemFolder() + "/" + name;
    if (!fs::exists(path) || mapped(path) || dlopen(name, RTLD_LAZY | RTLD_NOLOAD)) continue;
    out.push_back(path);
  }
  return out;
}

std::string tempFolder() {
  std::string base = (fs::temp_directory_path() / "ih-ahead-XXXXXX").string();
  return mkdtemp(base.data()) ? base : std::string();
}

std::vector<std::string> listIn(const AssetCache& cache) {
  std::vector<std::string> out;
  if (auto bytes = cache.read(LibrariesAhead::cacheKey())) {
    std::string line;
    for (uint8_t b : *bytes)
      if (b == '\n') {
        out.push_back(line);
        line.clear();
      } else {
        line += static_cast<char>(b);
      }
  }
  return out;
}

void writeList(const AssetCache& cache, const std::vector<std::string>& paths) {
  std::string text;
  for (const auto& p : paths) text += p + "\n";
  ASSERT_TRUE(cache.write(LibrariesAhead::cacheKey(), std::vector<uint8_t>(text.begin(), text.end())));
}

TEST(LibrariesAhead, OnlyFilesOnlyTheSystemCanChangeCount) {
  ASSERT_FALSE(systemFolder().empty());
  std::string libc;
  for (const std::string& p : mappedLibraries())
    if (p.find("/libc.so") != std::string::npos) libc = p;
  std::string temp = tempFolder();
  std::string copy = temp + "/libcopy.so";
  fs::copy_file(libc, copy);
  struct Case {
    std::string path;
    bool system;
  } cases[] = {
      {libc, true},
      {"", false},
      {"libc.so.6", false},                        // not a full path
      {systemFolder() + "/no-such-library.so", false},
      {systemFolder(), false},                     // a folder
      {copy, false},                               // in a folder anyone may write to
  };
  for (const Case& c : cases) EXPECT_EQ(systemLibraryFile(c.path), c.system) << c.path;
  fs::remove_all(temp);
}

TEST(LibrariesAhead, OpensWhatTheCacheNamesAndKeepsOnlyWhatTheRunHoldsToo) {
  std::vector<std::string> libs = unloadedSystemLibraries();
  if (libs.size() < 2) GTEST_SKIP() << "needs two system libraries this test has not loaded";
  std::string temp = tempFolder();
  // The marking library, where anyone could have put it: never to be opened.
  std::string planted = temp + "/libplanted.so";
  fs::copy_file(IH_MARKS_WHEN_LOADED_LIB, planted);
  AssetCache cache(temp + "/cache");
  writeList(cache, {libs[0], planted, temp + "/gone.so", libs[1]});
  unsetenv("IH_MARKED_WHEN_LOADED");
  {
    LibrariesAhead ahead(cache);
    std::vector<std::string> opened = ahead.openedAhead();
    EXPECT_EQ(opened, (std::vector<std::string>{libs[0], libs[1]}));
    EXPECT_EQ(std::getenv("IH_MARKED_WHEN_LOADED"), nullptr);
    EXPECT_FALSE(mapped(planted));
    EXPECT_TRUE(mapped(libs[0]) && mapped(libs[1]));
    // The run itself takes the second one (as a window takes its driver).
    void* held = dlopen(libs[1].c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(held, nullptr);
    ahead.remember();
    ahead.remember();  // only the first counts
    EXPECT_EQ(ahead.openedAhead(), (std::vector<std::string>{libs[1]}));
    EXPECT_FALSE(mapped(libs[0])) << "nothing else held it: it is closed again";
    std::vector<std::string> next = listIn(cache);
    EXPECT_NE(std::find(next.begin(), next.end(), libs[1]), next.end());
    EXPECT_EQ(std::find(next.begin(), next.end(), libs[0]), next.end());
    EXPECT_EQ(std::find(next.begin(), next.end(), planted), next.end());
    for (const std::string& p : next) EXPECT_TRUE(systemLibraryFile(p)) << p;
  }
  fs::remove_all(temp);
}

TEST(LibrariesAhead, ADamagedEntryOpensNothingAndIsWrittenAfresh) {
  std::vector<std::string> libs = unloadedSystemLibraries();
  if (libs.empty()) GTEST_SKIP() << "needs a system library this test has not loaded";
  std::string temp = tempFolder();
  AssetCache cache(temp + "/cache");
  writeList(cache, {libs[0]});
  std::string file = cache.pathOf(LibrariesAhead::cacheKey());
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-3, std::ios::end);
    f.put('#');
  }
  {
    LibrariesAhead ahead(cache);
    EXPECT_TRUE(ahead.openedAhead().empty());
    EXPECT_FALSE(mapped(libs[0]));
    // The window brings it in itself.
    ASSERT_NE(dlopen(libs[0].c_str(), RTLD_LAZY | RTLD_LOCAL), nullptr);
    ahead.remember();
    ahead.openedAhead();
  }
  EXPECT_EQ(listIn(cache), (std::vector<std::string>{libs[0]})) << "the next run finds a sound entry";
  fs::remove_all(temp);
}

}  // namespace
}  // namespace ih::sdl
