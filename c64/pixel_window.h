// The one cut of a picture to a part of it: the display window out of a
// frame, VICE's screenshot out of its draw buffer. A picture is one byte a
// pixel, row by row from the top left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace memlens {

struct pixel_window {
    std::size_t left = 0;
    std::size_t top = 0;
    std::size_t width = 0;
    std::size_t height = 0;
};

// The pixels of `window` in `pixels`, a picture `width` pixels wide, row by
// row. The window must lie inside the picture.
std::vector<std::uint8_t> window_pixels(std::span<const std::uint8_t> pixels, std::size_t width,
                                        const pixel_window& window);

}  // namespace memlens
