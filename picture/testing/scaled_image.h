// Enlarges a picture the plain way, pixel by pixel, so that the tests can
// hold what the PNG encoder widens row by row against it.
#pragma once

#include <cstddef>

#include "image/indexed_image.h"

namespace memlens {

// Every pixel of `image` as a square of factor x factor pixels.
indexed_image scaled(const indexed_image& image, std::size_t factor);

}  // namespace memlens
