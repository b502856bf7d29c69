/*
 * Keeps a list, between runs, of the shared libraries a window pulls in, and loads them early on a
 * worker. The constructor notes what is already mapped and starts openAhead(), which loads the
 * cached names that pass systemLibraryFile(). After remember(), a second worker waits for the
 * first, sorts out which of those libraries are still in use and stores the new list. The two
 * workers share named_ and opened_ without a lock, so the join between them is what orders their
 * access.
 */
#include "platform/sdl/libraries_ahead.hpp"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

#include "platform/sdl/sdl_calls.hpp"

namespace ih::sdl {

namespace {

bool onlyRootWrites(const struct stat& st) {
  return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Blank lines are skipped and a last line without a newline still counts: "a\n\nb" gives "a" and
// "b".
std::vector<std::string> lines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> out;
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      if (!line.empty()) out.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

}  // namespace

std::vector<std::string> mappedLibraries() {
  std::vector<std::string> out;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        // The main program is reported with an empty name, so testing for a leading slash keeps it
        // out.
        if (info->dlpi_name && info->dlpi_name[0] == '/')
          static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
        return 0;
      },
      &out);
  return out;
}

bool systemLibraryFile(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  char real[PATH_MAX];
  // Links are resolved first, so the checks below apply to the real file and its real folders.
  if (!realpath(path.c_str(), real)) return false;
  struct stat st {};
  if (stat(real, &st) != 0 || !S_ISREG(st.st_mode) || !onlyRootWrites(st)) return false;
  std::string folder = real;
  while (folder.size() > 1) {
    // Climbs one folder at a time: /usr/lib/x.so checks /usr/lib, /usr, then /. The minimum length
    // of 1 keeps the root slash and so ends the loop.
    folder = folder.substr(0, std::max<size_t>(1, folder.rfind('/')));
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !onlyRootWrites(st)) return false;
  }
  return true;
}

std::string LibrariesAhead::cacheKey() { return AssetCache::keyOf("window libraries, one full path a line; rev 1"); }

LibrariesAhead::LibrariesAhead(AssetCache cache) : cache_(std::move(cache)), before_(mappedLibraries()) {
  opener_ = std::thread([this] { openAhead(); });
}

LibrariesAhead::~LibrariesAhead() {
  if (opener_.joinable()) opener_.join();
  if (rememberer_.joinable()) rememberer_.join();
}

void LibrariesAhead::openAhead() {
  // The window library first: the sound device wants it early on too.
  load();
  // Without a cache entry named_ stays empty, and only the window library is opened ahead.
  if (auto bytes = cache_.read(cacheKey())) named_ = lines(*bytes);
  for (const std::string& path : named_) {
    if (!systemLibraryFile(path)) continue;
    if (void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL)) opened_.emplace_back(path, handle);
  }
}

void LibrariesAhead::remember() {
  std::call_once(remembered_, [this] {
    rememberer_ = std::thread([this] {
      // writeList() reads what openAhead() fills, so the opening has to be finished first.
      if (opener_.joinable()) opener_.join();
      writeList();
    });
  });
}

void LibrariesAhead::writeList() {
  // A library opened ahead that nothing else holds goes once its handle is
  // closed: the window did not need it. All are closed before any is looked
  // for, so one kept only by another unneeded one goes with it.
  for (auto& [path, handle] : opened_) dlclose(handle);
  std::vector<std::pair<std::string, void*>> kept;
  // RTLD_NOLOAD gives a handle only if the library is still mapped, and that handle holds it from
  // here on.
  for (auto& [path, handle] : opened_)
    if (void* still = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD)) kept.emplace_back(path, still);
  opened_ = kept;
  std::set<std::string> already(before_.begin(), before_.end());
  std::set<std::string> dropped;
  for (const std::string& path : named_)
    if (std::none_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first == path; })) dropped.insert(path);
  std::vector<std::string> list;
  std::string text;
  for (const std::string& path : mappedLibraries())
    if (!already.count(path) && !dropped.count(path) && systemLibraryFile(path)) {
      list.push_back(path);
      text += path + "\n";
    }
  // The comparison includes the order, so the same libraries mapped in another order are written
  // again.
  if (list != named_) cache_.write(cacheKey(), std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<std::string> LibrariesAhead::openedAhead() {
  if (opener_.joinable()) opener_.join();
  if (rememberer_.joinable()) rememberer_.join();
  std::vector<std::string> out;
  for (const auto& o : opened_) out.push_back(o.first);
  return out;
}

}  // namespace ih::sdl
