/*
 * Folds the target size and a collected FrameScene into one 64-bit value with the FNV-1a scheme.
 * The order of feeding counts, so the same lights or batches in another order give another value.
 * Cameras, sun and environment are read through the scene's pointers, so those components must
 * still be alive.
 */
#include "platform/render/frame_hash.hpp"

#include <cstring>

namespace ih {

namespace {

class Hasher {
 public:
  // Hashes the object's raw bytes, so it suits plain values only: a vector passed here would
  // contribute its pointers instead of its elements, which is why instances go through bytes.
  template <class T>
  void add(const T& v) {
    bytes(&v, sizeof v);
  }
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 1469598103934665603ull;
};

}  // namespace

uint64_t frameSceneHash(const FrameScene& f, int width, int height) {
  Hasher h;
  h.add(width);
  h.add(height);
  const float aspect = height > 0 ? static_cast<float>(width) / height : 1.0f;
  for (const Camera* c : f.cameras) {
    h.add(c->view());
    h.add(c->projection(aspect));
    h.add(c->clearFlags);
    h.add(c->backgroundColor);
    h.add(c->viewportOrigin);
    h.add(c->viewportSize);
  }
  if (const SunLight* s = f.sun) {
    h.add(s->transform().rotation());
    h.add(s->color);
    h.add(s->intensity);
    h.add(s->shadows);
    h.add(s->shadowDistance);
    h.add(s->shadowStrength);
  }
  if (const Environment* e = f.environment) {
    h.add(e->skyTop);
    h.add(e->skyHorizon);
    h.add(e->ground);
    h.add(e->ambient);
    h.add(e->fill);
    h.add(e->horizon);
    h.add(e->hillColor);
    h.add(e->treelineColor);
    h.add(e->fog);
    h.add(e->fogColor);
    h.add(e->fogStart);
    h.add(e->fogEnd);
  }
  for (const LightItem& l : f.lights) {
    h.add(l.position);
    h.add(l.color);
    h.add(l.range);
    h.add(l.glowSize);
  }
  for (const DrawBatch& b : f.batches) {
    h.add(b.mesh.shape);
    h.add(b.mesh.size);
    h.add(b.mesh.segments);
    // The id stands in for the mesh's contents, since setCustomMesh takes a new one on every
    // non-null set.
    h.add(b.mesh.custom);
    h.add(b.texture);
    h.add(b.textureOffset);
    h.add(b.tiling);
    h.add(b.unlit);
    h.add(b.castShadows);
    h.add(b.translucent);
    h.bytes(b.instances.data(), b.instances.size() * sizeof(MeshInstance));
  }
  return h.value();
}

}  // namespace ih
