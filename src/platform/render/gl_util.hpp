// Small GL helpers shared by the scene and UI drawers.
//
// Shaders are written once in the common subset of GLSL ES 3.00 and GLSL
// 3.30; buildProgram() puts the right version line in front at run time.
//
// Linked programs are kept in the on-disk asset cache as the driver's own
// binaries (where it offers them), keyed by the full source text and the
// driver's name and version. A run that takes every program from there never
// starts the driver's GLSL compiler, whose state stays in the process for
// good: about 8 MiB on the software renderer, more than any program.
// A binary the driver refuses (updated driver, damaged entry) is compiled
// from source again and its entry replaced.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/core/asset_cache.hpp"

namespace ih::gl {

// True on an OpenGL ES context, false on desktop GL.
bool isEs();
// The version line (and ES precision lines) for the current context.
std::string shaderPreamble();
// Compiles and links, or takes the program from the program cache; 0 after
// one error line naming `name` on failure.
GLuint buildProgram(const char* name, const char* vertexSrc, const char* fragmentSrc);

// Where programs are kept for the current GL context ("" folder: none).
void setProgramCache(AssetCache cache);
// The cache key of a program on the current context; "" when the driver
// gives no binaries.
std::string programCacheKey(const char* vertexSrc, const char* fragmentSrc);

struct ProgramCounts {
  int fromCache = 0;  // taken from a kept binary
  int compiled = 0;   // compiled from source
};
// Since the last setProgramCache().
ProgramCounts programCounts();

}  // namespace ih::gl
