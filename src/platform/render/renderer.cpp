#include "platform/render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/core/log.hpp"
#include "platform/render/culling.hpp"
#include "platform/render/frame_hash.hpp"
#include "platform/render/gl_util.hpp"
#include "platform/render/mesh_gen.hpp"
#include "platform/render/texture_cache.hpp"
#include "platform/render/texture_gen.hpp"

namespace ih {

static_assert(sizeof(MeshInstance) == 24 * sizeof(float), "instances are uploaded as they are");

namespace {

constexpr int kMaxLights = 8;
// Enough for the shadowed box in front of a 1280x720 view; made only once a
// scene has something that casts a shadow.
constexpr int kShadowSize = 1024;
constexpr int kMinShadowSize = 256;
// The 3D view's share of the screen's width and height on a CPU renderer,
// where the frame's cost is nearly all per pixel; the UI stays sharp.
constexpr float kCpuRenderScale = 0.5f;
constexpr float kMinRenderScale = 0.25f;

const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uShadowViewProj;
uniform vec2 uTexOffset;
uniform vec2 uTiling;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uAmbient;
uniform vec3 uFillDir;
uniform vec3 uFillColor;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vEmission;
out vec3 vShadow;
out vec3 vAmbient;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(model) * aNormal;
  // Sky and ground light change slowly over a face: per vertex is enough and
  // costs the software renderer nothing per pixel.
  vec3 n = normalize(vNormal);
  vAmbient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5) * uAmbient + uFillColor * max(dot(n, uFillDir), 0.0);
  vUv = aUv / uTiling + uTexOffset;
  vColor = iColor * aColor;
  vEmission = iEmission.rgb;
  vec4 s = uShadowViewProj * world;
  vShadow = s.xyz / s.w * 0.5 + 0.5;
  gl_Position = uViewProj * world;
}
)";

const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vEmission;
in vec3 vShadow;
in vec3 vAmbient;
uniform sampler2D uTex;
uniform sampler2DShadow uShadow;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uShadowStrength;
uniform float uUseShadow;
uniform vec3 uCamPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform float uUnlit;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
out vec4 fragColor;
void main() {
  vec4 base = texture(uTex, vUv) * vColor;
  vec3 n = normalize(vNormal);
  vec3 color = base.rgb;
  if (uUnlit < 0.5) {
    float sun = max(dot(n, uSunDir), 0.0);
    float lit = 1.0;
    if (uUseShadow > 0.5 && all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0)))) {
      float bias = 0.0008 + 0.002 * (1.0 - sun);
      lit = texture(uShadow, vec3(vShadow.xy, vShadow.z - bias));
      lit = mix(1.0 - uShadowStrength, 1.0, lit);
    }
    vec3 light = vAmbient + uSunColor * sun * lit;
#ifndef NO_LAMPS
    for (int i = 0; i < 8; ++i) {
      if (i >= uLightCount) break;
      vec3 d = uLightPos[i].xyz - vWorld;
      float dist = length(d);
      float att = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
      light += uLightColor[i].rgb * att * att * max(dot(n, d / max(dist, 0.0001)), 0.0);
    }
#endif
    color = base.rgb * light;
  }
  color += vEmission;
  float f = uFog.z * clamp((length(vWorld - uCamPos) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, f), base.a);
}
)";

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProj;
void main() {
  gl_Position = uViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
}
)";

const char* kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A triangle that covers the screen; the sky colour comes from the view ray.
const char* kSkyVs = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane
}
)";

const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = d.y > 0.0 ? mix(uHorizon, uTop, pow(d.y, 0.6)) : mix(uHorizon, uGround, clamp(-d.y * 6.0, 0.0, 1.0));
  float s = max(dot(d, uSunDir), 0.0);
  c += uSunColor * (pow(s, 800.0) * 1.2 + pow(s, 10.0) * 0.12);
  fragColor = vec4(c, 1.0);
}
)";

// The far horizon: a ring of hills and a treeline in front of them, kept
// round the camera. Each vertex is a flat direction and the tangent of its
// height above the eye line, so the ring looks the same from anywhere;
// it sits just inside the far plane, behind everything the level holds.
const char* kHorizonVs = R"(
layout(location = 0) in vec4 aRing;  // direction x, rise, direction z, 0 base .. 1 top
layout(location = 1) in float aLayer;  // 0 hills, 1 trees
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uRadius;
uniform vec3 uHill;
uniform vec3 uTrees;
uniform vec3 uHaze;
out vec3 vColor;
void main() {
  vec3 c = aLayer < 0.5 ? mix(uHill, uHaze, 0.55 - 0.25 * aRing.w) : mix(uTrees, uHaze, 0.35 - 0.2 * aRing.w);
  vColor = c * (0.8 + 0.2 * aRing.w);
  vec4 p = uViewProj * vec4(uCamPos + aRing.xyz * uRadius, 1.0);
  p.z = p.w * (aLayer < 0.5 ? 0.99995 : 0.9999);
  gl_Position = p;
}
)";

const char* kHorizonFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

const char* kGlowVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vCorner;
out vec3 vColor;
void main() {
  vCorner = aCorner;
  vColor = iColor.rgb;
  vec3 p = iPosSize.xyz + (uCamRight * aCorner.x + uCamUp * aCorner.y) * iPosSize.w;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* kGlowFs = R"(
in vec2 vCorner;
in vec3 vColor;
out vec4 fragColor;
void main() {
  float r = clamp(1.0 - length(vCorner), 0.0, 1.0);
  fragColor = vec4(vColor * r * r + vec3(pow(r, 6.0)), 1.0);
}
)";

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  // The full drawing and then its coarser ones, one after another in `ibo`.
  struct Level {
    GLsizei count = 0;
    size_t offset = 0;  // bytes into ibo
  };
  std::vector<Level> levels;
  std::vector<float> errors;  // of levels[1...]
  Vec3 boundsMin, boundsMax;  // local, for culling
  std::weak_ptr<const MeshData> source;  // a code-made mesh: freed once nothing holds it
};

