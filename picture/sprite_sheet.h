// Pictures of sprites as the VIC-II draws them, unexpanded, side by side in
// 24 x 21 cells with a one-pixel frame around and between them: the strip
// of the eight current sprites, and the sheet of a bank's 256 blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "c64/vic_geometry.h"
#include "image/indexed_image.h"

namespace memlens {

// A sheet's cell is one sprite's pixels (sprite_width x sprite_height, the
// 63 bytes of sprite_data_bytes: c64/vic_geometry.h).
constexpr std::size_t sprite_cell_width = sprite_width;
constexpr std::size_t sprite_cell_height = sprite_height;

// The sprite images a replayed frame showed go this many to a row, as a
// bank's 256 blocks do.
constexpr std::size_t sprites_in_frame_columns = 16;

// The colours all sprites share.
struct sprite_sheet_colors {
    std::uint8_t background = 0;    // $d021, behind every cell
    std::uint8_t multicolor_1 = 0;  // $d025, bit pair 01
    std::uint8_t multicolor_2 = 0;  // $d026, bit pair 11
};

// $d025 and $d026: bit pairs 01 and 11 of multicolour sprites.
struct sprite_multicolors {
    std::uint8_t multicolor_1 = 0;
    std::uint8_t multicolor_2 = 0;
};

struct sheet_sprite {
    // 21 rows of 3 bytes, bit 7 of the first byte the top-left dot.
    std::span<const std::uint8_t, sprite_data_bytes> data;
    // The sprite's own colour ($d027 + n): set dots, or bit pair 10.
    std::uint8_t color = 0;
    bool is_multicolor = false;
    // Framed in white instead of dark grey.
    bool is_framed = false;
    // Shown as off (a sprite that is not enabled): every other pixel of the
    // cell, in a checkerboard, is the background, so that its dots look
    // faded and a solid block reads as a pattern, not as a sprite.
    bool is_ghosted = false;
    // The sprite's own $d025 and $d026, where the sprites of one sheet were
    // shown at different times with different ones; the sheet's otherwise.
    std::optional<sprite_multicolors> own_multicolors;
};

// The width and height of a sheet of `count` sprites, `columns` to a row.
std::size_t sprite_sheet_width(std::size_t columns);
std::size_t sprite_sheet_height(std::size_t count, std::size_t columns);

// The sprites row by row, `columns` to a row (the last row filled with
// frame colour where sprites run out), colours counted with their low four
// bits. Multicolour sprites show their bit pairs as dots two pixels wide.
indexed_image render_sprite_sheet(std::span<const sheet_sprite> sprites, std::size_t columns,
                                  const sprite_sheet_colors& colors);

}  // namespace memlens
