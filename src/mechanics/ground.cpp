/*
 * Builds the ground of a level: road pieces swept along a smoothed centre line, and a heightfield
 * of noise hills held flat where roads and flat areas lie. Control points pass through roadLine,
 * which samples a curve and gives each sample a horizontal heading. Road::onCreate lays ribbons
 * along that line in the road's own space, while Terrain::onCreate asks for it in world space and
 * sinks its samples just below. Since worldLine needs only the control points, step and transform,
 * a road need not have built its meshes before the terrain uses it. The finished heights feed the
 * collider, the drawn chunks and heightAt alike.
 */
#include "mechanics/ground.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/log.hpp"
#include "platform/core/runtime.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/components.hpp"
#include "platform/render/mesh_gen.hpp"

namespace ih {

namespace {

constexpr const char* kSurfaceName = "Road Surface";
constexpr const char* kFirstChunk = "Terrain Chunk 0";
constexpr int kMaxRoadSamples = 20000;  // a longer road takes longer steps
constexpr int kChunkCells = 16;         // cells a side per drawn piece of terrain: culled and made rougher apiece
constexpr float kUnderRoad = 0.04f;     // terrain sits this far under the road it carries

float smooth01(float t) {
  t = clamp01(t);
  return t * t * (3 - 2 * t);
}

Color mixColor(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), 1};
}

// Shifts and multiplications spread each input bit over the word, so neighbouring grid points get
// values that look unrelated. The arithmetic is unsigned, so overflow wraps and is well defined.
uint32_t mixBits(uint32_t h) {
  h ^= h >> 15;
  h *= 0x2c1b3c6dU;
  h ^= h >> 12;
  h *= 0x297a2d39U;
  h ^= h >> 15;
  return h;
}

// A repeatable random value for a grid point, worked out from its coordinates and the seed, so no
// table has to be stored. The low 24 bits fit a float exactly, and dividing by 2^24 - 1 gives 0 to
// 1 with both ends included.
float lattice(int x, int z, int seed) {
  uint32_t h = mixBits(static_cast<uint32_t>(x) * 0x9E3779B1U ^ mixBits(static_cast<uint32_t>(z) + 0x85EBCA77U) ^
                       static_cast<uint32_t>(seed) * 0xC2B2AE3DU);
  return static_cast<float>(h & 0xffffff) / 16777215.0f;
}

float valueNoise(float x, float z, int seed) {
  // Floor, not a plain cast, keeps cells even across zero: x = -0.3 falls in cell -1 at fraction
  // 0.7, where a cast would give cell 0. Smoothing the fractions flattens the slope at cell
  // borders, so no creases show there.
  float fx = std::floor(x), fz = std::floor(z);
  int ix = static_cast<int>(fx), iz = static_cast<int>(fz);
  float tx = smooth01(x - fx), tz = smooth01(z - fz);
  float a = lerp(lattice(ix, iz, seed), lattice(ix + 1, iz, seed), tx);
  float b = lerp(lattice(ix, iz + 1, seed), lattice(ix + 1, iz + 1, seed), tx);
  return lerp(a, b, tz);
}

// Rolling hills in [0, 1]: three octaves, the broad one leading.
float hills(float x, float z, float size, int seed) {
  // The three weights add up to 1, which keeps the sum in the range of a single octave. The seed
  // offsets give each octave a lattice of its own.
  float f = 1.0f / size;
  return 0.6f * valueNoise(x * f, z * f, seed) + 0.28f * valueNoise(x * f * 2.1f, z * f * 2.1f, seed + 17) +
         0.12f * valueNoise(x * f * 4.3f, z * f * 4.3f, seed + 41);
}

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the curve between them. The tangent at p1
// is half of p2 - p0, and the next span starts with the same tangent this one ends with, so spans
// join without a kink.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
// For a forward of (0, 0, 1) this is (1, 0, 0). It has unit length only when forward is horizontal
// and unit, as roadLine makes it.
Vec3 rightOf(Vec3 forward) { return {forward.z, 0, -forward.x}; }

