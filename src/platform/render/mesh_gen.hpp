// Meshes generated from shape parameters, on the CPU, with no GL involved.
//
// Vertices carry position, normal and a texture coordinate in metres along
// the surface, so a material's tiling (metres per repeat) keeps a texture the
// same size on a 2 m box and a 200 m road. Triangles wind so that the
// counter-clockwise cross product of each points out of the shape.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

// A rougher drawing of a mesh's surface over the same vertices, for when it
// is far enough away that nobody can tell.
struct MeshLevel {
  std::vector<uint32_t> indices;
  float error = 0;  // the most any point of the surface moves from the full mesh, in the mesh's metres
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  Vec3 boundsMin, boundsMax;
  std::vector<MeshLevel> coarser;  // each rougher than the one before (none: always drawn in full)
};

// A grid of `cellsX` x `cellsZ` cells whose vertices are laid out row by row
// (cellsX + 1 a row, row j at j * (cellsX + 1)), drawn with cells `step`
// times as wide, split the same way as the full grid's cells
// ((i + 1, j)-(i, j + 1)). Its outline keeps every vertex, so it meets any
// neighbour drawn at any step without a crack. `carried(i, j)` is what a
// vertex carries that the coarser drawing may blur (its height, its colour),
// each already in metres of error; the level's error is the most any of them
// strays from the full grid at any vertex. Empty indices when the grid is too
// small to be made rougher.
using GridValues = std::array<float, 4>;
MeshLevel coarseGrid(int cellsX, int cellsZ, int step, const std::function<GridValues(int, int)>& carried);

// `segments` is clamped to [3, 64] for round shapes.
MeshData generateMesh(MeshShape shape, Vec3 size, int segments);

}  // namespace ih
