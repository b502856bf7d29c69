/*
 * Builds GL programs from shader source and, when a cache folder is set and the driver supports
 * it, reuses linked binaries across builds. buildProgram first tries the stored binary and falls
 * back to compiling and linking, then stores the outcome for next time. The cache and its counters
 * are shared state behind one mutex, while the GL calls need a current context on the calling
 * thread.
 */
#include "platform/render/gl_util.hpp"

#include <cstring>
#include <mutex>
#include <vector>

#include "platform/core/log.hpp"

namespace ih::gl {

bool isEs() { return !epoxy_is_desktop_gl(); }

// GLSL wants the version directive first, so shader sources are written without one and get this
// put in front.
std::string shaderPreamble() {
  if (isEs()) return "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
  return "#version 330 core\n";
}

namespace {

struct ProgramCacheState {
  std::mutex lock;
  AssetCache cache;
  ProgramCounts counts;
};

// A function-local static is created on first use, and C++ makes that creation thread-safe.
ProgramCacheState& programCacheState() {
  static ProgramCacheState s;
  return s;
}

// ES 3.0 has program binaries; desktop 3.3 only with the extension.
bool driverGivesBinaries() {
  if (!isEs() && !epoxy_has_gl_extension("GL_ARB_get_program_binary")) return false;
  GLint formats = 0;
  glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
  // A driver may expose the calls and still offer no formats, in which case nothing could be
  // stored.
  return formats > 0;
}

std::string glText(GLenum what) {
  const GLubyte* s = glGetString(what);
  return s ? reinterpret_cast<const char*>(s) : "";
}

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
    // The extra zeroed char keeps the text terminated even when the driver reports a log length of
    // 0.
    std::vector<char> log(static_cast<size_t>(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    errorLog(std::string("shader ") + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
             " does not compile: " + log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The program kept under `key`, or 0 when there is none or the driver
// refuses it.
GLuint loadBinary(const AssetCache& cache, const std::string& key) {
  std::optional<std::vector<uint8_t>> entry = cache.read(key);
  // An entry is the binary format enum followed by the program bytes, as keepBinary writes it;
  // anything with no bytes after the enum is treated as missing.
  if (!entry || entry->size() <= sizeof(GLenum)) return 0;
  GLenum format = 0;
  std::memcpy(&format, entry->data(), sizeof format);
  // Empties errors left by earlier GL calls, so the check below reflects only the loading of this
  // binary.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint p = glCreateProgram();
  glProgramBinary(p, format, entry->data() + sizeof format, static_cast<GLsizei>(entry->size() - sizeof format));
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (glGetError() == GL_NO_ERROR && ok) return p;
  glDeleteProgram(p);
  return 0;
}

void keepBinary(const AssetCache& cache, const std::string& key, GLuint p) {
  GLint length = 0;
  glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
  if (length <= 0) return;
  std::vector<uint8_t> entry(sizeof(GLenum) + static_cast<size_t>(length));
  GLenum format = 0;
  GLsizei written = 0;
  glGetProgramBinary(p, length, &written, &format, entry.data() + sizeof format);
  if (written <= 0) return;
  std::memcpy(entry.data(), &format, sizeof format);
  // The driver may write fewer bytes than it announced, so the unused tail is cut before storing.
  entry.resize(sizeof format + static_cast<size_t>(written));
  cache.write(key, entry);
}

}  // namespace

void setProgramCache(AssetCache cache) {
  ProgramCacheState& s = programCacheState();
  std::lock_guard<std::mutex> hold(s.lock);
  s.cache = std::move(cache);
  s.counts = {};
}

ProgramCounts programCounts() {
  ProgramCacheState& s = programCacheState();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.counts;
}

// Builds the key from the driver's strings and both full sources, so a change in any of them
// misses old entries. An empty result means binaries are unavailable, and buildProgram then skips
// the cache.
std::string programCacheKey(const char* vertexSrc, const char* fragmentSrc) {
  if (!driverGivesBinaries()) return "";
  // The driver's own binary: another driver, version or GPU must never see it.
  std::string recipe = "gl program rev=1\nvendor=" + glText(GL_VENDOR) + "\nrenderer=" + glText(GL_RENDERER) +
                       "\nversion=" + glText(GL_VERSION) + "\n" + shaderPreamble() + vertexSrc + "\n--\n" +
                       shaderPreamble() + fragmentSrc;
  return AssetCache::keyOf(recipe);
}

// Returns a linked program that the caller owns, or 0 after logging the compile or link error.
GLuint buildProgram(const char* name, const char* vertexSrc, const char* fragmentSrc) {
  ProgramCacheState& s = programCacheState();
  AssetCache cache;
  {
    // Copies the cache under the lock and releases it, so slow compiling and file access do not
    // hold up other threads.
    std::lock_guard<std::mutex> hold(s.lock);
    cache = s.cache;
  }
  std::string key = cache.folder().empty() ? "" : programCacheKey(vertexSrc, fragmentSrc);
  if (!key.empty()) {
    // A refused or absent binary is no error: control drops through to a normal build, which
    // writes the entry again under the same key.
    if (GLuint p = loadBinary(cache, key)) {
      std::lock_guard<std::mutex> hold(s.lock);
      ++s.counts.fromCache;
      return p;
    }
  }
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSrc);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSrc);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  GLuint p = glCreateProgram();
  // The hint takes effect at the next link, so it has to come before glLinkProgram.
  if (!key.empty()) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here and go away with the program, so no later
  // cleanup is needed.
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
  if (!key.empty()) keepBinary(cache, key, p);
  std::lock_guard<std::mutex> hold(s.lock);
  ++s.counts.compiled;
  return p;
}

}  // namespace ih::gl