// Horizontal distance from p to the segment a-b, and where along it (0..1).
float segmentDistance(Vec3 p, Vec3 a, Vec3 b, float& t) {
  Vec3 ab = flat(b - a), ap = flat(p - a);
  float len2 = dot(ab, ab);
  // A segment without length, such as a flat area passed as its centre twice, takes t = 0 and
  // becomes the distance to a point.
  t = len2 > 1e-8f ? clamp01(dot(ap, ab) / len2) : 0.0f;
  return length(ap - ab * t);
}

void growBounds(MeshData& m, Vec3 p) {
  // Call this after the vertex has been added: a size of 1 marks the first one, which starts the
  // box at p instead of stretching the default bounds.
  if (m.vertices.size() == 1) {
    m.boundsMin = m.boundsMax = p;
    return;
  }
  m.boundsMin = {std::min(m.boundsMin.x, p.x), std::min(m.boundsMin.y, p.y), std::min(m.boundsMin.z, p.z)};
  m.boundsMax = {std::max(m.boundsMax.x, p.x), std::max(m.boundsMax.y, p.y), std::max(m.boundsMax.z, p.z)};
}

// Builds meshes out of ribbons laid along a road's centre line.
struct RibbonBuilder {
  MeshData mesh;

  uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv, Color c) {
    mesh.vertices.push_back({p, n, uv, c});
    growBounds(mesh, p);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }

  // A band from (across a, up ha) to (across b, up hb) along the line,
  // facing cross(forward, B - A). `keep(k)` leaves out segment k..k+1;
  // `colour(k)` colours it (each segment gets its own corners).
  template <class Keep, class Tint>
  void ribbon(const RoadLine& line, float a, float ha, float b, float hb, Keep keep, Tint colour) {
    float along = 0;
    for (size_t k = 0; k + 1 < line.points.size(); ++k) {
      float seg = length(flat(line.points[k + 1] - line.points[k]));
      if (keep(k, along + seg * 0.5f)) {
        Color c = colour(k, along);
        uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
        for (size_t s = k; s <= k + 1; ++s) {
          Vec3 f = line.forward[s], r = rightOf(f), p = line.points[s];
          Vec3 pa = p + r * a + Vec3::up() * ha, pb = p + r * b + Vec3::up() * hb;
          // With forward (0, 0, 1) and B to the right of A at the same height, this gives (0, 1,
          // 0), so a level band faces up when a < b. Swapping the two ends turns the band over,
          // and the winding below turns with it.
          Vec3 n = normalize(cross(f, pb - pa));
          float v = s == k ? along : along + seg;
          // On an upright band both edges lie equally far across, so the texture takes the height
          // instead; otherwise it would be smeared over the face.
          bool upright = std::fabs(a - b) < 1e-4f;
          vertex(pa, n, {upright ? ha : a, v}, c);
          vertex(pb, n, {upright ? hb : b, v}, c);
        }
        // a0 b0 a1 b1: counter-clockwise seen from the side the normal points to.
        mesh.indices.insert(mesh.indices.end(), {first, first + 2, first + 1, first + 1, first + 2, first + 3});
      }
      // Advances over segments that `keep` leaves out too, so dashes, stripes and texture stay in
      // step with the distance along the road.
      along += seg;
    }
  }
  void ribbon(const RoadLine& line, float a, float ha, float b, float hb, Color c) {
    ribbon(line, a, ha, b, hb, [](size_t, float) { return true; }, [c](size_t, float) { return c; });
  }
};

// Moves the mesh out of the builder, so anything that still needs it, such as addToCollider, has
// to come first.
std::shared_ptr<const MeshData> share(RibbonBuilder& b) { return std::make_shared<const MeshData>(std::move(b.mesh)); }