// Instances of one batch drawn at one level of detail in one pass: where
// they start in the instance buffer and how many survived culling.
struct DrawRun {
  size_t batch = 0;
  size_t first = 0;
  size_t count = 0;
  int level = 0;
};

using MeshOrder = std::tuple<uint64_t, int, float, float, float, int>;
MeshOrder orderOf(const MeshKey& k) {
  if (k.custom) return {k.custom, 0, 0, 0, 0, 0};
  return {0, static_cast<int>(k.shape), k.size.x, k.size.y, k.size.z, k.segments};
}

void setVec3(GLint loc, Vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }
void setColor(GLint loc, Color c) { glUniform3f(loc, c.r, c.g, c.b); }
Color scaled(Color c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

}  // namespace

namespace {

// The horizon ring's vertices (kHorizonVs), hills then trees, as triangles.
std::vector<float> horizonRing() {
  std::vector<float> out;
  auto band = [&out](int segments, float layer, auto&& rise) {
    constexpr float kBase = -0.06f;  // below the eye line, under the level's own ground
    for (int i = 0; i < segments; ++i) {
      float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
      float t0 = rise(a0), t1 = rise(a1);
      float v[4][5] = {{std::sin(a0), kBase, std::cos(a0), 0, layer},
                       {std::sin(a0), t0, std::cos(a0), 1, layer},
                       {std::sin(a1), t1, std::cos(a1), 1, layer},
                       {std::sin(a1), kBase, std::cos(a1), 0, layer}};
      for (int k : {0, 1, 2, 0, 2, 3}) out.insert(out.end(), v[k], v[k] + 5);
    }
  };
  // Whole waves round the ring, so it closes without a seam.
  band(120, 0, [](float a) {
    return 0.03f + 0.018f * std::sin(3 * a + 1.0f) + 0.011f * std::sin(7 * a + 2.3f) + 0.005f * std::sin(17 * a);
  });
  band(720, 1, [](float a) {
    float tooth = std::abs(std::sin(a * 180)) * 0.004f;  // crowns
    float gap = std::max(0.0f, std::sin(5 * a + 0.7f) * std::sin(11 * a)) * 0.012f;  // clearings
    return std::max(-0.004f, 0.011f + tooth + 0.004f * std::sin(9 * a + 0.4f) - gap);
  });
  return out;
}

}  // namespace

// Where the mesh program's uniforms are.
struct MeshUniforms {
  GLint viewProj, shadowViewProj, texOffset, tiling, tex, shadow, sunDir, sunColor, skyColor, groundColor, ambient,
      shadowStrength, useShadow, camPos, fogColor, fog, unlit, lightCount, lightPos, lightColor, fillDir, fillColor;
};

MeshUniforms meshUniforms(GLuint p) {
  auto u = [p](const char* n) { return glGetUniformLocation(p, n); };
  return {u("uViewProj"),   u("uShadowViewProj"), u("uTexOffset"),   u("uTiling"),       u("uTex"),
          u("uShadow"),     u("uSunDir"),         u("uSunColor"),    u("uSkyColor"),     u("uGroundColor"),
          u("uAmbient"),    u("uShadowStrength"), u("uUseShadow"),   u("uCamPos"),       u("uFogColor"),
          u("uFog"),        u("uUnlit"),          u("uLightCount"),  u("uLightPos[0]"),  u("uLightColor[0]"),
          u("uFillDir"),    u("uFillColor")};
}

struct Renderer::Gpu {
  // Each program is made the first time a pass draws with it: a menu that
  // draws no 3D makes none, and every program a driver holds costs memory
  // (its shader state and, on a CPU renderer, compiled code per state).
  GLuint meshProgram = 0, depthProgram = 0, skyProgram = 0, glowProgram = 0, horizonProgram = 0;
  bool meshFailed = false, depthFailed = false, skyFailed = false, glowFailed = false, horizonFailed = false;
  GLuint horizonVao = 0, horizonVbo = 0;
  GLsizei horizonVertices = 0;
  GLuint instanceBuffer = 0, emptyVao = 0;
  GLuint glowVao = 0, glowCorners = 0, glowInstances = 0;
  GLuint shadowTex = 0, shadowFbo = 0;
  std::map<MeshOrder, GpuMesh> meshes;
  std::map<int, GLuint> textures;
  std::vector<MeshInstance> instances;  // every batch's, one after another
  std::vector<DrawRun> inView;    // in batch order: seen by some camera
  std::vector<DrawRun> inShadow;  // in batch order: inside the sun's shadow box
  std::vector<int> levelOf;       // per instance of the batch being laid out

  MeshUniforms mesh{};
  // The same shading without the lamp loop, for views no lamp lights. The
  // loop's eight steps are laid out in full by the shader compiler, so a
  // software renderer pays for every one of them on every pixel even when the
  // count is nought. Made the first time a frame has no lamp.
  GLuint unlampedProgram = 0;
  MeshUniforms unlamped{};
  bool unlampedFailed = false;
  struct {
    GLint invViewProj, top, horizon, ground, sunDir, sunColor;
  } sky{};
  GLint depthViewProj = -1;
  struct {
    GLint viewProj, camRight, camUp;
  } glow{};
  struct {
    GLint viewProj, camPos, radius, hill, trees, haze;
  } horizon{};

  static void release(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }

