// Where one frame of an animation differs from the one before: the
// rectangle that the animated PNG and GIF lay over the picture.
#pragma once

#include <cstddef>

#include "image/indexed_image.h"

namespace memlens {

struct image_area {
    std::size_t x = 0;
    std::size_t y = 0;
    std::size_t width = 0;
    std::size_t height = 0;
};

// The smallest rectangle holding every pixel in which `after` differs from
// `before` (of the same size); 1 x 1 at the top left when none does.
image_area changed_area(const indexed_image& before, const indexed_image& after);

// The pixels of `image` in `area`, which lies within it.
indexed_image cut_area(const indexed_image& image, const image_area& area);

}  // namespace memlens
