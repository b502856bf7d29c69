/*
 * Turns the live scene into a FrameScene and supplies the matrix maths for drawing it.
 * collectFrameScene walks the hierarchy once into a Found, filters each kind by shows, and groups
 * mesh renderers into batches keyed by batchOrder, whose ordering also becomes the drawing order.
 * The result points at the scene's own cameras, sun and environment, so it must not outlive them,
 * while lights and mesh instances are copied by value. Matrices are column-major: element m[c * 4
 * + r] is column c, row r.
 */
#include "platform/render/frame_scene.hpp"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/core/runtime.hpp"

namespace ih {

namespace {

bool shows(const Behaviour& b) { return b.enabled() && b.object().activeInHierarchy() && !b.destroyed(); }

// A colour with alpha below 1 is seen through.
bool translucent(const Material& m) { return m.color.a < 0.999f; }

// Orders batches so that the see-through ones come last, then so that texture
// binds change least, then meshes.
auto batchOrder(const MeshRenderer& r) {
  const Material& m = r.drawnMaterial();
  // This tuple is both the grouping key and the sort key. Any state held once per DrawBatch has to
  // appear here, or renderers that differ in it would merge and take the first one's value. Colour
  // and emission stay out because they travel with each instance; only the translucent flag
  // derived from alpha counts, and false sorts before true.
  return std::make_tuple(translucent(m), static_cast<int>(m.texture), m.mainTextureOffset.x, m.mainTextureOffset.y, m.tiling.x,
                         m.tiling.y, m.unlit, static_cast<int>(r.shape), r.size.x, r.size.y, r.size.z,
                         r.segments, r.castShadows, r.customMeshId());
}

}  // namespace

// Every renderer, camera and light of the active objects, in hierarchy order,
// gathered in one walk of the scene (not one walk per kind).
struct Found {
  std::vector<Camera*> cameras;
  std::vector<SunLight*> suns;
  std::vector<Environment*> environments;
  std::vector<PointLight*> lights;
  std::vector<MeshRenderer*> meshes;
  void walk(const SceneObject& o) {
    // Leaving here skips the whole subtree, as nothing below an inactive object is active in the
    // hierarchy. Component enabled flags are not looked at until shows is applied.
    if (!o.activeSelf()) return;
    for (const auto& c : o.components()) {
      Component* p = c.get();
      if (auto* m = dynamic_cast<MeshRenderer*>(p)) meshes.push_back(m);
      else if (auto* l = dynamic_cast<PointLight*>(p)) lights.push_back(l);
      else if (auto* cam = dynamic_cast<Camera*>(p)) cameras.push_back(cam);
      else if (auto* s = dynamic_cast<SunLight*>(p)) suns.push_back(s);
      else if (auto* e = dynamic_cast<Environment*>(p)) environments.push_back(e);
    }
    for (const auto& child : o.children()) walk(*child);
  }
};

FrameScene collectFrameScene(const Runtime& rt) {
  FrameScene f;
  Found found;
  rt.forEachRoot([&found](SceneObject& r) { found.walk(r); });
  for (Camera* c : found.cameras)
    if (shows(*c)) f.cameras.push_back(c);
  // Cameras of equal depth keep their hierarchy order, so which one draws over the other does not
  // change between frames.
  std::stable_sort(f.cameras.begin(), f.cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  // The first sun that shows, in hierarchy order, wins and later ones are ignored; the environment
  // is chosen the same way. Either pointer stays null when none shows.
  for (SunLight* s : found.suns)
    if (shows(*s)) {
      f.sun = s;
      break;
    }
  for (Environment* e : found.environments)
    if (shows(*e)) {
      f.environment = e;
      break;
    }
  for (PointLight* l : found.lights)
    if (shows(*l) && l->intensity > 0) {
      Color c = l->color;
      f.lights.push_back({l->transform().position(),
                          {c.r * l->intensity, c.g * l->intensity, c.b * l->intensity, 1},
                          l->range,
                          l->glowSize});
    }

  using Order = decltype(batchOrder(std::declval<const MeshRenderer&>()));
  // Maps each distinct state to its batch's position in f.batches.
  std::map<Order, size_t> index;
  for (MeshRenderer* r : found.meshes) {
    if (!shows(*r)) continue;
    // The current batch count is the position a new batch will get; for a known state try_emplace
    // keeps the stored one. Renderers with states A, B, A therefore get positions 0, 1, 0, and
    // only the first two create a batch.
    auto [it, fresh] = index.try_emplace(batchOrder(*r), f.batches.size());
    const Material& m = r->drawnMaterial();
    if (fresh) {
      DrawBatch b;
      b.mesh = {r->shape, r->size, r->segments, r->customMeshId(), r->customMesh()};
      b.texture = m.texture;
      b.textureOffset = m.mainTextureOffset;
      b.tiling = m.tiling;
      b.unlit = m.unlit;
      b.castShadows = r->castShadows;
      b.translucent = translucent(m);
      f.batches.push_back(std::move(b));
    }
    // Uses the position from the map, not the last batch, because renderers sharing a state need
    // not be neighbours in the scene. The colour comes from drawnMaterial, so a renderer with
    // materialFrom takes the other's colour too.
    f.batches[it->second].instances.push_back({r->transform().worldMatrix(), m.color, m.emission});
    ++f.meshCount;
  }
  // Batches were numbered in scene order; draw them in state order.
  std::vector<DrawBatch> sorted;
  sorted.reserve(f.batches.size());
  // The map iterates in ascending key order, and each position occurs in it once, so no batch is
  // moved from twice.
  for (auto& [order, i] : index) sorted.push_back(std::move(f.batches[i]));
  f.batches = std::move(sorted);
  return f;
}

// Maps eye depths -n and -fa to -1 and 1 after the divide by w. With n = 1 and fa = 3, m[10] is -2
// and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1. The planes must differ
// and aspect must not be 0.
Mat4 perspectiveMatrix(float fovYDegrees, float aspect, float n, float fa) {
  Mat4 m;
  float t = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
  m.m[0] = t / aspect;
  m.m[5] = t;
  m.m[10] = (fa + n) / (n - fa);
  // Makes w equal to -z, the distance in front of the eye, which is what shrinks far things.
  m.m[11] = -1;
  m.m[14] = 2 * fa * n / (n - fa);
  m.m[15] = 0;
  return m;
}

// Maps the box linearly onto -1 to 1 on each axis, leaving w alone. With l = 0 and r = 10, m[0] is
// 0.2 and m[12] is -1, so x = 10 lands on 1. Opposite sides must differ.
Mat4 orthoMatrix(float l, float r, float b, float t, float n, float fa) {
  Mat4 m;
  m.m[0] = 2 / (r - l);
  m.m[5] = 2 / (t - b);
  m.m[10] = -2 / (fa - n);
  m.m[12] = -(r + l) / (r - l);
  m.m[13] = -(t + b) / (t - b);
  m.m[14] = -(fa + n) / (fa - n);
  return m;
}

Mat4 viewMatrix(Vec3 p, Quat q) {
  // Rows: right, up, and back (GL looks down -Z while our cameras look along +Z).
  Vec3 rows[3] = {q * Vec3::right(), q * Vec3::up(), -(q * Vec3::forward())};
  Mat4 m;
  for (int r = 0; r < 3; ++r) {
    m.m[0 * 4 + r] = rows[r].x;
    m.m[1 * 4 + r] = rows[r].y;
    m.m[2 * 4 + r] = rows[r].z;
    // Carries the eye to the origin. For an unrotated eye at (0, 0, -10) the world origin gets z =
    // -10, in front of a view looking down -Z.
    m.m[3 * 4 + r] = -dot(rows[r], p);
  }
  return m;
}

Vec3 transformHomogeneous(const Mat4& m, Vec3 p) {
  float x = m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12];
  float y = m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13];
  float z = m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14];
  float w = m.m[3] * p.x + m.m[7] * p.y + m.m[11] * p.z + m.m[15];
  // With w close to 0 the point has no finite image, so the undivided coordinates are returned.
  return std::abs(w) > 1e-12f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// Inverts by cofactors: inv is filled with the adjugate, then divided by the determinant. It makes
// no assumption about the bottom row, so projection matrices work as well as rigid ones.
Mat4 inverse(const Mat4& a) {
  const float* m = a.m;
  float inv[16];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
           m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
            m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
           m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // Reuses the four cofactors already computed for m[0] to m[3] instead of expanding the
  // determinant afresh.
  float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  Mat4 out;
  // A matrix that is singular or nearly so yields a default Mat4 instead of infinities, with no
  // other signal to the caller.
  if (std::abs(det) < 1e-20f) return out;
  for (int i = 0; i < 16; ++i) out.m[i] = inv[i] / det;
  return out;
}

}  // namespace ih