  // Code-made meshes nobody holds any more (a level left) give back their buffers.
  void dropUnusedCustomMeshes() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (std::get<0>(it->first) != 0 && it->second.source.expired()) {
        release(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
  }

  ~Gpu() {
    for (auto& [k, m] : meshes) release(m);
    for (auto& [k, t] : textures) glDeleteTextures(1, &t);
    GLuint buffers[] = {instanceBuffer, glowCorners, glowInstances, horizonVbo};
    glDeleteBuffers(4, buffers);
    GLuint vaos[] = {emptyVao, glowVao, horizonVao};
    glDeleteVertexArrays(3, vaos);
    glDeleteTextures(1, &shadowTex);
    glDeleteFramebuffers(1, &shadowFbo);
    drop(ms);
    drop(small);
    for (GLuint p : {meshProgram, unlampedProgram, depthProgram, skyProgram, glowProgram, horizonProgram})
      glDeleteProgram(p);
  }

  // `id` made from its sources unless made already; one that fails (after
  // its error line) is not tried again and its pass draws nothing.
  static bool ensureProgram(GLuint& id, bool& failed, const char* name, const char* vs, const char* fs) {
    if (id) return false;
    if (!failed) id = gl::buildProgram(name, vs, fs);
    failed = !id;
    return id != 0;
  }
  static GLint uniform(GLuint p, const char* n) { return glGetUniformLocation(p, n); }

  bool meshReady() {
    if (ensureProgram(meshProgram, meshFailed, "mesh", kMeshVs, kMeshFs)) mesh = meshUniforms(meshProgram);
    return meshProgram != 0;
  }
  bool depthReady() {
    if (ensureProgram(depthProgram, depthFailed, "shadow depth", kDepthVs, kDepthFs))
      depthViewProj = uniform(depthProgram, "uViewProj");
    return depthProgram != 0;
  }
  bool skyReady() {
    if (ensureProgram(skyProgram, skyFailed, "sky", kSkyVs, kSkyFs)) {
      GLuint p = skyProgram;
      sky = {uniform(p, "uInvViewProj"), uniform(p, "uTop"),    uniform(p, "uHorizon"),
             uniform(p, "uGround"),      uniform(p, "uSunDir"), uniform(p, "uSunColor")};
    }
    return skyProgram != 0;
  }
  bool glowReady() {
    if (ensureProgram(glowProgram, glowFailed, "glow", kGlowVs, kGlowFs))
      glow = {uniform(glowProgram, "uViewProj"), uniform(glowProgram, "uCamRight"), uniform(glowProgram, "uCamUp")};
    return glowProgram != 0;
  }
  bool horizonReady() {
    if (ensureProgram(horizonProgram, horizonFailed, "horizon", kHorizonVs, kHorizonFs)) {
      GLuint h = horizonProgram;
      horizon = {uniform(h, "uViewProj"), uniform(h, "uCamPos"), uniform(h, "uRadius"),
                 uniform(h, "uHill"),     uniform(h, "uTrees"),  uniform(h, "uHaze")};
    }
    return horizonProgram != 0;
  }

  bool init() {
    windowDepth = screenHasDepth();
    glGenBuffers(1, &instanceBuffer);
    glGenVertexArrays(1, &emptyVao);
    makeGlowQuad();
    makeHorizon();
    return true;
  }

  // Whether the window's own framebuffer has a depth buffer (a query that
  // fails counts as none: drawing into our own picture is always right).
  static bool screenHasDepth() {
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    return glGetError() == GL_NO_ERROR && bits > 0;
  }
  bool windowDepth = true;

  // The program for a frame's meshes: without the lamp loop when no lamp
  // lights them (the same picture), falling back to the full one.
  // {0, nullptr} when neither can be made.
  std::pair<GLuint, const MeshUniforms*> meshProgramFor(int lamps) {
    if (!meshReady()) return {0, nullptr};
    if (lamps > 0 || unlampedFailed) return {meshProgram, &mesh};
    if (!unlampedProgram) {
      std::string fs = std::string("#define NO_LAMPS\n") + kMeshFs;
      unlampedProgram = gl::buildProgram("mesh without lamps", kMeshVs, fs.c_str());
      if (!unlampedProgram) {
        unlampedFailed = true;
        return {meshProgram, &mesh};
      }
      unlamped = meshUniforms(unlampedProgram);
    }
    return {unlampedProgram, &unlamped};
  }

  void makeHorizon() {
    std::vector<float> ring = horizonRing();
    horizonVertices = static_cast<GLsizei>(ring.size() / 5);
    glGenVertexArrays(1, &horizonVao);
    glGenBuffers(1, &horizonVbo);
    glBindVertexArray(horizonVao);
    glBindBuffer(GL_ARRAY_BUFFER, horizonVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ring.size() * sizeof(float)), ring.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 5 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
  }

  void makeGlowQuad() {
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &glowVao);
    glGenBuffers(1, &glowCorners);
    glGenBuffers(1, &glowInstances);
    glBindVertexArray(glowVao);
    glBindBuffer(GL_ARRAY_BUFFER, glowCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, glowInstances);
    for (GLuint a : {1u, 2u}) {
      glEnableVertexAttribArray(a);
      glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                            reinterpret_cast<void*>(static_cast<uintptr_t>((a - 1) * 4 * sizeof(float))));
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
  }

