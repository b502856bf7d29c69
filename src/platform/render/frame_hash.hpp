// A fingerprint of a frame's 3D picture: equal values mean the same image, so
// a window whose overlay stands still too need not draw it again.
#pragma once

#include <cstdint>

#include "platform/render/frame_scene.hpp"

namespace ih {

uint64_t frameSceneHash(const FrameScene& f, int width, int height);

}  // namespace ih
