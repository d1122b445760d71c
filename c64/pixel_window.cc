#include "c64/pixel_window.h"

#include <algorithm>
#include <cassert>

namespace memlens {

std::vector<std::uint8_t> window_pixels(std::span<const std::uint8_t> pixels, std::size_t width,
                                        const pixel_window& window) {
    assert(window.left + window.width <= width);
    assert(width == 0 || (window.top + window.height) * width <= pixels.size());
    std::vector<std::uint8_t> cut;
    cut.reserve(window.width * window.height);
    for (std::size_t y = window.top; y < window.top + window.height; ++y) {
        const std::span<const std::uint8_t> row = pixels.subspan(y * width + window.left, window.width);
        cut.insert(cut.end(), row.begin(), row.end());
    }
    return cut;
}

}  // namespace memlens
