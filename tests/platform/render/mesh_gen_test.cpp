// Generated meshes: the size asked for, unit normals, and faces that wind
// outwards (the renderer culls the others away).
#include "platform/render/mesh_gen.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ih
