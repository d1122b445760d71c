// A picture as palette indices: a width, a height and one C64 colour number
// (0-15) a pixel, row by row from the top left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace memlens {

struct indexed_image {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> pixels;

    indexed_image() = default;
    // Every pixel `color`.
    indexed_image(std::size_t image_width, std::size_t image_height, std::uint8_t color = 0)
        : width(image_width), height(image_height), pixels(image_width * image_height, color) {}

    std::uint8_t& at(std::size_t x, std::size_t y) { return pixels[y * width + x]; }
    std::uint8_t at(std::size_t x, std::size_t y) const { return pixels[y * width + x]; }

    friend bool operator==(const indexed_image&, const indexed_image&) = default;
};

}  // namespace memlens
