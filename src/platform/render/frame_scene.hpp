// What one rendered frame consists of, gathered from the scene without GL:
// the cameras in drawing order, the sun, the environment, point lights and
// the meshes grouped into batches that share every GPU state, so a batch is
// one instanced draw. Tests read this to see what would be drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/components.hpp"

namespace ih {

class Runtime;

struct MeshData;

struct MeshKey {
  MeshShape shape = MeshShape::Box;
  Vec3 size;
  int segments = 16;
  uint64_t custom = 0;  // a code-made mesh's identity (MeshRenderer::customMeshId), 0 for a shape
  std::shared_ptr<const MeshData> customData;
  bool operator==(const MeshKey&) const = default;
};

struct MeshInstance {
  Mat4 model;
  Color color;
  Color emission;
};

// Everything here but the instances is GPU state shared by the batch.
struct DrawBatch {
  MeshKey mesh;
  TexturePattern texture = TexturePattern::None;
  Vec2 textureOffset, tiling;
  bool unlit = false;
  bool castShadows = true;
  // Colour alpha below 1: drawn blended after the opaque world, casting no shadow.
  bool translucent = false;
  std::vector<MeshInstance> instances;
};

struct LightItem {
  Vec3 position;
  Color color;  // already times intensity
  float range = 0;
  float glowSize = 0;
};

struct FrameScene {
  std::vector<Camera*> cameras;  // enabled, active, by depth (stable)
  SunLight* sun = nullptr;
  Environment* environment = nullptr;
  std::vector<LightItem> lights;
  std::vector<DrawBatch> batches;  // grouped by texture, then mesh
  int meshCount = 0;
};

FrameScene collectFrameScene(const Runtime& rt);

// Matrices in the GL convention the shaders use (camera looks down -Z).
Mat4 perspectiveMatrix(float fovYDegrees, float aspect, float nearZ, float farZ);
Mat4 orthoMatrix(float left, float right, float bottom, float top, float nearZ, float farZ);
// World to eye space for an eye at `position` with `rotation` (looking along its +Z).
Mat4 viewMatrix(Vec3 position, Quat rotation);
Vec3 transformHomogeneous(const Mat4& m, Vec3 p);  // with the divide by w
Mat4 inverse(const Mat4& m);

}  // namespace ih