MeshRenderer& drawnPiece(SceneObject& parent, const char* name, std::shared_ptr<const MeshData> mesh,
                         TexturePattern texture, Color color, Vec2 tiling) {
  SceneObject& o = parent.runtime().create(name, &parent);
  auto& r = o.add<MeshRenderer>();
  r.setCustomMesh(std::move(mesh));
  r.castShadows = false;
  r.material.texture = texture;
  r.material.color = color;
  r.material.tiling = tiling;
  return r;
}

}  // namespace

// ---- Road --------------------------------------------------------------------------

RoadLine roadLine(const std::vector<Vec3>& controls, float step) {
  RoadLine out;
  std::vector<Vec3> p;
  for (Vec3 c : controls)
    if (p.empty() || length(c - p.back()) > 1e-3f) p.push_back(c);  // a repeated point would stall the curve
  // Fewer than two distinct points make no curve: the result holds none or one, with length 0, and
  // callers test the number of points.
  if (p.size() < 2) {
    out.points = p;
    out.forward.assign(p.size(), Vec3::forward());
    return out;
  }
  float total = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) total += length(p[i + 1] - p[i]);
  // For example, 100 km at a step of 2 would need 50000 samples; the step becomes 5 and the line
  // stays near 20000.
  step = std::max(step, total / kMaxRoadSamples);
  size_t n = p.size();
  out.points.push_back(p[0]);
  for (size_t i = 0; i + 1 < n; ++i) {
    // The end spans lack an outer neighbour, so one is mirrored through the end point. The tangent
    // at the first point then comes to p[1] - p[0], straight towards the second.
    Vec3 p0 = i > 0 ? p[i - 1] : p[0] * 2 - p[1];
    Vec3 p3 = i + 2 < n ? p[i + 2] : p[n - 1] * 2 - p[n - 2];
    // A span of 9 m at a step of 2 gets ceil(4.5) = 5 parts of about 1.8 m. Samples start at s = 1
    // because the span before, or the first push, has already added the starting point.
    int parts = std::max(1, static_cast<int>(std::ceil(length(p[i + 1] - p[i]) / step)));
    for (int s = 1; s <= parts; ++s) out.points.push_back(catmullRom(p0, p[i], p[i + 1], p3, float(s) / parts));
  }
  size_t m = out.points.size();
  out.forward.resize(m);
  Vec3 last = normalize(flat(p[1] - p[0]));
  // The first two points may stand one above the other and give no heading. The negated test also
  // catches NaN, for which a plain comparison would be false.
  if (!(dot(last, last) > 0.5f)) last = Vec3::forward();
  for (size_t k = 0; k < m; ++k) {
    // Takes the direction between the two neighbours, or from one side at the ends. Where they
    // don't differ horizontally, the heading of the sample before is kept, so `forward` stays unit
    // length and horizontal.
    Vec3 d = flat(out.points[std::min(k + 1, m - 1)] - out.points[k > 0 ? k - 1 : 0]);
    if (length(d) > 1e-5f) last = normalize(d);
    out.forward[k] = last;
    if (k > 0) out.length += length(out.points[k] - out.points[k - 1]);
  }
  return out;
}

RoadLine Road::worldLine() const {
  std::vector<Vec3> world;
  world.reserve(points.size());
  // Points are moved to world space before sampling, so `step` counts world metres even on a
  // scaled road.
  for (Vec3 p : points) world.push_back(transform().transformPoint(p));
  return roadLine(world, step);
}

std::vector<Vec3> Road::routePoints() const {
  // The autopilot asks every physics step; the line only changes with the
  // control points, the sampling step or where the road stands.
  const Transform& t = transform();
  const Vec3 position = t.position(), scale = t.lossyScale();
  const Quat rotation = t.rotation();
  // The kept answer holds only while each input is exactly equal. A new field that shapes the
  // centre line has to join both this test and KeptRoute, or stale points would be returned.
  if (route_ && route_->step == step && route_->position == position && route_->rotation == rotation &&
      route_->scale == scale && route_->controls == points)
    return route_->points;
  RoadLine line = worldLine();
  std::vector<Vec3> out;
  float since = 0;
  for (size_t k = 0; k < line.points.size(); ++k) {
    if (k > 0) since += length(flat(line.points[k] - line.points[k - 1]));
    // Points fall on existing samples, so the gap is the first multiple that reaches 4 m: samples
    // 1.8 m apart give 5.4 m. The last sample is added whatever the gap, so the route reaches the
    // road's end.
    if (k == 0 || since >= 4 || k + 1 == line.points.size()) {
      out.push_back(line.points[k]);
      since = 0;
    }
  }
  route_ = KeptRoute{points, step, position, rotation, scale, out};
  return out;
}

