// Generated meshes: the size asked for, unit normals, and faces that wind
// outwards (the renderer culls the others away).
#include "platform/render/mesh_gen.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace ih {
namespace {

struct ShapeCase {
  const char* name;
  MeshShape shape;
  Vec3 size;
  Vec3 expectedExtent;  // bounds max - min
};

const ShapeCase kShapes[] = {
    {"box", MeshShape::Box, {2, 1, 4}, {2, 1, 4}},
    {"wedge", MeshShape::Wedge, {3, 1.5f, 5}, {3, 1.5f, 5}},
    {"cylinder", MeshShape::Cylinder, {1, 0.4f, 1}, {1, 0.4f, 1}},
    {"sphere", MeshShape::Sphere, {3, 3, 3}, {3, 3, 3}},
    {"capsule", MeshShape::Capsule, {1, 4, 1}, {1, 4, 1}},
    {"plane", MeshShape::Plane, {10, 0, 200}, {10, 0, 200}},
};

TEST(MeshGen, ShapesHaveTheirSizeUnitNormalsAndOutwardFaces) {
  for (const ShapeCase& c : kShapes) {
    SCOPED_TRACE(c.name);
    MeshData m = generateMesh(c.shape, c.size, 16);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    Vec3 extent = m.boundsMax - m.boundsMin;
    // Round shapes touch their diameter at vertices only where a segment falls.
    EXPECT_NEAR(extent.x, c.expectedExtent.x, c.expectedExtent.x * 0.02f);
    EXPECT_NEAR(extent.y, c.expectedExtent.y, 1e-4);
    EXPECT_NEAR(extent.z, c.expectedExtent.z, c.expectedExtent.z * 0.02f);
    for (const MeshVertex& v : m.vertices) EXPECT_NEAR(length(v.normal), 1, 1e-4);
    // Every shape here is convex, so each face must turn away from a point
    // inside it (the mean of its vertices; the box centre lies on a wedge's slope).
    Vec3 centre;
    for (const MeshVertex& v : m.vertices) centre += v.position;
    centre = centre / static_cast<float>(m.vertices.size());
    int inward = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      ASSERT_LT(m.indices[i + 2], m.vertices.size());
      Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
           d = m.vertices[m.indices[i + 2]].position;
      Vec3 n = cross(b - a, d - a);
      if (length(n) < 1e-8f) continue;  // the poles' slivers
      Vec3 out = c.shape == MeshShape::Plane ? Vec3::up() : (a + b + d) / 3 - centre;
      if (dot(n, out) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
}

TEST(MeshGen, TextureCoordinatesRunInMetres) {
  MeshData road = generateMesh(MeshShape::Plane, {10, 0, 200}, 1);
  float maxU = 0, maxV = 0;
  for (const MeshVertex& v : road.vertices) {
    maxU = std::max(maxU, v.uv.x);
    maxV = std::max(maxV, v.uv.y);
  }
  EXPECT_FLOAT_EQ(maxU, 10);
  EXPECT_FLOAT_EQ(maxV, 200);
}

TEST(MeshGen, SegmentsAreClampedSoBadDataStillMakesAMesh) {
  for (int seg : {-5, 0, 1, 1000}) {
    MeshData m = generateMesh(MeshShape::Cylinder, {1, 1, 1}, seg);
    EXPECT_GE(m.indices.size(), 3u * 3 * 4) << seg;
    EXPECT_LE(m.vertices.size(), 64u * 2 + 2 * (64 + 2) + 2) << seg;
  }
}

// ---- coarser drawings of a grid ----

// The full grid's own triangles, as the terrain lays them out.
std::vector<uint32_t> fullGrid(int cellsX, int cellsZ) {
  std::vector<uint32_t> out;
  const uint32_t row = static_cast<uint32_t>(cellsX + 1);
  for (int j = 0; j < cellsZ; ++j)
    for (int i = 0; i < cellsX; ++i) {
      uint32_t v00 = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i), v10 = v00 + 1, v01 = v00 + row,
               v11 = v01 + 1;
      out.insert(out.end(), {v00, v01, v10, v10, v01, v11});
    }
  return out;
}

// How many triangles use each edge, either way round.
std::map<std::pair<uint32_t, uint32_t>, int> edgeUse(const std::vector<uint32_t>& idx) {
  std::map<std::pair<uint32_t, uint32_t>, int> use;
  for (size_t t = 0; t + 2 < idx.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      uint32_t a = idx[t + e], b = idx[t + (e + 1) % 3];
      ++use[{std::min(a, b), std::max(a, b)}];
    }
  return use;
}

std::map<std::pair<uint32_t, uint32_t>, int> outline(const std::vector<uint32_t>& idx) {
  auto use = edgeUse(idx);
  std::map<std::pair<uint32_t, uint32_t>, int> out;
  for (auto& [e, n] : use)
    if (n == 1) out[e] = 1;
  return out;
}

struct GridCase {
  int cellsX, cellsZ, step;
  bool rougher = true;  // false: every vertex is on the outline, so nothing can go
};

// Sizes a terrain's chunks come in (whole, cut short at the edge, odd) and every step.
const GridCase kGrids[] = {{16, 16, 2}, {16, 16, 4}, {16, 16, 8}, {16, 16, 16},     {5, 16, 4},
                           {7, 3, 2},   {9, 9, 4},   {3, 17, 8},  {2, 2, 2, false}};

float bump(int i, int j) { return std::sin(i * 0.7f) * 2 + std::cos(j * 0.45f) * 1.5f + 0.1f * i * j; }

TEST(CoarseGrid, KeepsTheFullOutlineCoversTheGridOnceAndHasNoInnerCrack) {
  for (const GridCase& c : kGrids) {
    SCOPED_TRACE(testing::Message() << c.cellsX << "x" << c.cellsZ << " step " << c.step);
    MeshLevel l = coarseGrid(c.cellsX, c.cellsZ, c.step, [](int i, int j) { return GridValues{bump(i, j), 0, 0, 0}; });
    ASSERT_FALSE(l.indices.empty());
    ASSERT_EQ(l.indices.size() % 3, 0u);
    std::vector<uint32_t> full = fullGrid(c.cellsX, c.cellsZ);
    if (c.rougher) EXPECT_LT(l.indices.size(), full.size()) << "rougher means fewer triangles";
    // The same outline edge for edge: it meets a neighbour at any level.
    EXPECT_EQ(outline(l.indices), outline(full));
    // Inside, every edge is shared by exactly two triangles: no T-junction, no hole.
    for (auto& [e, n] : edgeUse(l.indices)) EXPECT_LE(n, 2) << e.first << "-" << e.second;
    // Wound like the full grid, and together exactly the grid's area (no overlap).
    const int row = c.cellsX + 1;
    double area = 0;
    for (size_t t = 0; t < l.indices.size(); t += 3) {
      int ai = l.indices[t] % row, aj = l.indices[t] / row, bi = l.indices[t + 1] % row, bj = l.indices[t + 1] / row,
          ci = l.indices[t + 2] % row, cj = l.indices[t + 2] / row;
      long cr = static_cast<long>(bi - ai) * (cj - aj) - static_cast<long>(bj - aj) * (ci - ai);
      ASSERT_LT(cr, 0) << "triangle " << t / 3 << " is turned over or flat";
      area += -cr * 0.5;
    }
    EXPECT_DOUBLE_EQ(area, static_cast<double>(c.cellsX) * c.cellsZ);
  }
}

// The error is how far the full grid's vertices lie from the coarse surface,
// measured here on our own by finding each vertex's triangle.
TEST(CoarseGrid, ItsErrorIsTheMostAVertexStraysAndFlatGroundHasNone) {
  for (const GridCase& c : kGrids) {
    SCOPED_TRACE(testing::Message() << c.cellsX << "x" << c.cellsZ << " step " << c.step);
    MeshLevel l = coarseGrid(c.cellsX, c.cellsZ, c.step, [](int i, int j) { return GridValues{bump(i, j), 0, 0, 0}; });
    const int row = c.cellsX + 1;
    float most = 0;
    for (int j = 0; j <= c.cellsZ; ++j)
      for (int i = 0; i <= c.cellsX; ++i) {
        bool found = false;
        for (size_t t = 0; t < l.indices.size() && !found; t += 3) {
          int p[3][2];
          for (int k = 0; k < 3; ++k) p[k][0] = l.indices[t + k] % row, p[k][1] = l.indices[t + k] / row;
          float det = static_cast<float>((p[1][1] - p[2][1]) * (p[0][0] - p[2][0]) + (p[2][0] - p[1][0]) * (p[0][1] - p[2][1]));
          float wa = ((p[1][1] - p[2][1]) * (i - p[2][0]) + (p[2][0] - p[1][0]) * (j - p[2][1])) / det;
          float wb = ((p[2][1] - p[0][1]) * (i - p[2][0]) + (p[0][0] - p[2][0]) * (j - p[2][1])) / det;
          float wc = 1 - wa - wb;
          if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
          found = true;
          float h = wa * bump(p[0][0], p[0][1]) + wb * bump(p[1][0], p[1][1]) + wc * bump(p[2][0], p[2][1]);
          most = std::max(most, std::abs(h - bump(i, j)));
        }
        ASSERT_TRUE(found) << "vertex " << i << "," << j << " is over no triangle";
      }
    EXPECT_NEAR(l.error, most, 1e-4f);
    if (!c.rougher) continue;
    EXPECT_GT(l.error, 0.01f);
    // Flat and one colour: nothing to lose. A colour that changes counts too.
    EXPECT_NEAR(coarseGrid(c.cellsX, c.cellsZ, c.step, [](int, int) { return GridValues{3, 1, 1, 1}; }).error, 0, 1e-5f);
    MeshLevel tinted = coarseGrid(c.cellsX, c.cellsZ, c.step, [](int i, int j) {
      return GridValues{0, 0, (i + j) % 2 ? 0.5f : 0.0f, 0};
    });
    EXPECT_GT(tinted.error, 0.2f);
  }
}

TEST(CoarseGrid, AGridTooSmallOrAStepOfOneGivesNothing) {
  auto flat = [](int, int) { return GridValues{}; };
  EXPECT_TRUE(coarseGrid(1, 16, 2, flat).indices.empty());
  EXPECT_TRUE(coarseGrid(16, 1, 2, flat).indices.empty());
  EXPECT_TRUE(coarseGrid(16, 16, 1, flat).indices.empty());
  EXPECT_TRUE(coarseGrid(16, 16, 0, flat).indices.empty());
}

}  // namespace
}  // namespace ih
