// Programs kept as the driver's binaries: a program taken from the cache must
// draw what the compiled one draws, and an entry that is damaged or that the
// driver refuses must never be drawn with: the program is compiled again and
// its entry replaced.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/asset_cache.hpp"
#include "platform/render/gl_util.hpp"
#include "platform/render/gl_window.hpp"
#include "support/offscreen_picture.hpp"
#include "platform/render/screenshot.hpp"

namespace ih {
namespace {

namespace fs = std::filesystem;

const char* kVs = R"(
out vec2 vPos;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vPos = p;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// A gradient across the picture times a colour: a wrong program, or one
// whose uniform was lost, shows in every pixel.
const char* kFs = R"(
in vec2 vPos;
uniform vec3 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor * (vPos.x * 0.5 + 0.5), 1.0); }
)";

const char* kOtherFs = R"(
in vec2 vPos;
uniform vec3 uColor;
out vec4 fragColor;
void main() { fragColor = vec4(uColor.bgr * (vPos.y * 0.5 + 0.5), 1.0); }
)";

constexpr int kSize = 64;

class ProgramCachePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!window_.open(offscreenOptions(kSize, kSize))) GTEST_SKIP() << "no GL context: " << window_.error();
    std::string base = (fs::temp_directory_path() / "ih-programs-XXXXXX").string();
    folder_ = mkdtemp(base.data()) ? base : "";
    ASSERT_FALSE(folder_.empty());
    cache_ = AssetCache(folder_);
    gl::setProgramCache(cache_);
    if (gl::programCacheKey(kVs, kFs).empty()) GTEST_SKIP() << "this driver gives no program binaries";
    glGenVertexArrays(1, &vao_);
  }
  void TearDown() override {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    gl::setProgramCache(AssetCache());
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // The picture `fragment` draws, made (or taken) afresh.
  std::vector<uint8_t> draw(const char* fragment = kFs) {
    GLuint p = gl::buildProgram("test", kVs, fragment);
    EXPECT_NE(p, 0u);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(p);
    glUniform3f(glGetUniformLocation(p, "uColor"), 1.0f, 0.5f, 0.25f);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
    glDeleteProgram(p);
    return readFramebuffer(kSize, kSize);
  }

  std::string entryPath(const char* fragment = kFs) const {
    return cache_.pathOf(gl::programCacheKey(kVs, fragment));
  }

  GlWindow window_;
  std::string folder_;
  AssetCache cache_;
  GLuint vao_ = 0;
};

TEST_F(ProgramCachePictures, AProgramKeptOnceIsTakenFromTheCacheAndDrawsAsTheCompiledOne) {
  std::vector<uint8_t> compiled = draw();
  EXPECT_EQ(gl::programCounts().compiled, 1);
  EXPECT_EQ(gl::programCounts().fromCache, 0);
  ASSERT_TRUE(fs::exists(entryPath()));
  // The gradient is there: a program that drew nothing would pass a bare
  // equality check.
  ASSERT_EQ(compiled.size(), size_t(kSize) * kSize * 4);
  EXPECT_GT(compiled[(kSize / 2) * kSize * 4 + (kSize - 1) * 4], 200);
  EXPECT_LT(compiled[(kSize / 2) * kSize * 4], 20);

  std::vector<uint8_t> taken = draw();
  EXPECT_EQ(gl::programCounts().fromCache, 1);
  EXPECT_EQ(gl::programCounts().compiled, 1);
  EXPECT_EQ(taken, compiled);
}

TEST_F(ProgramCachePictures, ChangedSourceNeverTakesTheOldProgram) {
  std::vector<uint8_t> first = draw(kFs);
  EXPECT_NE(gl::programCacheKey(kVs, kFs), gl::programCacheKey(kVs, kOtherFs));
  std::vector<uint8_t> other = draw(kOtherFs);
  EXPECT_EQ(gl::programCounts().compiled, 2);
  EXPECT_EQ(gl::programCounts().fromCache, 0);
  EXPECT_NE(first, other);
}

TEST_F(ProgramCachePictures, ADamagedOrRefusedEntryIsCompiledAgainAndReplaced) {
  std::vector<uint8_t> good = draw();
  const std::string path = entryPath();
  const std::string key = gl::programCacheKey(kVs, kFs);
  struct Damage {
    const char* what;
    std::function<void()> apply;
  };
  const std::vector<Damage> damages = {
      {"a flipped byte in the file",
       [&] {
         std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
         f.seekg(0, std::ios::end);
         auto end = static_cast<std::streamoff>(f.tellg());
         f.seekp(end / 2);
         char c = 0;
         f.seekg(end / 2);
         f.get(c);
         f.seekp(end / 2);
         f.put(static_cast<char>(c ^ 0x5a));
       }},
      {"a file cut short", [&] { fs::resize_file(path, fs::file_size(path) / 2); }},
      // Whole and checked, but not a binary this driver takes.
      {"an entry the driver refuses",
       [&] {
         std::vector<uint8_t> junk(256, 0xab);
         ASSERT_TRUE(cache_.write(key, junk));
       }},
      {"an entry too short for a format", [&] { ASSERT_TRUE(cache_.write(key, {1, 2})); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    d.apply();
    gl::setProgramCache(cache_);  // counts afresh
    EXPECT_EQ(draw(), good);
    EXPECT_EQ(gl::programCounts().compiled, 1);
    EXPECT_EQ(gl::programCounts().fromCache, 0);
    // The entry was replaced by a good one.
    EXPECT_EQ(draw(), good);
    EXPECT_EQ(gl::programCounts().fromCache, 1);
  }
}

TEST_F(ProgramCachePictures, WithoutAFolderNothingIsKept) {
  gl::setProgramCache(AssetCache());
  std::vector<uint8_t> a = draw();
  std::vector<uint8_t> b = draw();
  EXPECT_EQ(a, b);
  EXPECT_EQ(gl::programCounts().compiled, 2);
  EXPECT_EQ(gl::programCounts().fromCache, 0);
  EXPECT_FALSE(fs::exists(folder_) && !fs::is_empty(folder_));
}

}  // namespace
}  // namespace ih