// The 0.3 is the barrier thickness `t` used in onCreate; the two have to change together, or the
// terrain would be flattened to the wrong width.
float Road::halfFootprint() const { return width * 0.5f + verge + (barriers ? 0.3f : 0.0f); }

void Road::onCreate() {
  if (built_ || object().child(kSurfaceName)) return;  // made once, also when the object is copied
  built_ = true;
  RoadLine line = roadLine(points, step);  // in the road's own space: its pieces are its children
  if (line.points.size() < 2) {
    errorLog(object().path() + ": Road needs two control points apart; nothing built");
    return;
  }
  const float half = width * 0.5f;
  const Color white{0.94f, 0.94f, 0.9f, 1};

  // What the wheels roll on (tarmac, verges, kerb tops) also makes the collider.
  std::vector<Vec3> colliderVerts;
  std::vector<int> colliderTris;
  auto addToCollider = [&](const MeshData& m) {
    // Each mesh counts its indices from 0, so they are shifted by the vertices already gathered
    // from earlier pieces.
    int base = static_cast<int>(colliderVerts.size());
    for (const MeshVertex& v : m.vertices) colliderVerts.push_back(v.position);
    for (uint32_t i : m.indices) colliderTris.push_back(base + static_cast<int>(i));
  };
  RibbonBuilder tarmac;
  tarmac.ribbon(line, -half, 0, half, 0, Color::white());
  addToCollider(tarmac.mesh);
  drawnPiece(object(), kSurfaceName, share(tarmac), TexturePattern::Tarmac, {0.62f, 0.62f, 0.64f, 1}, {6, 6});

  // Follows the verge between 0.3 and 0.45 m: a verge of 1.5 gives a kerb of 0.45, a verge of 0.2
  // one of 0.3.
  const float kerb = kerbs ? std::min(0.45f, std::max(verge, 0.3f)) : 0.0f;
  const float kerbTop = 0.1f;
  RibbonBuilder verges;
  // Gravel begins at the kerb's outer edge. With a verge no wider than the kerb, the bands would
  // have no width or run backwards and face down.
  if (verge > kerb) {
    verges.ribbon(line, -half - verge, 0, -half - kerb, 0, Color::white());
    verges.ribbon(line, half + kerb, 0, half + verge, 0, Color::white());
  }
  // A short skirt under the outer edge hides the step down to the terrain.
  verges.ribbon(line, -half - verge, 0, -half - verge, -0.3f, Color::white());
  verges.ribbon(line, half + verge, -0.3f, half + verge, 0, Color::white());
  addToCollider(verges.mesh);
  if (!verges.mesh.vertices.empty())
    drawnPiece(object(), "Road Verges", share(verges), TexturePattern::Sand, {0.78f, 0.72f, 0.6f, 1}, {3, 3});

  if (kerbs) {
    RibbonBuilder k;
    auto stripe = [white](size_t, float along) {
      // White for the first 2 m, red for the next 2. The colour is taken at a segment's start, so
      // stripes change only at samples, and a step above 2 makes them longer.
      return static_cast<int>(along / 2) % 2 ? Color{0.78f, 0.12f, 0.1f, 1} : white;
    };
    auto all = [](size_t, float) { return true; };
    for (float side : {-1.0f, 1.0f}) {
      float inner = half * side, outer = (half + kerb) * side;
      // Sorted so that a lies left of b on both sides of the road, which keeps the kerb top facing
      // up.
      float a = std::min(inner, outer), b = std::max(inner, outer);
      k.ribbon(line, a, kerbTop, b, kerbTop, all, stripe);
      // The face towards the road: it rises from the tarmac.
      if (side < 0) k.ribbon(line, b, kerbTop, b, 0, all, stripe);
      else k.ribbon(line, a, 0, a, kerbTop, all, stripe);
    }
    addToCollider(k.mesh);
    drawnPiece(object(), "Road Kerbs", share(k), TexturePattern::None, Color::white(), {4, 4});
  }

  if (markings) {
    RibbonBuilder paint;
    // The lift keeps paint off the plane of the tarmac, where the two would flicker. Paint isn't
    // added to the collider, so wheels don't feel it.
    const float lift = 0.012f, line_w = 0.15f, inset = kerbs ? 0.25f : 0.35f;
    float e = half - inset;
    if (e > line_w) {
      paint.ribbon(line, -e - line_w * 0.5f, lift, -e + line_w * 0.5f, lift, white);
      paint.ribbon(line, e - line_w * 0.5f, lift, e + line_w * 0.5f, lift, white);
    }
    // Decided at a segment's middle: with 2 m segments, middles at 1 and 3 are painted and those
    // at 5 and 7 are not, giving 4 m of line and 4 m of gap.
    auto dashed = [](size_t, float mid) { return std::fmod(mid, 8.0f) < 4.0f; };
    auto tint = [white](size_t, float) { return white; };
    for (int lane = 1; lane < lanes; ++lane) {
      // Divides the width between the edge lines evenly: two lanes give one line at 0, three give
      // lines at -e/3 and e/3, and a single lane gives none.
      float at = -e + 2 * e * static_cast<float>(lane) / static_cast<float>(lanes);
      paint.ribbon(line, at - 0.07f, lift, at + 0.07f, lift, dashed, tint);
    }
    if (!paint.mesh.vertices.empty())
      drawnPiece(object(), "Road Markings", share(paint), TexturePattern::None, Color::white(), {4, 4});
  }

  if (barriers) {
    RibbonBuilder wall;
    const float t = 0.3f, h = 0.8f;
    const Color concrete{0.8f, 0.8f, 0.78f, 1};
    for (float side : {-1.0f, 1.0f}) {
      float mid = (half + verge + t * 0.5f) * side;
      float l = mid - t * 0.5f, r = mid + t * 0.5f;
      wall.ribbon(line, l, 0, l, h, concrete);  // faces -right
      wall.ribbon(line, l, h, r, h, concrete);  // top
      wall.ribbon(line, r, h, r, 0, concrete);  // faces +right
      // Colliders: straight boxes about 6 m long along the curve.
      size_t per = std::max<size_t>(1, static_cast<size_t>(std::round(6.0f / std::max(0.25f, step))));
      // At a step of 2 a box spans 3 segments; at 20 the rounding gives 0, which is raised to 1 so
      // that the loop still moves on. The last box ends at the final sample and may be shorter.
      for (size_t k = 0; k + 1 < line.points.size(); k += per) {
        size_t j = std::min(k + per, line.points.size() - 1);
        Vec3 a = line.points[k] + rightOf(line.forward[k]) * mid;
        Vec3 b = line.points[j] + rightOf(line.forward[j]) * mid;
        Vec3 d = flat(b - a);
        float len = length(d);
        if (len < 1e-3f) continue;
        SceneObject& o = runtime().create(side < 0 ? "Barrier L" : "Barrier R", &object());
        o.transform().setLocalPosition((a + b) * 0.5f + Vec3::up() * (h * 0.5f));
        o.transform().setLocalRotation(Quat::euler(0, std::atan2(d.x, d.z) * kRad2Deg, 0));
        // The extra 0.1 m makes neighbouring boxes overlap a little where the line bends.
        o.add<BoxCollider>().size = {t, h, len + 0.1f};
      }
    }
    drawnPiece(object(), "Road Barriers", share(wall), TexturePattern::Concrete, Color::white(), {2, 1});
  }

  // Added last, once the pieces have been gathered. Tarmac, verges and kerbs share one collider
  // and so one `surface`; barriers have their own boxes.
  auto& collider = object().add<MeshCollider>();
  collider.surface = surface;
  collider.setMesh(std::move(colliderVerts), std::move(colliderTris));
}

