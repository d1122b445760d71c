#include "picture/frame_change.h"

#include <algorithm>
#include <cassert>

namespace memlens {

pixel_window changed_area(const indexed_image& before, const indexed_image& after) {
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
        return {.left = 0, .top = 0, .width = 1, .height = 1};
    }
    return {.left = left, .top = top, .width = right - left + 1, .height = bottom - top + 1};
}

indexed_image cut_area(const indexed_image& image, const pixel_window& area) {
    indexed_image part;
    part.width = area.width;
    part.height = area.height;
    part.pixels = window_pixels(image.pixels, image.width, area);
    return part;
}

frame_changes::step frame_changes::add(const indexed_image& frame) {
    if (shown_.width == 0) {
        shown_ = frame;
        area_ = {.left = 0, .top = 0, .width = frame.width, .height = frame.height};
        return step::first;
    }
    assert(frame.width == shown_.width && frame.height == shown_.height);
    if (frame == shown_) {
        return step::repeat;
    }
    area_ = changed_area(shown_, frame);
    shown_.pixels = frame.pixels;
    return step::change;
}

}  // namespace memlens
