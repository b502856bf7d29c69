#include "platform/sdl/sdl_calls.hpp"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/core/log.hpp"

namespace ih::sdl {

#define IH_SDL_DEFINE(name) decltype(&::name) name = nullptr;
IH_SDL_CALLS(IH_SDL_DEFINE)
IH_SDL_OPTIONAL_CALLS(IH_SDL_DEFINE)
#undef IH_SDL_DEFINE

namespace {
std::once_flag gOnce;
std::atomic<bool> gLoaded{false};

// Fills every pointer or none: a half-filled table would fail later, far from
// the cause.
bool fill() {
  void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* why = dlerror();
    warningLog(std::string("window library: cannot open ") + kLibrary + " (" + (why ? why : "not found") + ")");
    return false;
  }
  const char* missing = nullptr;
#define IH_SDL_FIND(name) \
  if (!missing && !dlsym(lib, #name)) missing = #name;
  IH_SDL_CALLS(IH_SDL_FIND)
#undef IH_SDL_FIND
  if (missing) {
    warningLog(std::string("window library: ") + kLibrary + " has no " + missing);
    dlclose(lib);
    return false;
  }
#define IH_SDL_SET(name) name = reinterpret_cast<decltype(name)>(dlsym(lib, #name));
  IH_SDL_CALLS(IH_SDL_SET)
  IH_SDL_OPTIONAL_CALLS(IH_SDL_SET)
#undef IH_SDL_SET
  // Kept open for the life of the process: its threads and atexit work
  // outlive any one window or sound device.
  return true;
}
}  // namespace

bool load() {
  std::call_once(gOnce, [] { gLoaded.store(fill(), std::memory_order_release); });
  return gLoaded.load(std::memory_order_acquire);
}

bool loaded() { return gLoaded.load(std::memory_order_acquire); }

}  // namespace ih::sdl
