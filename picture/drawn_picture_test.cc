// The frame VICE drew as a picture: whole, or its display window cut out at
// the place of the chip's standard; and the comparison with the picture of
// the instant, which looks inside the window only.
#include "picture/drawn_picture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace memlens {
namespace {

// The colour of the pixel at (x, y) of a frame, which tells its place: the
// sixteenths make a window cut 16 rows or columns off show too.
std::uint8_t place_number(std::size_t x, std::size_t y) {
    return static_cast<std::uint8_t>((x + 7 * y + x / 16 + y / 16) % 16);
}

// A frame whose pixels tell their places, so a window cut from the wrong
// place shows.
drawn_frame numbered_frame(std::size_t width, std::size_t height) {
    drawn_frame frame{.width = width, .height = height, .pixels = {}, .raster_line = 0};
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            frame.pixels.push_back(place_number(x, y));
        }
    }
    return frame;
}

indexed_image as_image(const drawn_frame& frame) {
    indexed_image image(frame.width, frame.height);
    image.pixels = frame.pixels;
    return image;
}

struct place_case {
    const char* name;
    video_standard standard;
    std::size_t width;
    std::size_t height;
    std::size_t left;
    std::size_t top;
};

const place_case places[] = {
    {"PAL", video_standard::pal, 384, 272, 32, 35},
    {"NTSC", video_standard::ntsc, 384, 247, 32, 23},
};

TEST(DrawnPicture, TheWholeFrameOrItsWindowAtTheStandardsPlace) {
    for (const place_case& each : places) {
        SCOPED_TRACE(each.name);
        const visible_frame frame = visible_frame_of(each.standard);
        const drawn_frame drawn = numbered_frame(each.width, each.height);
        EXPECT_EQ(drawn_frame_picture(drawn, {.frame = frame, .shows_border = true}), as_image(drawn));
        const indexed_image window = drawn_frame_picture(drawn, {.frame = frame, .shows_border = false});
        ASSERT_EQ(window.width, 320u);
        ASSERT_EQ(window.height, 200u);
        for (std::size_t y = 0; y < 200; ++y) {
            for (std::size_t x = 0; x < 320; ++x) {
                ASSERT_EQ(window.at(x, y), place_number(x + each.left, y + each.top)) << x << ", " << y;
            }
        }
    }
}

TEST(DrawnPicture, OnlyAPixelInsideTheWindowMakesTheFramesDiffer) {
    for (const place_case& each : places) {
        SCOPED_TRACE(each.name);
        const visible_frame frame = visible_frame_of(each.standard);
        const drawn_frame drawn = numbered_frame(each.width, each.height);
        indexed_image instant = as_image(drawn);
        EXPECT_FALSE(window_differs(drawn, instant, frame));
        // The border around the window, all of it, may differ.
        for (std::size_t y = 0; y < each.height; ++y) {
            for (std::size_t x = 0; x < each.width; ++x) {
                if (x < each.left || x >= each.left + 320 || y < each.top || y >= each.top + 200) {
                    instant.at(x, y) = static_cast<std::uint8_t>(15 - instant.at(x, y));
                }
            }
        }
        EXPECT_FALSE(window_differs(drawn, instant, frame));
        // Each corner of the window counts.
        const std::size_t corners[][2] = {{each.left, each.top},
                                          {each.left + 319, each.top},
                                          {each.left, each.top + 199},
                                          {each.left + 319, each.top + 199}};
        for (const auto& corner : corners) {
            indexed_image changed = instant;
            changed.at(corner[0], corner[1]) = static_cast<std::uint8_t>(changed.at(corner[0], corner[1]) ^ 1);
            EXPECT_TRUE(window_differs(drawn, changed, frame)) << corner[0] << ", " << corner[1];
        }
    }
}

}  // namespace
}  // namespace memlens