  bool makeShadowMap(int size) {
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
      errorLog("renderer: the shadow map cannot be made on this GPU; drawing without shadows");
      glDeleteTextures(1, &shadowTex);
      glDeleteFramebuffers(1, &shadowFbo);
      shadowTex = shadowFbo = 0;
      shadowMapFailed = true;
    }
    shadowSize = ok ? size : 0;
    return ok;
  }

  // A picture the 3D view is drawn into instead of the screen: multisampled
  // (anti-aliasing), or one sample a pixel at the render scale's size.
  struct Picture {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0, samples = 0;
    bool failed = false;  // the GPU would not have it: not asked again
  };
  Picture ms, small;

  static void drop(Picture& p) {
    glDeleteFramebuffers(1, &p.fbo);
    GLuint rbs[] = {p.colour, p.depth};
    glDeleteRenderbuffers(2, rbs);
    p.fbo = p.colour = p.depth = 0;
    p.width = p.height = p.samples = 0;
  }

  // `p` at this size and sample count (0: one a pixel), made or remade as
  // needed; false (and nothing made) when the GPU cannot have it.
  static bool ensure(Picture& p, int samples, int width, int height) {
    if (p.fbo && p.width == width && p.height == height && p.samples == samples) return true;
    drop(p);
    // Resolving onto the screen needs the screen's own colour format.
    GLint alpha = 8;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, gl::isEs() ? GL_BACK : GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    auto storage = [&](GLuint& rb, GLenum format) {
      glGenRenderbuffers(1, &rb);
      glBindRenderbuffer(GL_RENDERBUFFER, rb);
      if (samples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
      else
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    };
    storage(p.colour, alpha > 0 ? GL_RGBA8 : GL_RGB8);
    storage(p.depth, GL_DEPTH_COMPONENT24);
    glGenFramebuffers(1, &p.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, p.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, p.depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) return drop(p), false;
    p.width = width;
    p.height = height;
    p.samples = samples;
    return true;
  }

  // The framebuffer to draw the 3D view into, `width` x `height`: the
  // multisampled picture when samples are wanted, else the small one when
  // `scaled`, else the screen. `needDepth` with no multisampled picture: the
  // small one at the screen's size, for the depth the window does not have.
  // A picture the GPU refuses is given up for the run (small.failed tells
  // the caller to draw at the screen's size).
  GLuint drawTarget(int samples, int width, int height, bool scaled, bool needDepth) {
    GLint most = 0;
    if (samples > 1 && !ms.failed) glGetIntegerv(GL_MAX_SAMPLES, &most);
    samples = std::min(samples, static_cast<int>(most));
    bool own = scaled || (needDepth && samples <= 1);
    if (own && !small.failed && !ensure(small, 0, width, height)) {
      debugLog("renderer: no picture of its own on this GPU; drawing the 3D view straight to the screen");
      small.failed = true;
      return 0;
    }
    if (!own && small.fbo) drop(small);
    if (samples <= 1) {
      if (ms.fbo) drop(ms);
      return small.fbo;
    }
    bool fresh = !(ms.fbo && ms.width == width && ms.height == height && ms.samples == samples);
    bool ok = ensure(ms, samples, width, height);
    if (ok && fresh) {
      // One trial resolve: a GPU that refuses it shows nothing otherwise.
      while (glGetError() != GL_NO_ERROR) {
      }
      resolveSamples();
      ok = glGetError() == GL_NO_ERROR;
    }
    if (!ok) {
      debugLog("renderer: no multisampled picture on this GPU; drawing without anti-aliasing");
      drop(ms);
      ms.failed = true;
      if (needDepth && !small.fbo && !small.failed) ensure(small, 0, width, height);
      return small.fbo;
    }
    return ms.fbo;
  }

  // The multisampled picture onto the small one, or the screen.
  void resolveSamples() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ms.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, small.fbo);
    glBlitFramebuffer(0, 0, ms.width, ms.height, 0, 0, ms.width, ms.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // What the 3D view was drawn into, onto the screen, stretched smoothly
  // from the small picture when there is one.
  void present(int screenWidth, int screenHeight) {
    if (ms.fbo) resolveSamples();
    if (!small.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, small.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bool same = small.width == screenWidth && small.height == screenHeight;
    glBlitFramebuffer(0, 0, small.width, small.height, 0, 0, screenWidth, screenHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The shadow map is made the first time something casts a shadow: a
  // scene without (the menus) never pays for it.
  // Remade when the size asked changes (the render scale did).
  bool ensureShadowMap(int size) {
    if (shadowFbo && shadowSize != size) {
      glDeleteTextures(1, &shadowTex);
      glDeleteFramebuffers(1, &shadowFbo);
      shadowTex = shadowFbo = 0;
    }
    return shadowFbo || (!shadowMapFailed && makeShadowMap(size));
  }
  int shadowSize = 0;
  bool shadowMapFailed = false;

  const GpuMesh& meshFor(const MeshKey& key) {
    auto [it, fresh] = meshes.try_emplace(orderOf(key));
    GpuMesh& g = it->second;
    if (!fresh) return g;
    MeshData generated;
    if (!key.customData) generated = generateMesh(key.shape, key.size, key.segments);
    const MeshData& data = key.customData ? *key.customData : generated;
    g.source = key.customData;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    size_t total = data.indices.size();
    for (const MeshLevel& l : data.coarser) total += l.indices.size();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(uint32_t)), nullptr, GL_STATIC_DRAW);
    size_t filled = 0;
    auto level = [&](const std::vector<uint32_t>& indices) {
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(filled * sizeof(uint32_t)),
                      static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data());
      g.levels.push_back({static_cast<GLsizei>(indices.size()), filled * sizeof(uint32_t)});
      filled += indices.size();
    };
    level(data.indices);
    for (const MeshLevel& l : data.coarser) {
      level(l.indices);
      g.errors.push_back(l.error);
    }
    auto at = [](size_t off) { return reinterpret_cast<void*>(off); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), at(offsetof(MeshVertex, color)));
    for (GLuint a = 3; a <= 8; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(data.indices.size());
    g.boundsMin = data.boundsMin;
    g.boundsMax = data.boundsMax;
    return g;
  }

  GLuint textureFor(TexturePattern p, const AssetCache& cache) {
    auto [it, fresh] = textures.try_emplace(static_cast<int>(p));
    if (!fresh) return it->second;
    TextureImage img = cachedTexture(p, p == TexturePattern::None ? 4 : 256, cache);
    glGenTextures(1, &it->second);
    glBindTexture(GL_TEXTURE_2D, it->second);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.size, img.size, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return it->second;
  }

  // Points the instance attributes of the bound VAO at batch `b`'s instances.
  void pointInstances(size_t first, bool withColours) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t stride = sizeof(MeshInstance);
    for (GLuint i = 0; i < (withColours ? 6u : 4u); ++i)
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<void*>(first * stride + i * 4 * sizeof(float)));
  }

  // Lays out each batch's instances twice over, as each pass sees them:
  // those some camera can see, and (with shadows) those in the shadow box,
  // each grouped by the level of detail the nearest camera needs.
  // Returns how many were left out of the cameras' view.
  // Coarser drawings are used where their error spans at most `detailPixels`
  // of a drawn pixel: the picture keeps its shapes, and a CPU renderer is
  // spared thin far triangles that cost as much to set up as big near ones.
  int upload(const FrameScene& f, const std::vector<ViewVolume>& views, const std::vector<Viewpoint>& eyes,
             const ViewVolume* shadow, float detailPixels) {
    instances.clear();
    inView.clear();
    inShadow.clear();
    dropUnusedCustomMeshes();
    int culled = 0;
    for (size_t bi = 0; bi < f.batches.size(); ++bi) {
      const DrawBatch& b = f.batches[bi];
      const GpuMesh& m = meshFor(b.mesh);
      const int levels = static_cast<int>(m.levels.size());
      levelOf.assign(b.instances.size(), 0);
      if (levels > 1 && detailPixels > 0)
        for (size_t k = 0; k < b.instances.size(); ++k)
          levelOf[k] = detailLevel(m.errors, b.instances[k].model, m.boundsMin, m.boundsMax, eyes, detailPixels);
      auto keep = [&](std::vector<DrawRun>& runs, auto&& seen) {
        size_t kept = 0;
        for (int level = 0; level < std::max(levels, 1); ++level) {
          DrawRun r{bi, instances.size(), 0, level};
          for (size_t k = 0; k < b.instances.size(); ++k)
            if (levelOf[k] == level && seen(boundingSphere(b.instances[k].model, m.boundsMin, m.boundsMax)))
              instances.push_back(b.instances[k]);
          r.count = instances.size() - r.first;
          kept += r.count;
          if (r.count) runs.push_back(r);
        }
        return kept;
      };
      culled += static_cast<int>(b.instances.size() - keep(inView, [&](const BoundingSphere& s) {
                                   for (const ViewVolume& v : views)
                                     if (v.touches(s)) return true;
                                   return false;
                                 }));
      bool casts = shadow && b.castShadows && !b.unlit && !b.translucent && b.mesh.shape != MeshShape::Plane;
      if (casts) keep(inShadow, [&](const BoundingSphere& s) { return shadow->touches(s); });
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
                 instances.data(), GL_STREAM_DRAW);
    return culled;
  }
};

