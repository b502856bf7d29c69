// The window library's functions, as pointers filled from the library opened
// at run time (see load()). The game never links it, so a headless run does
// not map it, nor the display, sound and codec libraries it depends on.
//
// Call sites write sdl::SDL_PollEvent(...) and only after load() returned
// true; an unqualified SDL_ call in the game fails to link, which is how a
// new call that skipped this table shows up.
#pragma once

#include <SDL.h>

#define IH_SDL_CALLS(X)         \
  X(SDL_AudioInit)              \
  X(SDL_AudioQuit)              \
  X(SDL_CloseAudioDevice)       \
  X(SDL_CreateThread)           \
  X(SDL_CreateWindow)           \
  X(SDL_DestroyWindow)          \
  X(SDL_DisableScreenSaver)     \
  X(SDL_EnableScreenSaver)      \
  X(SDL_FlushEvent)             \
  X(SDL_FlushEvents)            \
  X(SDL_GL_CreateContext)       \
  X(SDL_GL_DeleteContext)       \
  X(SDL_GL_GetDrawableSize)     \
  X(SDL_GL_MakeCurrent)         \
  X(SDL_GL_ResetAttributes)     \
  X(SDL_GL_SetAttribute)        \
  X(SDL_GL_SetSwapInterval)     \
  X(SDL_GL_SwapWindow)          \
  X(SDL_GameControllerClose)    \
  X(SDL_GameControllerGetJoystick) \
  X(SDL_GameControllerOpen)     \
  X(SDL_GetCurrentDisplayMode)  \
  X(SDL_GetDisplayDPI)          \
  X(SDL_GetError)               \
  X(SDL_GetModState)            \
  X(SDL_GetPerformanceCounter)  \
  X(SDL_GetPerformanceFrequency) \
  X(SDL_GetWindowDisplayIndex)  \
  X(SDL_GetWindowSize)          \
  X(SDL_InitSubSystem)          \
  X(SDL_JoystickAttachVirtualEx) \
  X(SDL_JoystickDetachVirtual)  \
  X(SDL_JoystickGetDeviceInstanceID) \
  X(SDL_JoystickInstanceID)     \
  X(SDL_OpenAudioDevice)        \
  X(SDL_PauseAudioDevice)       \
  X(SDL_PollEvent)              \
  X(SDL_QuitSubSystem)          \
  X(SDL_SetClipboardText)       \
  X(SDL_SetHintWithPriority)    \
  X(SDL_SetWindowFullscreen)    \
  X(SDL_SetWindowSize)          \
  X(SDL_StartTextInput)         \
  X(SDL_StopTextInput)          \
  X(SDL_WaitThread)

// Calls only newer libraries have (motion sensors, the display's
// orientation). A library without them still loads; their pointers then stay
// null, and each call site tests its pointer first.
#define IH_SDL_OPTIONAL_CALLS(X)          \
  X(SDL_GameControllerHasSensor)          \
  X(SDL_GameControllerSetSensorEnabled)   \
  X(SDL_GetDisplayOrientation)            \
  X(SDL_NumSensors)                       \
  X(SDL_SensorClose)                      \
  X(SDL_SensorGetDeviceType)              \
  X(SDL_SensorGetInstanceID)              \
  X(SDL_SensorOpen)

namespace ih::sdl {

#define IH_SDL_DECLARE(name) extern decltype(&::name) name;
IH_SDL_CALLS(IH_SDL_DECLARE)
IH_SDL_OPTIONAL_CALLS(IH_SDL_DECLARE)
#undef IH_SDL_DECLARE

// The soname opened; its major version is the ABI the headers describe.
inline constexpr const char* kLibrary = "libSDL2-2.0.so.0";

// Opens the library and fills every pointer, once per process; later calls
// give the first answer. False, with one warning in the log, when the library
// or one of its functions is missing: the caller then goes on as it does when
// there is no display or sound device.
bool load();

// True once load() has succeeded; for calls that are only worth making when
// something else already opened the library (the clipboard).
bool loaded();

}  // namespace ih::sdl
