// The libraries a window brings into the process (the window library, the
// GL driver and all they pull in) take about a fifth of a window's start-up
// to map and relocate on a CPU GL driver, most of it one compiler library.
// A window run names them in the asset cache once its first frame is shown;
// the next one opens them on a worker while it reads its settings and its
// first scene.
//
//   sdl::LibrariesAhead ahead(cache);   // first thing in a window run
//   ... open the window, show the first frame ...
//   ahead.remember();                   // the list for the next run
//
// Only files that only the system can change are opened ahead (see
// systemLibraryFile): a cache entry is never a way to have the game load
// someone's code. A library opened ahead that the window then did not need
// is closed again and left out of the next list, so a changed driver or
// display costs one run, not every run.
#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/asset_cache.hpp"

namespace ih::sdl {

// The full paths of the shared objects mapped into the process now, in the
// order they were loaded.
std::vector<std::string> mappedLibraries();

// True for an absolute path to a regular file owned by root and writable by
// root alone, in folders (after links are followed) that are owned by root
// and writable by root alone.
bool systemLibraryFile(const std::string& path);

class LibrariesAhead {
 public:
  // Notes what is mapped now, then opens the window library and the
  // libraries the cache names, on a worker.
  explicit LibrariesAhead(AssetCache cache);
  ~LibrariesAhead();  // waits for the workers
  LibrariesAhead(const LibrariesAhead&) = delete;
  LibrariesAhead& operator=(const LibrariesAhead&) = delete;

  // Once the window is up: names in the cache what came into the process
  // since this object was made, of the libraries opened ahead only those the
  // run holds besides. Done on a worker; only the first call counts.
  void remember();

  // Waits for the workers; then the libraries opened ahead and kept (for tests).
  std::vector<std::string> openedAhead();

  static std::string cacheKey();

 private:
  void openAhead();
  void writeList();

  AssetCache cache_;
  std::vector<std::string> before_;
  std::vector<std::string> named_;  // the cache's list as read
  std::vector<std::pair<std::string, void*>> opened_;
  std::thread opener_, rememberer_;
  std::once_flag remembered_;
};

}  // namespace ih::sdl