Renderer::Renderer(Runtime& rt) : rt_(rt) {}
Renderer::~Renderer() = default;

bool Renderer::initGl() {
  auto gpu = std::make_unique<Gpu>();
  if (!gpu->init()) return false;
  gpu_ = std::move(gpu);
  return true;
}

bool Renderer::glReady() const { return gpu_ != nullptr; }

int Renderer::automaticSamples(std::string_view glRenderer) {
  for (std::string_view cpu : {"llvmpipe", "softpipe", "swrast", "SwiftShader"})
    if (glRenderer.find(cpu) != std::string_view::npos) return 0;
  return 4;
}

void Renderer::setSamples(int samples) {
  if (samples < 0 && gpu_) {
    const GLubyte* name = glGetString(GL_RENDERER);
    samples = automaticSamples(name ? reinterpret_cast<const char*>(name) : "");
  }
  samplesWanted_ = std::max(0, samples);
}

int Renderer::shadowMapSize(float renderScale) {
  // A smaller view has bigger pixels: a shadow texel per pixel is enough.
  int size = kShadowSize;
  while (size > kMinShadowSize && size / 2 >= kShadowSize * std::min(1.0f, renderScale)) size /= 2;
  return size;
}

float Renderer::automaticRenderScale(std::string_view glRenderer) {
  return automaticSamples(glRenderer) == 0 ? kCpuRenderScale : 1.0f;
}

void Renderer::setRenderScale(float scale) {
  if (scale <= 0 && gpu_) {
    const GLubyte* name = glGetString(GL_RENDERER);
    scale = automaticRenderScale(name ? reinterpret_cast<const char*>(name) : "");
  }
  renderScale_ = scale > 0 ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
}

namespace {

struct SunState {
  Vec3 towardsSun{0.3f, 0.8f, -0.5f};
  Color color{1, 1, 1, 1};
  bool shadows = false;
  float distance = 60, strength = 0.5f;
};

// The sun's view of the shadowed box: the main camera's view up to the
// shadow distance, bounded in the sun's axes and never wider than the box
// round the spot ahead of the camera (so a camera looking down at a truck
// spends the whole map on what it sees). Sizes go up in whole metres and the
// box moves in whole texels, so shadow edges do not crawl as the camera moves.
Mat4 shadowMatrix(const SunState& sun, const Camera& cam, float aspect, int mapSize) {
  Vec3 dir = -sun.towardsSun;  // the way the light travels
  Vec3 up = std::abs(dir.y) > 0.95f ? Vec3::forward() : Vec3::up();
  Quat q = Quat::lookRotation(dir, up);
  Vec3 right = q * Vec3::right(), upv = q * Vec3::up();
  Vec3 camPos = cam.transform().position();

  float nearZ = std::max(0.01f, cam.nearClip);
  float farZ = std::clamp(sun.distance, nearZ + 0.01f, std::max(cam.farClip, nearZ + 0.01f));
  Mat4 inv = inverse(perspectiveMatrix(std::clamp(cam.fieldOfView, 1.0f, 179.0f), std::max(aspect, 1e-3f), nearZ, farZ) *
                     cam.view());
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) {
        Vec3 w = transformHomogeneous(inv, {x, y, z});
        float a[2] = {dot(w, right), dot(w, upv)};
        for (int i = 0; i < 2; ++i) lo[i] = std::min(lo[i], a[i]), hi[i] = std::max(hi[i], a[i]);
      }
  Vec3 ahead = camPos + cam.transform().forward() * (sun.distance * 0.45f);
  const float r = sun.distance * 0.6f;
  float box[2] = {dot(ahead, right), dot(ahead, upv)};
  float half[2], mid[2];
  for (int i = 0; i < 2; ++i) {
    float a = std::max(lo[i], box[i] - r), b = std::min(hi[i], box[i] + r);
    if (b <= a) a = box[i] - r, b = box[i] + r;
    half[i] = std::max(1.0f, std::ceil((b - a) * 0.5f));
    float texel = 2 * half[i] / static_cast<float>(mapSize);
    mid[i] = std::floor((a + b) * 0.5f / texel) * texel;
  }
  Vec3 centre = right * mid[0] + upv * mid[1] + dir * dot(camPos, dir);
  Mat4 view = viewMatrix(centre - dir * (sun.distance * 2), q);
  return orthoMatrix(-half[0], half[0], -half[1], half[1], 0.1f, sun.distance * 4) * view;
}