// ---- Terrain -----------------------------------------------------------------------

void Terrain::onCreate() {
  // A non-zero sample count marks terrain that is already built.
  if (samples_ > 0) return;
  const int cells = std::clamp(resolution, 1, 256);
  // Heights sit on cell corners, one more than the cells: a resolution of 96 gives 97 samples a
  // side, and over 400 m they stand about 4.17 m apart.
  samples_ = cells + 1;
  spacing_ = {std::max(size.x, 1.0f) / cells, std::max(size.y, 1.0f) / cells};
  const float halfX = spacing_.x * cells * 0.5f, halfZ = spacing_.y * cells * 0.5f;
  const size_t count = static_cast<size_t>(samples_) * samples_;
  auto localOf = [&](int i, int j) { return Vec3{i * spacing_.x - halfX, 0, j * spacing_.y - halfZ}; };

  // How much each sample is held flat, and at what height.
  std::vector<float> weight(count, 0), target(count, 0), nearest(count, 1e30f);
  // A cell that an edge runs through has all its corners within one diagonal of it, so widening a
  // flat zone by this much keeps the whole cell flat.
  const float cellDiag = std::sqrt(spacing_.x * spacing_.x + spacing_.y * spacing_.y);
  auto hold = [&](Vec3 aLocal, Vec3 bLocal, float inner, float ya, float yb) {
    float reach = inner + blend;
    float lx = std::min(aLocal.x, bLocal.x) - reach, hx = std::max(aLocal.x, bLocal.x) + reach;
    float lz = std::min(aLocal.z, bLocal.z) - reach, hz = std::max(aLocal.z, bLocal.z) + reach;
    // Only samples in the box around the segment's reach are visited, cut to the grid; a segment
    // wholly outside leaves an empty range.
    int i0 = std::max(0, static_cast<int>(std::floor((lx + halfX) / spacing_.x)));
    int i1 = std::min(samples_ - 1, static_cast<int>(std::ceil((hx + halfX) / spacing_.x)));
    int j0 = std::max(0, static_cast<int>(std::floor((lz + halfZ) / spacing_.y)));
    int j1 = std::min(samples_ - 1, static_cast<int>(std::ceil((hz + halfZ) / spacing_.y)));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        float t;
        float raw = segmentDistance(localOf(i, j), aLocal, bLocal, t);
        float d = raw - inner;
        // Full hold up to `inner`, then a smooth fall to 0 over `blend`: with a blend of 14, a
        // sample 7 m beyond gets 0.5. A blend of 0 is kept away from the division and ends the
        // hold sharply.
        float w = d <= 0 ? 1.0f : blend > 0 ? smooth01(1 - d / blend) : 0.0f;
        size_t at = static_cast<size_t>(j) * samples_ + i;
        // The nearest thing held flat sets the height (a road climbing past keeps its own).
        if (w > 0 && (w > weight[at] || (w == weight[at] && raw < nearest[at]))) {
          // Near a road several segments hold the same sample with weight 1, so the raw distance
          // settles the tie and the height comes from the closest part of the line.
          weight[at] = w;
          target[at] = lerp(ya, yb, t);
          nearest[at] = raw;
        }
      }
  };
  for (Vec3 f : flatAreas) {
    // The second number of a flat area is its world z and the third its radius, so f.y goes into
    // the z place. The centre is then put at the terrain's own height 0.
    Vec3 c = transform().inverseTransformPoint({f.x, transform().position().y, f.y});
    c.y = 0;
    hold(c, c, std::max(0.0f, f.z) + cellDiag, 0, 0);
  }
  for (auto& ref : roads) {
    Road* road = ref.get();
    if (!road) continue;
    RoadLine line = road->worldLine();
    // Every cell a road touches keeps all its corners flat.
    float inner = road->halfFootprint() + cellDiag;
    for (size_t k = 0; k + 1 < line.points.size(); ++k) {
      Vec3 a = transform().inverseTransformPoint(line.points[k]);
      Vec3 b = transform().inverseTransformPoint(line.points[k + 1]);
      // Heights are passed in the terrain's space, because targets are blended with local hill
      // heights. The distances in `hold` ignore them.
      hold(a, b, inner, a.y - kUnderRoad, b.y - kUnderRoad);
    }
  }

  heights_.assign(count, 0);
  for (int j = 0; j < samples_; ++j)
    for (int i = 0; i < samples_; ++i) {
      Vec3 p = localOf(i, j);
      float n = hills(p.x, p.z, hillSize, seed);
      // Noise of 1 gives the full hillHeight and 0.3 gives 0; anything lower makes a dip, down to
      // about -2.6 for a height of 6.
      float h = hillHeight * (n - 0.3f) / 0.7f;
      size_t at = static_cast<size_t>(j) * samples_ + i;
      heights_[at] = lerp(h, target[at], weight[at]);
    }

  // Comes before the check for drawn pieces, so an object that already has its chunks still gets
  // its heights and collider.
  auto& collider = object().add<HeightfieldCollider>();
  collider.surface = surface;
  collider.setGrid(samples_, samples_, spacing_, heights_);

  if (object().child(kFirstChunk)) return;  // drawn pieces made once, also when the object is copied
  auto heightOf = [&](int i, int j) {
    // Clamping lets samples on the rim ask for neighbours beyond it. Inside, normals read the
    // whole grid and not just one chunk, so the shared edge of two chunks is lit alike.
    i = std::clamp(i, 0, samples_ - 1);
    j = std::clamp(j, 0, samples_ - 1);
    return heights_[static_cast<size_t>(j) * samples_ + i];
  };
  // Rounds up, so leftover cells get a piece of their own: 100 cells make 7 pieces a side, the
  // last 4 cells wide.
  const int perSide = (cells + kChunkCells - 1) / kChunkCells;
  chunks_ = 0;
  for (int cz = 0; cz < perSide; ++cz)
    for (int cx = 0; cx < perSide; ++cx) {
      int i0 = cx * kChunkCells, i1 = std::min(cells, i0 + kChunkCells);
      int j0 = cz * kChunkCells, j1 = std::min(cells, j0 + kChunkCells);
      MeshData m;
      // The upper ends are included, so neighbouring chunks repeat the samples on their common
      // edge and leave no gap.
      for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
          Vec3 p = localOf(i, j);
          p.y = heightOf(i, j);
          Vec3 n = normalize(Vec3{(heightOf(i - 1, j) - heightOf(i + 1, j)) / (2 * spacing_.x), 1,
                                  (heightOf(i, j - 1) - heightOf(i, j + 1)) / (2 * spacing_.y)});
          float slope = std::acos(clamp(n.y, -1.0f, 1.0f)) * kRad2Deg;
          // With sandBelow at -0.8, sand starts at a height of -0.4 and is full at -1.2.
          float sand = smooth01((sandBelow + 0.4f - p.y) / 0.8f);
          // With rockSlope at 30, rock starts at 24 degrees and is full at 36. It is mixed in
          // last, so it covers sand as well as grass.
          float rock = smooth01((slope - rockSlope + 6) / 12);
          Color c = mixColor(mixColor(grassColor, sandColor, sand), rockColor, rock);
          // Brightens or darkens by up to a tenth in broad patches, which breaks up even colour.
          float vary = 0.9f + 0.2f * valueNoise(p.x * 0.07f, p.z * 0.07f, seed + 99);
          c = {c.r * vary, c.g * vary, c.b * vary, 1};
          m.vertices.push_back({p, n, {p.x, p.z}, c});
          growBounds(m, p);
        }
      // Counts vertices and not cells, so v00 + row is the vertex one row further along z.
      const uint32_t row = static_cast<uint32_t>(i1 - i0 + 1);
      for (int j = 0; j < j1 - j0; ++j)
        for (int i = 0; i < i1 - i0; ++i) {
          uint32_t v00 = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i), v10 = v00 + 1, v01 = v00 + row,
                   v11 = v01 + 1;
          // Split along (i + 1, j)-(i, j + 1), as the collider is.
          m.indices.insert(m.indices.end(), {v00, v01, v10, v10, v01, v11});
        }
      // Rougher drawings for far away, from the same heights. A colour blurred
      // over a coarse cell counts as much as the ground moving by a cell's
      // width times the change, so the tinted grass keeps its look up close.
      const float tint = std::max(spacing_.x, spacing_.y);
      auto local = [&](int i, int j) {
        const MeshVertex& v = m.vertices[static_cast<size_t>(j) * row + static_cast<size_t>(i)];
        return GridValues{v.position.y, v.color.r * tint, v.color.g * tint, v.color.b * tint};
      };
      for (int step = 2; step <= kChunkCells / 2; step *= 2) {
        MeshLevel level = coarseGrid(i1 - i0, j1 - j0, step, local);
        // Each level is measured against the one before it and kept only if it saves at least a
        // quarter of the indices. From a full chunk's 1536, the first coarser level may have at
        // most 1152.
        const size_t before = (m.coarser.empty() ? m.indices : m.coarser.back().indices).size();
        if (level.indices.empty() || level.indices.size() * 4 > before * 3) break;  // not worth a level
        // Never reported finer than the level before: the renderer stops at the first too rough.
        if (!m.coarser.empty()) level.error = std::max(level.error, m.coarser.back().error);
        m.coarser.push_back(std::move(level));
      }
      // Numbering starts at 0, so the first piece bears the name in kFirstChunk, which the check
      // above looks for. Changing one means changing the other.
      std::string name = "Terrain Chunk " + std::to_string(chunks_++);
      SceneObject& o = runtime().create(name, &object());
      auto& r = o.add<MeshRenderer>();
      r.setCustomMesh(std::make_shared<const MeshData>(std::move(m)));
      r.castShadows = false;
      r.material.texture = TexturePattern::Soil;
      r.material.tiling = {5, 5};
    }
}

