// The scene-side half of the renderer: what objects carry to be drawn.
//
// Contract:
// - These components hold plain state. They exist and keep it headless; the
//   Renderer system reads them each frame it draws and owns every GPU object.
// - Only objects active in the hierarchy, with the component enabled, count.
// - Sizes are in metres, angles in degrees, like the rest of the runtime.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/behaviour.hpp"
#include "platform/render/material.hpp"

namespace ih {

enum class MeshShape { Box, Cylinder, Sphere, Capsule, Plane, Wedge };

struct MeshData;

// A mesh generated from parameters, centred on its object.
//   Box, Wedge: size = width, height, depth (a wedge rises towards +Z)
//   Cylinder, Capsule: size.x = diameter, size.y = height (along Y)
//   Sphere: size.x = diameter
//   Plane: size.x by size.z, facing +Y
// Compound shapes are several objects, each with its MeshRenderer.
//
// Several renderers can share one material: those whose `materialFrom`
// names another renderer draw with that one's material, so scrolling its
// `mainTextureOffset` moves them all (a road made of many pieces, say).
class MeshRenderer : public Behaviour {
 public:
  IH_COMPONENT(MeshRenderer)
  MeshShape shape = MeshShape::Box;
  Vec3 size{1, 1, 1};
  int segments = 16;  // around round shapes
  bool castShadows = true;
  Material material;
  Ref<MeshRenderer> materialFrom;

  // A mesh made by code (terrain, roads) drawn instead of `shape`; it is
  // never written to or read from scene files. Each mesh set gets a new
  // identity, so the renderer uploads it once and lets it go when unused.
  void setCustomMesh(std::shared_ptr<const MeshData> mesh);
  const std::shared_ptr<const MeshData>& customMesh() const { return custom_; }
  uint64_t customMeshId() const { return customId_; }

  // The material drawn with: `materialFrom`'s own one when set, else ours.
  const Material& drawnMaterial() const {
    const MeshRenderer* from = materialFrom.get();
    return from && from != this ? from->material : material;
  }

  template <class D>
  static void describe(D& d);

 private:
  std::shared_ptr<const MeshData> custom_;
  uint64_t customId_ = 0;
};

enum class CameraClear { Sky, SolidColor, DepthOnly, Nothing };

// A view into the scene. Enabled cameras on active objects draw in order of
// `depth`, lowest first, each into its viewport (fractions of the screen).
class Camera : public Behaviour {
 public:
  IH_COMPONENT(Camera)
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  float depth = 0;
  CameraClear clearFlags = CameraClear::Sky;
  Color backgroundColor{0.45f, 0.62f, 0.85f, 1};
  Vec2 viewportOrigin{0, 0};
  Vec2 viewportSize{1, 1};

  // Camera-space projection for a target of `aspect` (width / height).
  Mat4 projection(float aspect) const;
  // World to camera space (the camera looks along its +Z).
  Mat4 view() const;

  template <class D>
  static void describe(D& d);
};

// The one sun: shines along its object's forward direction.
class SunLight : public Behaviour {
 public:
  IH_COMPONENT(SunLight)
  Color color{1, 0.96f, 0.88f, 1};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowDistance = 60;  // metres around the camera that get shadows
  float shadowStrength = 0.55f;

  template <class D>
  static void describe(D& d);
};

// Sky gradient, ambient light, fog and far horizon of the scene.
//
// Ambient light comes from the sky above and the ground below; `fill` adds
// the bright sky opposite the sun, so faces turned away from it still read.
// `horizon` draws a ring of distant hills with a treeline in front, always
// at the edge of the view whatever the level's size.
class Environment : public Behaviour {
 public:
  IH_COMPONENT(Environment)
  Color skyTop{0.30f, 0.55f, 0.92f, 1};
  Color skyHorizon{0.78f, 0.88f, 0.98f, 1};
  Color ground{0.42f, 0.40f, 0.36f, 1};
  float ambient = 0.55f;
  float fill = 0.3f;
  bool horizon = true;
  Color hillColor{0.42f, 0.52f, 0.50f, 1};
  Color treelineColor{0.16f, 0.30f, 0.16f, 1};
  bool fog = true;
  Color fogColor{0.78f, 0.88f, 0.98f, 1};
  float fogStart = 40;
  float fogEnd = 260;

  template <class D>
  static void describe(D& d);
};

// A coloured lamp (a light-bar lamp, say): lights what is near and glows.
// With `range` 0 it is a beacon that only glows: seen from afar, it costs
// the pixels round it nothing.
class PointLight : public Behaviour {
 public:
  IH_COMPONENT(PointLight)
  Color color{1, 0.2f, 0.15f, 1};
  float range = 6;
  float intensity = 1.5f;
  float glowSize = 0.35f;  // metres; 0 draws no glow

  template <class D>
  static void describe(D& d);
};

}  // namespace ih