// Width over height of a camera's viewport; 0 when it shows nothing.
float viewportAspect(const Camera& cam, int width, int height) {
  float w = cam.viewportSize.x * width, h = cam.viewportSize.y * height;
  return w >= 1 && h >= 1 ? w / h : 0.0f;
}

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool covers(const PixelRect& o) const { return x <= o.x && y <= o.y && x + w >= o.x + o.w && y + h >= o.y + o.h; }
};

// A camera's viewport in pixels of a width x height picture, clamped to it.
PixelRect viewportPixels(const Camera& cam, int width, int height) {
  PixelRect r;
  r.x = std::clamp(static_cast<int>(cam.viewportOrigin.x * width), 0, width);
  r.y = std::clamp(static_cast<int>(cam.viewportOrigin.y * height), 0, height);
  r.w = std::clamp(static_cast<int>(cam.viewportSize.x * width), 0, width - r.x);
  r.h = std::clamp(static_cast<int>(cam.viewportSize.y * height), 0, height - r.y);
  return r;
}

// The cameras, in drawing order, that leave something on the picture. One
// that a later camera paints over entirely (clearing to sky or a colour
// across all of its viewport) shows nothing: a scene's stand-by camera under
// the player's would otherwise cost a whole second pass.
std::vector<Camera*> camerasShown(const std::vector<Camera*>& byDepth, int width, int height) {
  std::vector<Camera*> shown;
  for (size_t i = 0; i < byDepth.size(); ++i) {
    PixelRect own = viewportPixels(*byDepth[i], width, height);
    bool hidden = own.w <= 0 || own.h <= 0;
    for (size_t j = i + 1; j < byDepth.size() && !hidden; ++j) {
      const Camera& later = *byDepth[j];
      bool paintsAll = later.clearFlags == CameraClear::Sky || later.clearFlags == CameraClear::SolidColor;
      hidden = paintsAll && viewportPixels(later, width, height).covers(own);
    }
    if (!hidden) shown.push_back(byDepth[i]);
  }
  return shown;
}

bool castsShadow(const DrawBatch& b) {
  return b.castShadows && !b.unlit && !b.translucent && b.mesh.shape != MeshShape::Plane;
}

// The fill comes from the sky opposite the sun, a little from above, so the
// faces the sun misses are the ones it lights.
Vec3 fillDirection(Vec3 towardsSun) {
  Vec3 d{-towardsSun.x, 0, -towardsSun.z};
  if (length(d) < 1e-3f) d = Vec3::forward();
  return normalize(normalize(d) + Vec3{0, 0.5f, 0});
}

}  // namespace

// One frame's inputs, shared by the passes.
struct Renderer::Frame {
  FrameScene scene;
  Environment defaults;
  const Environment* env = &defaults;
  SunState sun;
  bool shadows = false;
  Mat4 shadowViewProj;
  int width = 1, height = 1;              // what the 3D view is drawn at
  int screenWidth = 1, screenHeight = 1;  // what it is shown at
  GLuint target = 0;  // the framebuffer the view is drawn into
};

namespace {

SunState sunOf(const SunLight* light) {
  SunState sun;
  if (!light) {
    sun.color = {0.9f, 0.9f, 0.9f, 1};
    return sun;
  }
  sun.towardsSun = -light->transform().forward();
  sun.color = scaled(light->color, light->intensity);
  sun.shadows = light->shadows;
  sun.distance = std::max(5.0f, light->shadowDistance);
  sun.strength = clamp01(light->shadowStrength);
  return sun;
}

// Shadows follow the camera that covers the most of the screen (the main
// view, not a mirror or a minimap).
const Camera& mainCamera(const std::vector<Camera*>& cameras) {
  const Camera* main = cameras.front();
  for (const Camera* c : cameras)
    if (c->viewportSize.x * c->viewportSize.y > main->viewportSize.x * main->viewportSize.y) main = c;
  return *main;
}

// The shader takes a few lamps; the nearest ones matter most.
struct NearestLights {
  float position[kMaxLights * 4] = {}, color[kMaxLights * 4] = {};
  int count = 0;
};

NearestLights nearestLights(const std::vector<LightItem>& all, Vec3 camPos) {
  std::vector<const LightItem*> nearest;
  for (const LightItem& l : all)
    if (l.range > 0) nearest.push_back(&l);  // a beacon (no range) only glows
  size_t keep = std::min(nearest.size(), static_cast<size_t>(kMaxLights));
  std::partial_sort(nearest.begin(), nearest.begin() + keep, nearest.end(),
                    [&](const LightItem* a, const LightItem* b) {
                      return distance(a->position, camPos) < distance(b->position, camPos);
                    });
  NearestLights out;
  for (const LightItem* lp : nearest) {
    const LightItem& l = *lp;
    if (out.count == kMaxLights) break;
    float* p = out.position + out.count * 4;
    float* c = out.color + out.count * 4;
    p[0] = l.position.x, p[1] = l.position.y, p[2] = l.position.z, p[3] = std::max(0.01f, l.range);
    c[0] = l.color.r, c[1] = l.color.g, c[2] = l.color.b, c[3] = 1;
    ++out.count;
  }
  return out;
}

}  // namespace

