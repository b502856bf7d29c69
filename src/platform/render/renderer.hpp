// Renderer: the System that draws the scene's cameras into the window.
//
// Contract:
// - Add it to the Runtime; render() draws every enabled camera on an active
//   object in depth order, each into its viewport of the screen
//   (Runtime::screen() width and height, kept current by the window driver).
// - It touches GL only after initGl() succeeded on the current context, and
//   never while the Runtime is headless, so tests may add it freely.
// - GPU objects (meshes per shape and size, textures per pattern, shaders,
//   the shadow map) are made on first use and live as long as the Renderer.
// - Per frame (into a multisampled picture when samples are set, and/or a
//   smaller one at the render scale, or one at the screen's size when the
//   window has no depth buffer of its own, put onto the screen at the end): one shadow pass from the sun, then per camera the mesh
//   batches as instanced draws sorted by texture then mesh, the far horizon,
//   a sky, the see-through batches blended over it all, and lamp glows.
#pragma once

#include <memory>
#include <string_view>

#include "platform/core/runtime.hpp"
#include "platform/render/frame_scene.hpp"

namespace ih {

struct RenderStats {
  int cameras = 0;
  int meshes = 0;
  int drawCalls = 0;
  int batches = 0;
  int culled = 0;  // mesh instances outside every camera's view, not drawn
  int coarser = 0;  // mesh instances in view drawn from one of their coarser levels
};

class Renderer : public System {
 public:
  explicit Renderer(Runtime& rt);
  ~Renderer() override;

  // Gets ready to draw on the current GL context. Each shader program is
  // made the first time a pass draws with it, as the shadow map waits for
  // the first scene with something that casts a shadow; a program the
  // driver refuses leaves its pass out, after one error line.
  bool initGl();
  bool glReady() const;
  // Anti-aliasing: the 3D picture is drawn with this many samples per pixel
  // (0 or 1: none; below 0: automaticSamples) and resolved onto the screen.
  // More than the GPU offers is its most; a GPU that has none draws straight
  // to the screen.
  void setSamples(int samples);
  // 4 on a graphics card; none on a renderer that draws with the CPU, where
  // each sample costs nearly as much as a pixel. `glRenderer` is GL_RENDERER.
  static int automaticSamples(std::string_view glRenderer);
  int samplesWanted() const { return samplesWanted_; }
  // Samples per pixel the last frame was drawn with (0: none).
  int samples() const { return samplesUsed_; }
  // The 3D view is drawn at this share of the screen's width and height and
  // stretched smoothly onto it; the overlay is drawn after, at full size.
  // 1: the screen's size; 0 or below: automaticRenderScale; kept within
  // 0.25..1.
  void setRenderScale(float scale);
  // 1 on a graphics card; less on a renderer that draws with the CPU, whose
  // frame costs about the same for every pixel drawn.
  static float automaticRenderScale(std::string_view glRenderer);
  float renderScale() const { return renderScale_; }
  // Side of the shadow map at this render scale: 1024 at full size, halved
  // with the view (256 at least).
  static int shadowMapSize(float renderScale);
  // Coarser drawings of a mesh are used where their error spans at most
  // this many of the drawn picture's pixels (0.5 by default); 0 or below
  // draws every mesh in full (the reference the tests compare with).
  void setDetailPixels(float pixels) { detailPixels_ = pixels; }
  float detailPixels() const { return detailPixels_; }
  // The size the last frame's 3D view was drawn at.
  int drawnWidth() const { return drawnWidth_; }
  int drawnHeight() const { return drawnHeight_; }
  void render() override;
  const RenderStats& lastStats() const { return stats_; }
  // A fingerprint of the last frame's 3D picture (frame_hash.hpp).
  uint64_t lastFrameHash() const { return frameHash_; }

 private:
  struct Gpu;
  struct Frame;
  // The passes of render(), in the order they run.
  void clearScreen(const Frame& fr);
  void shadowPass(Frame& fr);
  void cameraPass(const Frame& fr, const Camera& cam);
  void meshPass(const Frame& fr, const Camera& cam, const Mat4& viewProj, bool translucent);
  void horizonPass(const Frame& fr, const Camera& cam, const Mat4& viewProj);
  void skyPass(const Frame& fr, const Mat4& viewProj);
  void glowPass(const Frame& fr, const Camera& cam, const Mat4& viewProj);

  Runtime& rt_;
  std::unique_ptr<Gpu> gpu_;
  int samplesWanted_ = 0, samplesUsed_ = 0;
  float renderScale_ = 1;
  float detailPixels_ = 0.5f;
  int drawnWidth_ = 0, drawnHeight_ = 0;
  RenderStats stats_;
  uint64_t frameHash_ = 0;
};

}  // namespace ih
