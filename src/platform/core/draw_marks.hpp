// Texture ids with a meaning of their own in the UI's draw lists, shared by
// the UI that draws them and the overlay drawer that reads them.
#pragma once

namespace ih {

// Soft shadows: their draw commands carry this in place of the font atlas
// (whose white texel their triangles use), and no triangle of one lies over
// another, so a drawer may keep such a command's picture and draw that
// while the command stays the same from frame to frame.
inline const char kShadowMark = 0;
inline void* shadowTexture() { return const_cast<char*>(&kShadowMark); }

}  // namespace ih