void Renderer::render() {
  if (rt_.headless() || !gpu_) return;
  Frame fr;
  fr.screenWidth = std::max(1, rt_.screen().width);
  fr.screenHeight = std::max(1, rt_.screen().height);
  fr.scene = collectFrameScene(rt_);
  const FrameScene& f = fr.scene;
  frameHash_ = frameSceneHash(f, fr.screenWidth, fr.screenHeight);
  stats_ = {static_cast<int>(f.cameras.size()), f.meshCount, 0, static_cast<int>(f.batches.size())};
  if (f.environment) fr.env = f.environment;
  fr.sun = sunOf(f.sun);
  // A screen without a camera is cleared and left to the overlay: nothing
  // to smooth or scale.
  bool scaled = false;
  fr.width = fr.screenWidth;
  fr.height = fr.screenHeight;
  if (!f.cameras.empty()) {
    // A view that is only cleared to a colour (a menu's backdrop) gains
    // nothing from a smaller picture and would pay for stretching it.
    bool perPixelWork = !f.batches.empty() || !f.lights.empty() ||
                        std::any_of(f.cameras.begin(), f.cameras.end(),
                                    [](const Camera* c) { return c->clearFlags == CameraClear::Sky; });
    scaled = renderScale_ < 1 && !gpu_->small.failed && perPixelWork;
    if (scaled) {
      fr.width = std::max(1, static_cast<int>(std::lround(fr.screenWidth * renderScale_)));
      fr.height = std::max(1, static_cast<int>(std::lround(fr.screenHeight * renderScale_)));
      scaled = fr.width < fr.screenWidth || fr.height < fr.screenHeight;
    }
    // Depth-tested drawing on a window without a depth buffer goes into a
    // picture of our own at the screen's size, which has one.
    bool ownDepth = perPixelWork && !gpu_->windowDepth;
    fr.target = gpu_->drawTarget(samplesWanted_, fr.width, fr.height, scaled, ownDepth);
    if (scaled && gpu_->small.failed) {
      fr.width = fr.screenWidth;
      fr.height = fr.screenHeight;
      fr.target = gpu_->drawTarget(samplesWanted_, fr.width, fr.height, false, ownDepth);
    }
  }
  samplesUsed_ = gpu_->ms.fbo && fr.target == gpu_->ms.fbo ? gpu_->ms.samples : 0;
  drawnWidth_ = fr.width;
  drawnHeight_ = fr.height;

  clearScreen(fr);
  const std::vector<Camera*> shown = camerasShown(f.cameras, fr.width, fr.height);
  if (shown.empty()) return;

  std::vector<ViewVolume> views;
  std::vector<Viewpoint> eyes;
  for (const Camera* cam : shown)
    if (float aspect = viewportAspect(*cam, fr.width, fr.height); aspect > 0) {
      views.emplace_back(cam->projection(aspect) * cam->view());
      eyes.push_back(viewpoint(cam->transform().position(), cam->fieldOfView,
                               static_cast<int>(cam->viewportSize.y * fr.height)));
    }
  const Camera& main = mainCamera(shown);
  fr.shadows = fr.sun.shadows && fr.sun.towardsSun.y > 0.02f &&
               std::any_of(f.batches.begin(), f.batches.end(), castsShadow) &&
               gpu_->depthReady() && gpu_->ensureShadowMap(shadowMapSize(renderScale_));
  if (fr.shadows)
    fr.shadowViewProj = shadowMatrix(fr.sun, main, std::max(1e-3f, viewportAspect(main, fr.width, fr.height)),
                                     gpu_->shadowSize);
  ViewVolume shadowBox(fr.shadowViewProj);
  stats_.culled = gpu_->upload(f, views, eyes, fr.shadows ? &shadowBox : nullptr, detailPixels_);
  for (const DrawRun& r : gpu_->inView)
    if (r.level > 0) stats_.coarser += static_cast<int>(r.count);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  // Our world is left-handed; the view matrix mirrors Z, which turns outward faces clockwise.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);

  if (fr.shadows) shadowPass(fr);
  for (Camera* cam : shown) cameraPass(fr, *cam);

  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  if (fr.target) gpu_->present(fr.screenWidth, fr.screenHeight);  // the overlay goes on top, on the screen
  glViewport(0, 0, fr.screenWidth, fr.screenHeight);
}

