#include "platform/core/open_link.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "platform/core/log.hpp"

extern char** environ;

namespace ih {

namespace {

bool spawnHandler(const std::string& url) {
  // xdg-open finds the user's browser; it gets the link as one argument.
  const char* program = "xdg-open";
  char* argv[] = {const_cast<char*>(program), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
  if (rc != 0) {
    errorLog("no program to open links with (xdg-open)");
    return false;
  }
  // Reap finished handlers now and then rather than wait here: a handler may take a while.
  static std::vector<pid_t> running;
  running.push_back(pid);
  std::erase_if(running, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
  return true;
}

bool (*gOpener)(const std::string&) = spawnHandler;

}  // namespace

bool isSafeLink(const std::string& url) {
  const std::string scheme = "https://";
  if (url.size() <= scheme.size() || url.compare(0, scheme.size(), scheme) != 0) return false;
  for (unsigned char ch : url)
    if (ch <= 0x20 || ch == 0x7f) return false;
  return true;
}

bool openLink(const std::string& url) {
  if (!isSafeLink(url)) {
    errorLog("link refused (only https links open): " + url);
    return false;
  }
  debugLog("opening link " + url);
  return gOpener(url);
}

void setLinkOpener(bool (*opener)(const std::string&)) { gOpener = opener ? opener : spawnHandler; }

}  // namespace ih
