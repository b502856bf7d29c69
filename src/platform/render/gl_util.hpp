// Small GL helpers shared by the scene and UI drawers.
//
// Shaders are written once in the common subset of GLSL ES 3.00 and GLSL
// 3.30; buildProgram() puts the right version line in front at run time.
#pragma once

#include <epoxy/gl.h>

#include <string>

namespace ih::gl {

// True on an OpenGL ES context, false on desktop GL.
bool isEs();
// The version line (and ES precision lines) for the current context.
std::string shaderPreamble();
// Compiles and links; 0 after one error line naming `name` on failure.
GLuint buildProgram(const char* name, const char* vertexSrc, const char* fragmentSrc);

}  // namespace ih::gl
