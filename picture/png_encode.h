// The PNG form of an indexed image: colour type 3 (palette), bit depth 4,
// a PLTE chunk of the sixteen C64 colours of common/palette.h, so that a
// pixel's stored index is its C64 colour number.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/indexed_image.h"

namespace memlens {

// The whole PNG file of `image`, whose pixels are 0-15 and which is at
// least 1 x 1. Throws std::bad_alloc when libpng cannot get the memory it
// needs.
std::vector<std::uint8_t> encode_png(const indexed_image& image);

}  // namespace memlens
