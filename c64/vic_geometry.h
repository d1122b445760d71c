// The VIC-II's geometry, which the picture of an instant, the running chip,
// the rip's sprite files and memlens's own video analysis all draw by: the
// display window, the lines and columns the 24-row and 38-column modes give
// the border, the sprites' size, the origin of their coordinates, and where
// their pointers and images stand. (The frame VICE shows of each standard
// around the window is visible_frame_of, c64/vic_model.h.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "c64/pixel_window.h"
#include "c64/vic_model.h"

namespace memlens {

// The 40 x 25 cells of 8 x 8 pixels.
constexpr std::size_t window_columns = 40;
constexpr std::size_t window_rows = 25;
constexpr std::size_t cell_size = 8;
constexpr std::size_t window_width = window_columns * cell_size;
constexpr std::size_t window_height = window_rows * cell_size;

// The lines and pixels that the 24-row and 38-column modes add to the
// border, on each side of the window.
constexpr std::size_t rows_24_top = 4;
constexpr std::size_t rows_24_bottom = 4;
constexpr std::size_t columns_38_left = 7;
constexpr std::size_t columns_38_right = 9;

// The part of the display window that the border leaves open, in the
// window's own coordinates: all of it with 25 rows and 40 columns (RSEL and
// CSEL set), the lines and pixels above less for the smaller modes.
constexpr pixel_window open_window(bool has_25_rows, bool has_40_columns) {
    const std::size_t top = has_25_rows ? 0 : rows_24_top;
    const std::size_t left = has_40_columns ? 0 : columns_38_left;
    return {.left = left,
            .top = top,
            .width = window_width - left - (has_40_columns ? 0 : columns_38_right),
            .height = window_height - top - (has_25_rows ? 0 : rows_24_bottom)};
}

// Where the display window stands in `frame`.
constexpr pixel_window display_window_of(const visible_frame& frame) {
    return {.left = frame.window_left, .top = frame.window_top, .width = window_width, .height = window_height};
}

constexpr std::size_t sprite_count = 8;
constexpr std::size_t sprite_width = 24;
constexpr std::size_t sprite_height = 21;
constexpr std::size_t sprite_row_bytes = sprite_width / 8;
constexpr std::size_t sprite_data_bytes = sprite_height * sprite_row_bytes;
// A sprite's image fills a block of 64 bytes of the bank; pointer n is the
// block's number, in the last 8 bytes of the screen's 1 KiB.
constexpr std::uint16_t sprite_block_size = 64;
constexpr std::uint16_t sprite_pointers_offset = 0x3f8;
// The sprite position that puts a sprite's top-left pixel on the display
// window's top-left pixel.
constexpr unsigned sprite_window_x = 24;
constexpr unsigned sprite_window_y = 50;

static_assert(sprite_data_bytes == 63 && sprite_data_bytes < sprite_block_size);

}  // namespace memlens
