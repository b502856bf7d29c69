#include "platform/render/gl_util.hpp"

#include <vector>

#include "platform/core/log.hpp"

namespace ih::gl {

bool isEs() { return !epoxy_is_desktop_gl(); }

std::string shaderPreamble() {
  if (isEs()) return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
  return "#version 330 core\n";
}

namespace {

GLuint compile(const char* name, GLenum type, const char* src) {
  std::string full = shaderPreamble() + src;
  const char* text = full.c_str();
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    errorLog(std::string("shader ") + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
             " does not compile: " + log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexSrc, const char* fragmentSrc) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSrc);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSrc);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    errorLog(std::string("shader ") + name + " does not link: " + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace ih::gl