void Renderer::clearScreen(const Frame& fr) {
  glBindFramebuffer(GL_FRAMEBUFFER, fr.target);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, fr.width, fr.height);
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Depth from the sun, centred on the main camera, into the shadow map.
void Renderer::shadowPass(Frame& fr) {
  Gpu& g = *gpu_;
  const FrameScene& f = fr.scene;
  glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
  glViewport(0, 0, g.shadowSize, g.shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glUseProgram(g.depthProgram);
  glUniformMatrix4fv(g.depthViewProj, 1, GL_FALSE, fr.shadowViewProj.m);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  // A flat plane lies on what it would shadow; leaving it out spares filling
  // the whole shadow map with the ground (castsShadow).
  for (const DrawRun& r : g.inShadow) {
    const GpuMesh& m = g.meshFor(f.batches[r.batch].mesh);
    const GpuMesh::Level& l = m.levels[r.level];
    glBindVertexArray(m.vao);
    g.pointInstances(r.first, false);
    glDrawElementsInstanced(GL_TRIANGLES, l.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(l.offset),
                            static_cast<GLsizei>(r.count));
    ++stats_.drawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, fr.target);
}

// One camera into its viewport: clear, meshes, sky, lamp glows.
void Renderer::cameraPass(const Frame& fr, const Camera& cam) {
  const auto [vx, vy, vw, vh] = viewportPixels(cam, fr.width, fr.height);
  if (vw <= 0 || vh <= 0) return;
  glViewport(vx, vy, vw, vh);
  glScissor(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  Mat4 viewProj = cam.projection(static_cast<float>(vw) / vh) * cam.view();

  switch (cam.clearFlags) {
    case CameraClear::Sky:
    case CameraClear::DepthOnly:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::SolidColor:
      glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClear::Nothing:
      break;
  }
  meshPass(fr, cam, viewProj, false);
  // The sky goes in after the meshes, at the far plane, so only the pixels
  // nothing covers pay for it.
  if (cam.clearFlags == CameraClear::Sky) {
    if (fr.env->horizon) horizonPass(fr, cam, viewProj);
    skyPass(fr, viewProj);
  }
  // What is seen through goes over everything behind it, sky included, and
  // hides nothing (no depth written).
  if (std::any_of(fr.scene.batches.begin(), fr.scene.batches.end(), [](const DrawBatch& b) { return b.translucent; })) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    meshPass(fr, cam, viewProj, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glowPass(fr, cam, viewProj);
}

void Renderer::meshPass(const Frame& fr, const Camera& cam, const Mat4& viewProj, bool translucent) {
  Gpu& g = *gpu_;
  const FrameScene& f = fr.scene;
  const Environment& env = *fr.env;
  const SunState& sun = fr.sun;
  Vec3 camPos = cam.transform().position();
  bool anything = std::any_of(g.inView.begin(), g.inView.end(),
                              [&](const DrawRun& r) { return f.batches[r.batch].translucent == translucent; });
  if (!anything) return;  // and no program made for nothing
  NearestLights lights = nearestLights(f.lights, camPos);
  auto [program, uniforms] = g.meshProgramFor(lights.count);
  if (!program) return;
  glUseProgram(program);
  const MeshUniforms& u = *uniforms;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(u.shadowViewProj, 1, GL_FALSE, fr.shadowViewProj.m);
  glUniform1i(u.tex, 0);
  glUniform1i(u.shadow, 1);
  setVec3(u.sunDir, sun.towardsSun);
  setColor(u.sunColor, sun.color);
  setColor(u.skyColor, env.skyTop);
  setColor(u.groundColor, env.ground);
  glUniform1f(u.ambient, env.ambient);
  setVec3(u.fillDir, fillDirection(sun.towardsSun));
  setColor(u.fillColor, scaled(env.skyHorizon, std::max(0.0f, env.fill)));
  glUniform1f(u.shadowStrength, sun.strength);
  glUniform1f(u.useShadow, fr.shadows ? 1.0f : 0.0f);
  setVec3(u.camPos, camPos);
  setColor(u.fogColor, env.fogColor);
  glUniform3f(u.fog, env.fogStart, env.fogEnd, env.fog ? 1.0f : 0.0f);
  glUniform1i(u.lightCount, lights.count);
  glUniform4fv(u.lightPos, kMaxLights, lights.position);
  glUniform4fv(u.lightColor, kMaxLights, lights.color);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, g.shadowTex);
  glActiveTexture(GL_TEXTURE0);

  int boundTexture = -1;
  for (const DrawRun& r : g.inView) {
    const DrawBatch& b = f.batches[r.batch];
    if (b.translucent != translucent) continue;  // the other pass's
    if (static_cast<int>(b.texture) != boundTexture) {
      glBindTexture(GL_TEXTURE_2D, g.textureFor(b.texture, textureCache(rt_)));
      boundTexture = static_cast<int>(b.texture);
    }
    glUniform2f(u.texOffset, b.textureOffset.x, b.textureOffset.y);
    glUniform2f(u.tiling, std::max(1e-4f, b.tiling.x), std::max(1e-4f, b.tiling.y));
    glUniform1f(u.unlit, b.unlit ? 1.0f : 0.0f);
    const GpuMesh& m = g.meshFor(b.mesh);
    const GpuMesh::Level& l = m.levels[r.level];
    glBindVertexArray(m.vao);
    g.pointInstances(r.first, true);
    glDrawElementsInstanced(GL_TRIANGLES, l.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(l.offset),
                            static_cast<GLsizei>(r.count));
    ++stats_.drawCalls;
  }
}

void Renderer::skyPass(const Frame& fr, const Mat4& viewProj) {
  Gpu& g = *gpu_;
  const Environment& env = *fr.env;
  if (!g.skyReady()) return;
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(g.skyProgram);
  Mat4 inv = inverse(viewProj);
  glUniformMatrix4fv(g.sky.invViewProj, 1, GL_FALSE, inv.m);
  setColor(g.sky.top, env.skyTop);
  setColor(g.sky.horizon, env.skyHorizon);
  setColor(g.sky.ground, env.ground);
  setVec3(g.sky.sunDir, fr.sun.towardsSun);
  setColor(g.sky.sunColor, fr.sun.color);
  glBindVertexArray(g.emptyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
}

// After the meshes (only the pixels they leave pay for it), before the sky.
void Renderer::horizonPass(const Frame& fr, const Camera& cam, const Mat4& viewProj) {
  Gpu& g = *gpu_;
  const Environment& env = *fr.env;
  if (!g.horizonReady()) return;
  glDisable(GL_CULL_FACE);
  glUseProgram(g.horizonProgram);
  glUniformMatrix4fv(g.horizon.viewProj, 1, GL_FALSE, viewProj.m);
  setVec3(g.horizon.camPos, cam.transform().position());
  // Anywhere between the clip planes; the shader puts it at the back.
  glUniform1f(g.horizon.radius, std::max(cam.nearClip * 4, std::min(cam.farClip * 0.5f, 500.0f)));
  setColor(g.horizon.hill, env.hillColor);
  setColor(g.horizon.trees, env.treelineColor);
  setColor(g.horizon.haze, env.fog ? env.fogColor : env.skyHorizon);
  glBindVertexArray(g.horizonVao);
  glDrawArrays(GL_TRIANGLES, 0, g.horizonVertices);
  ++stats_.drawCalls;
  glEnable(GL_CULL_FACE);
}

// Lamp glows, added on top without writing depth.
void Renderer::glowPass(const Frame& fr, const Camera& cam, const Mat4& viewProj) {
  Gpu& g = *gpu_;
  std::vector<float> glows;
  for (const LightItem& l : fr.scene.lights)
    if (l.glowSize > 0)
      glows.insert(glows.end(),
                   {l.position.x, l.position.y, l.position.z, l.glowSize, l.color.r, l.color.g, l.color.b, 1});
  if (glows.empty() || !g.glowReady()) return;
  glUseProgram(g.glowProgram);
  glUniformMatrix4fv(g.glow.viewProj, 1, GL_FALSE, viewProj.m);
  setVec3(g.glow.camRight, cam.transform().right());
  setVec3(g.glow.camUp, cam.transform().up());
  glBindBuffer(GL_ARRAY_BUFFER, g.glowInstances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(glows.size() * sizeof(float)), glows.data(),
               GL_STREAM_DRAW);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(g.glowVao);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(glows.size() / 8));
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

}  // namespace ih