bool Terrain::heightAt(float x, float z, float& y) const {
  if (samples_ < 2) return false;
  Vec3 local = transform().inverseTransformPoint({x, transform().position().y, z});
  const int cells = samples_ - 1;
  float gx = (local.x + spacing_.x * cells * 0.5f) / spacing_.x;
  float gz = (local.z + spacing_.y * cells * 0.5f) / spacing_.y;
  if (gx < 0 || gz < 0 || gx > cells || gz > cells) return false;
  // A point exactly on the far edge would fall in a cell past the last one; it is put in the last
  // cell with a fraction of 1.
  int i = std::min(cells - 1, static_cast<int>(gx)), j = std::min(cells - 1, static_cast<int>(gz));
  float fx = gx - i, fz = gz - j;
  auto h = [&](int a, int b) { return heights_[static_cast<size_t>(b) * samples_ + a]; };
  // Picks the triangle of the cell split the same way as the drawn mesh and follows its plane.
  // With corner (i + 1, j) at 4 and the others at 0, fractions of 0.25 and 0.25 give a height of
  // 1. On the dividing line both formulas agree.
  float local_y = fx + fz <= 1 ? h(i, j) + (h(i + 1, j) - h(i, j)) * fx + (h(i, j + 1) - h(i, j)) * fz
                               : h(i + 1, j + 1) + (h(i, j + 1) - h(i + 1, j + 1)) * (1 - fx) +
                                     (h(i + 1, j) - h(i + 1, j + 1)) * (1 - fz);
  y = transform().transformPoint({local.x, local_y, local.z}).y;
  return true;
}

}  // namespace ih
