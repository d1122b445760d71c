// The parts of a C64 editor's picture and the files they make: one writer
// and one reader for every row of the formats table (picture_formats), and
// the picture the parts show, as the VIC-II shows them in the kind's mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "c64/c64_file_format.h"
#include "c64/c64_memory.h"
#include "c64/picture_formats.h"
#include "image/indexed_image.h"

namespace memlens {

constexpr std::size_t fli_screen_count = 8;
constexpr std::size_t picture_rows = 200;

struct picture_parts {
    // The first bitmap, and the second of an interlace picture.
    std::array<std::array<std::uint8_t, bitmap_size>, 2> bitmaps{};
    // Screen 0 is a plain picture's; FLI and AFLI use screen r % 8 for pixel
    // row r.
    std::array<std::array<std::uint8_t, screen_cell_count>, fli_screen_count> screens{};
    std::array<std::uint8_t, screen_cell_count> color_ram{};
    // A text screen's character set.
    std::array<std::uint8_t, character_set_size> character_set{};
    std::uint8_t border = 0;
    std::uint8_t background = 0;
    // FLI's $d021 of every pixel row.
    std::array<std::uint8_t, picture_rows> row_backgrounds{};
};

// The file of `format` holding `parts`: every part in its place, the nth
// bitmap or screen of the format from the parts' nth, padding zero.
std::vector<std::uint8_t> picture_file_bytes(const c64_file_format& format, const picture_parts& parts);

// The parts a file of `format` (of its size) holds; the parts it lacks are
// zero.
picture_parts picture_parts_of(std::span<const std::uint8_t> file, const c64_file_format& format);

// The 320 x 200 picture of `parts` in `kind`'s mode (hires, multicolor,
// fli or afli; an interlace picture's first field). Colours count with
// their low four bits.
indexed_image render_picture(picture_kind kind, const picture_parts& parts);

// An interlace picture's field 0 or 1: bitmap `field` over the shared
// screen and colour RAM, field 1 one pixel to the right (x-scroll 1), its
// first pixel the background.
indexed_image render_interlace_field(const picture_parts& parts, std::size_t field);

}  // namespace memlens
