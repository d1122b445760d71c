// Reads back the PNG files that memlens-png writes, with libpng, as the
// tests check them: the header fields, the palette, and every pixel as its
// palette index.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "image/indexed_image.h"
#include "picture/palette.h"

namespace memlens::testing {

struct decoded_png {
    // From the IHDR chunk.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int color_type = 0;
    // The PLTE chunk's entries.
    std::vector<rgb_color> palette;
    // Every pixel decoded by libpng to RGB, then named by its index in the
    // palette (the first entry of its colour).
    indexed_image image;
};

// Decodes `file`; fails the test (and returns what it got so far) when
// libpng or the chunk walk refuse it, or a pixel has a colour that the
// palette does not hold.
decoded_png decode_png(std::span<const std::uint8_t> file);

// Whether `file` is an indexed PNG of depth 4 whose palette is `colors`,
// in colour-number order.
::testing::AssertionResult is_indexed_png_of(const decoded_png& png, const c64_colors& colors);

// is_indexed_png_of(png, c64_palette): the default palette.
::testing::AssertionResult is_c64_indexed_png(const decoded_png& png);

// The picture in `file` after checking it as is_indexed_png_of(png,
// colors) does; without `colors`, of the default palette.
indexed_image c64_picture(std::span<const std::uint8_t> file);
indexed_image c64_picture(std::span<const std::uint8_t> file, const c64_colors& colors);

// The compression level that the zlib stream of `file` announces (FLEVEL,
// the top two bits of its second byte: 0 fastest, 1 fast, 2 default, 3
// best), read from the first IDAT chunk; -1, failing the test, without one.
int announced_zlib_level(std::span<const std::uint8_t> file);

// A PNG of any colour type as its RGB pixels, row by row (an alpha channel
// is dropped): a screenshot that another program wrote in its own palette.
struct rgb_picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<rgb_color> pixels;
};

// Decodes `file`; fails the test (and returns an empty picture) when libpng
// refuses it.
rgb_picture decode_rgb_png(std::span<const std::uint8_t> file);

// Whether `frame` is `picture` in another palette: of the same size, and
// every colour number stands for one RGB value throughout, every RGB value
// for one number. A failure counts the pixels that break it and the box
// around them.
::testing::AssertionResult equals_up_to_palette(const indexed_image& frame, const rgb_picture& picture);

// How two pictures of one size differ: the count of differing pixels and
// the box around them.
struct pixel_difference {
    std::size_t pixels = 0;
    std::size_t left = 0;
    std::size_t top = 0;
    std::size_t right = 0;
    std::size_t bottom = 0;
};

// "no pixel differs", or "N pixels differ, within x L-R, y T-B".
std::ostream& operator<<(std::ostream& out, const pixel_difference& d);

// The pixels of a width x height picture where is_different(x, y).
template <typename differs>
pixel_difference difference_where(std::size_t width, std::size_t height, differs is_different) {
    pixel_difference d{.left = width, .top = height};
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            if (is_different(x, y)) {
                d.pixels += 1;
                d.left = std::min(d.left, x);
                d.top = std::min(d.top, y);
                d.right = std::max(d.right, x);
                d.bottom = std::max(d.bottom, y);
            }
        }
    }
    return d;
}

// The pixels that break equals_up_to_palette's rule (each colour number
// taken as the RGB value of its first pixel, each RGB value as the number
// of its first pixel); of a picture of another size, every pixel of the
// frame.
pixel_difference difference_up_to_palette(const indexed_image& frame, const rgb_picture& picture);

// The pixels of `image` from (x, y) rightwards as hex digits, one a pixel:
// "16166161".
std::string pixel_text(const indexed_image& image, std::size_t x, std::size_t y, std::size_t count);

}  // namespace memlens::testing
