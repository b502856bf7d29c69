/*
 * Gives code-made meshes fresh identities and turns camera settings into matrices, clamping them
 * first.
 */
#include "platform/render/components.hpp"

#include <algorithm>
#include <atomic>

#include "platform/render/frame_scene.hpp"

namespace ih {

void MeshRenderer::setCustomMesh(std::shared_ptr<const MeshData> mesh) {
  static std::atomic<uint64_t> next{1};
  custom_ = std::move(mesh);
  // Ids start at 1, leaving 0 for no custom mesh; setting the same mesh again still takes a new
  // id.
  customId_ = custom_ ? next++ : 0;
}

Mat4 Camera::projection(float aspect) const {
  float n = std::max(0.01f, nearClip);
  return perspectiveMatrix(std::clamp(fieldOfView, 1.0f, 179.0f), std::max(aspect, 1e-3f), n,
                           std::max(farClip, n + 0.01f));
}

Mat4 Camera::view() const { return viewMatrix(transform().position(), transform().rotation()); }

}  // namespace ih
