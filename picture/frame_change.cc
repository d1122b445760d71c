#include "picture/frame_change.h"

#include <algorithm>
#include <cassert>

namespace memlens {

image_area changed_area(const indexed_image& before, const indexed_image& after) {
    assert(before.width == after.width && before.height == after.height);
    std::size_t left = after.width;
    std::size_t right = 0;
    std::size_t top = after.height;
    std::size_t bottom = 0;
    for (std::size_t y = 0; y < after.height; ++y) {
        const std::uint8_t* old_row = &before.pixels[y * after.width];
        const std::uint8_t* new_row = &after.pixels[y * after.width];
        if (std::equal(old_row, old_row + after.width, new_row)) {
            continue;
        }
        top = std::min(top, y);
        bottom = y;
        for (std::size_t x = 0; x < after.width; ++x) {
            if (old_row[x] != new_row[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (top == after.height) {
        return {.x = 0, .y = 0, .width = 1, .height = 1};
    }
    return {.x = left, .y = top, .width = right - left + 1, .height = bottom - top + 1};
}

indexed_image cut_area(const indexed_image& image, const image_area& area) {
    assert(area.x + area.width <= image.width && area.y + area.height <= image.height);
    indexed_image part(area.width, area.height);
    for (std::size_t row = 0; row < area.height; ++row) {
        const std::uint8_t* from = &image.pixels[(area.y + row) * image.width + area.x];
        std::copy(from, from + area.width, &part.pixels[row * area.width]);
    }
    return part;
}

}  // namespace memlens
