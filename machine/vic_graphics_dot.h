// One pixel of the VIC-II's graphics sequencer: the byte a graphics fetch
// read, with the video matrix data and the display mode it was fetched
// with, turned into a colour and whether it is foreground (in front of the
// sprites that sit behind the background).
//
// The picture of one instant decodes the same modes a cell at a time
// (picture/screen_render.cc, draw_graphics). The two are kept apart on
// purpose as each other's check: the chip's frame of a snapshot that runs
// no raster effect must be that picture pixel for pixel
// (vic_ii_real_samples_test.cc).
#pragma once

#include <array>
#include <cstdint>

#include "picture/display_mode.h"

namespace memlens {

struct graphics_fetch {
    std::uint8_t bits = 0;
    // The screen code and the colour RAM nybble of the cell; 0 and 0 in the
    // idle state, which has no matrix data.
    std::uint8_t code = 0;
    std::uint8_t color = 0;
    display_mode mode = display_mode::standard_text;
};

struct graphics_dot {
    std::uint8_t color = 0;
    bool is_foreground = false;
    // The background register ($d021 + n) that gave the colour, or -1 for
    // a colour of the matrix, the colour RAM or the invalid modes' black.
    int background = -1;
};

// Pixel `position` (0-7, 0 the leftmost) of `fetch`, with `backgrounds`
// the colours of $d021-$d024 (low four bits). The invalid modes draw black
// but keep their foreground.
graphics_dot graphics_dot_of(const graphics_fetch& fetch, unsigned position,
                             const std::array<std::uint8_t, 4>& backgrounds);

}  // namespace memlens
