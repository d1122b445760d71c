#include "picture/indexed_image.h"

#include <algorithm>

namespace memlens {

indexed_image scaled(const indexed_image& image, std::size_t factor) {
    indexed_image large(image.width * factor, image.height * factor);
    // Each row is widened once and copied for its repeats.
    auto out = large.pixels.begin();
    for (std::size_t y = 0; y < image.height; ++y) {
        const auto row_start = out;
        for (std::size_t x = 0; x < image.width; ++x) {
            out = std::fill_n(out, factor, image.at(x, y));
        }
        for (std::size_t repeat = 1; repeat < factor; ++repeat) {
            out = std::copy(row_start, row_start + static_cast<std::ptrdiff_t>(large.width), out);
        }
    }
    return large;
}

}  // namespace memlens
