#include "platform/render/mesh_gen.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace ih {

namespace {

class Builder {
 public:
  explicit Builder(MeshData& m) : m_(m) {}

  uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
    m_.vertices.push_back({p, n, uv});
    return static_cast<uint32_t>(m_.vertices.size() - 1);
  }
  // Adds a triangle, turned if needed so that its winding agrees with the
  // normals of its vertices.
  void tri(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = m_.vertices;
    Vec3 face = cross(v[b].position - v[a].position, v[c].position - v[a].position);
    Vec3 n = v[a].normal + v[b].normal + v[c].normal;
    if (dot(face, n) < 0) std::swap(b, c);
    m_.indices.insert(m_.indices.end(), {a, b, c});
  }
  // A flat quad p0 p1 p2 p3 around its edge; uv in metres from p0 along the edges.
  void quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
    float u = length(p1 - p0), w = length(p3 - p0);
    uint32_t a = vertex(p0, n, {0, 0}), b = vertex(p1, n, {u, 0});
    uint32_t c = vertex(p2, n, {u, w}), d = vertex(p3, n, {0, w});
    tri(a, b, c);
    tri(a, c, d);
  }

 private:
  MeshData& m_;
};

void box(Builder& b, Vec3 h) {
  Vec3 c[8];
  for (int i = 0; i < 8; ++i) c[i] = {(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
  b.quad(c[0], c[1], c[3], c[2], {0, 0, -1});  // back (-Z)
  b.quad(c[5], c[4], c[6], c[7], {0, 0, 1});   // front (+Z)
  b.quad(c[4], c[0], c[2], c[6], {-1, 0, 0});
  b.quad(c[1], c[5], c[7], c[3], {1, 0, 0});
  b.quad(c[2], c[3], c[7], c[6], {0, 1, 0});
  b.quad(c[4], c[5], c[1], c[0], {0, -1, 0});
}

void wedge(Builder& b, Vec3 h) {
  Vec3 fl{-h.x, -h.y, -h.z}, fr{h.x, -h.y, -h.z};  // the low front edge
  Vec3 bl{-h.x, -h.y, h.z}, br{h.x, -h.y, h.z};    // bottom of the back
  Vec3 tl{-h.x, h.y, h.z}, tr{h.x, h.y, h.z};      // top of the back
  b.quad(fl, fr, br, bl, {0, -1, 0});
  b.quad(bl, br, tr, tl, {0, 0, 1});
  b.quad(fl, fr, tr, tl, normalize(Vec3{0, 2 * h.z, -2 * h.y}));
  for (float sx : {-1.0f, 1.0f}) {
    Vec3 n{sx, 0, 0};
    Vec3 p0 = sx < 0 ? fl : fr, p1 = sx < 0 ? bl : br, p2 = sx < 0 ? tl : tr;
    b.tri(b.vertex(p0, n, {p0.z, p0.y}), b.vertex(p1, n, {p1.z, p1.y}), b.vertex(p2, n, {p2.z, p2.y}));
  }
}

// A ring of `seg` + 1 vertices (the seam repeats for the texture) at height y.
void ringStrip(Builder& b, int seg, float r0, float y0, Vec3 (*normalAt)(float, float, float), float ny0,
               float r1, float y1, float ny1, float v0, float v1) {
  uint32_t first = 0;
  for (int i = 0; i <= seg; ++i) {
    float a = 2 * kPi * i / seg;
    float ca = std::cos(a), sa = std::sin(a);
    float u = a * std::max(r0, r1);
    uint32_t lo = b.vertex({ca * r0, y0, sa * r0}, normalAt(ca, sa, ny0), {u, v0});
    b.vertex({ca * r1, y1, sa * r1}, normalAt(ca, sa, ny1), {u, v1});
    if (i == 0) first = lo;
  }
  for (int i = 0; i < seg; ++i) {
    uint32_t a = first + 2 * i, c = a + 2;
    b.tri(a, c, c + 1);
    b.tri(a, c + 1, a + 1);
  }
}

Vec3 radialNormal(float ca, float sa, float ny) {
  float s = std::sqrt(std::max(0.0f, 1 - ny * ny));
  return {ca * s, ny, sa * s};
}

void disc(Builder& b, int seg, float r, float y, float ny) {
  Vec3 n{0, ny, 0};
  uint32_t centre = b.vertex({0, y, 0}, n, {0, 0});
  uint32_t first = 0;
  for (int i = 0; i <= seg; ++i) {
    float a = 2 * kPi * i / seg;
    uint32_t v = b.vertex({std::cos(a) * r, y, std::sin(a) * r}, n, {std::cos(a) * r, std::sin(a) * r});
    if (i == 0) first = v;
  }
  for (int i = 0; i < seg; ++i) b.tri(centre, first + i, first + i + 1);
}

// Latitude bands of a sphere of radius r from polar angle p0 to p1, centred at height cy.
void sphereBands(Builder& b, int seg, int bands, float r, float cy, float p0, float p1, float vBase) {
  for (int j = 0; j < bands; ++j) {
    float a0 = p0 + (p1 - p0) * j / bands, a1 = p0 + (p1 - p0) * (j + 1) / bands;
    float y0 = std::cos(a0), y1 = std::cos(a1);
    ringStrip(b, seg, r * std::sin(a0), cy + r * y0, radialNormal, y0, r * std::sin(a1), cy + r * y1, y1,
              vBase + a0 * r, vBase + a1 * r);
  }
}

}  // namespace

MeshData generateMesh(MeshShape shape, Vec3 size, int segments) {
  MeshData m;
  Builder b(m);
  int seg = std::clamp(segments, 3, 64);
  Vec3 h = size * 0.5f;
  switch (shape) {
    case MeshShape::Box:
      box(b, h);
      break;
    case MeshShape::Wedge:
      wedge(b, h);
      break;
    case MeshShape::Plane:
      b.quad({-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}, {0, 1, 0});
      break;
    case MeshShape::Cylinder: {
      float r = h.x;
      ringStrip(b, seg, r, -h.y, radialNormal, 0, r, h.y, 0, 0, size.y);
      disc(b, seg, r, h.y, 1);
      disc(b, seg, r, -h.y, -1);
      break;
    }
    case MeshShape::Sphere:
      sphereBands(b, seg, std::max(2, seg / 2), h.x, 0, 0, kPi, 0);
      break;
    case MeshShape::Capsule: {
      float r = h.x;
      float half = std::max(0.0f, h.y - r);  // the straight part's half length
      int bands = std::max(2, seg / 4);
      sphereBands(b, seg, bands, r, half, 0, kPi / 2, 0);
      ringStrip(b, seg, r, half, radialNormal, 0, r, -half, 0, r * kPi / 2, r * kPi / 2 + 2 * half);
      sphereBands(b, seg, bands, r, -half, kPi / 2, kPi, 2 * half);
      break;
    }
  }
  Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const MeshVertex& v : m.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  m.boundsMin = lo;
  m.boundsMax = hi;
  return m;
}

namespace {

// The lines a coarse grid's cells lie between along one side: every `step`
// cells, the last cell at least two wide (a cell on the outline needs a
// vertex inside it to fan from).
std::vector<int> coarseLines(int cells, int step) {
  std::vector<int> lines;
  for (int at = 0; at < cells; at += step) lines.push_back(at);
  if (lines.size() > 1 && cells - lines.back() < 2) lines.pop_back();
  lines.push_back(cells);
  return lines;
}

}  // namespace

MeshLevel coarseGrid(int cellsX, int cellsZ, int step, const std::function<GridValues(int, int)>& carried) {
  MeshLevel level;
  if (cellsX < 2 || cellsZ < 2 || step < 2) return level;
  const int row = cellsX + 1;
  auto at = [row](int i, int j) { return static_cast<uint32_t>(j * row + i); };
  struct P {
    int i, j;
  };
  // Fine triangles wind with a negative cross product in (i, j); so do these.
  auto tri = [&](P a, P b, P c) {
    long cr = static_cast<long>(b.i - a.i) * (c.j - a.j) - static_cast<long>(b.j - a.j) * (c.i - a.i);
    if (cr == 0) return;
    if (cr > 0) std::swap(b, c);
    level.indices.insert(level.indices.end(), {at(a.i, a.j), at(b.i, b.j), at(c.i, c.j)});
    // How far the full grid strays from this triangle, at the vertices under it.
    int lo[2] = {std::min({a.i, b.i, c.i}), std::min({a.j, b.j, c.j})};
    int hi[2] = {std::max({a.i, b.i, c.i}), std::max({a.j, b.j, c.j})};
    float det = static_cast<float>((b.j - c.j) * (a.i - c.i) + (c.i - b.i) * (a.j - c.j));
    const GridValues va = carried(a.i, a.j), vb = carried(b.i, b.j), vc = carried(c.i, c.j);
    for (int j = lo[1]; j <= hi[1]; ++j)
      for (int i = lo[0]; i <= hi[0]; ++i) {
        float wa = static_cast<float>((b.j - c.j) * (i - c.i) + (c.i - b.i) * (j - c.j)) / det;
        float wb = static_cast<float>((c.j - a.j) * (i - c.i) + (a.i - c.i) * (j - c.j)) / det;
        float wc = 1 - wa - wb;
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f) continue;
        const GridValues v = carried(i, j);
        for (size_t n = 0; n < v.size(); ++n)
          level.error = std::max(level.error, std::abs(v[n] - (wa * va[n] + wb * vb[n] + wc * vc[n])));
      }
  };
  const std::vector<int> xs = coarseLines(cellsX, step), zs = coarseLines(cellsZ, step);
  for (size_t b = 0; b + 1 < zs.size(); ++b)
    for (size_t a = 0; a + 1 < xs.size(); ++a) {
      const int i0 = xs[a], i1 = xs[a + 1], j0 = zs[b], j1 = zs[b + 1];
      const bool south = j0 == 0, east = i1 == cellsX, north = j1 == cellsZ, west = i0 == 0;
      if (!(south || east || north || west)) {
        tri({i0, j0}, {i0, j1}, {i1, j0});
        tri({i1, j0}, {i0, j1}, {i1, j1});
        continue;
      }
      // On the outline: a fan from a vertex inside, through every vertex of
      // the sides on the outline and the corners of the others.
      std::vector<P> ring;
      auto side = [&](P from, P to, bool full) {
        int n = std::max(std::abs(to.i - from.i), std::abs(to.j - from.j));
        int di = (to.i - from.i) / n, dj = (to.j - from.j) / n;
        for (int k = 0; k < n; k += full ? 1 : n) ring.push_back({from.i + di * k, from.j + dj * k});
      };
      side({i0, j0}, {i1, j0}, south);
      side({i1, j0}, {i1, j1}, east);
      side({i1, j1}, {i0, j1}, north);
      side({i0, j1}, {i0, j0}, west);
      P centre{i0 + (i1 - i0) / 2, j0 + (j1 - j0) / 2};
      for (size_t k = 0; k < ring.size(); ++k) tri(centre, ring[k], ring[(k + 1) % ring.size()]);
    }
  return level;
}

}  // namespace ih
