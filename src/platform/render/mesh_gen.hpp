// Meshes generated from shape parameters, on the CPU, with no GL involved.
//
// Vertices carry position, normal and a texture coordinate in metres along
// the surface, so a material's tiling (metres per repeat) keeps a texture the
// same size on a 2 m box and a 200 m road. Triangles wind so that the
// counter-clockwise cross product of each points out of the shape.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.hpp"
#include "platform/render/components.hpp"

namespace ih {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
  Color color{1, 1, 1, 1};  // times the material's colour; code-made meshes tint by vertex
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  Vec3 boundsMin, boundsMax;
};

// `segments` is clamped to [3, 64] for round shapes.
MeshData generateMesh(MeshShape shape, Vec3 size, int segments);

}  // namespace ih
