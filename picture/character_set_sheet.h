// The picture of a character set as the text modes show it: the 256
// characters, codes 0 to 255 row by row, 16 to a row, each an 8 x 8 cell drawn
// as the VIC-II draws a cell showing that code, in a one-pixel dark grey
// frame around and between the cells.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/indexed_image.h"
#include "picture/display_mode.h"

namespace memlens {

constexpr std::size_t character_set_sheet_columns = 16;
constexpr std::size_t character_set_sheet_cell = 8;
// 16 cells and 17 lines each way.
constexpr std::size_t character_set_sheet_size =
    character_set_sheet_columns * character_set_sheet_cell + character_set_sheet_columns + 1;
static_assert(character_set_sheet_size == 145);

struct character_set_sheet_colors {
    // The colour-RAM value that each code's cell is drawn with; only the low
    // four bits count, as on the chip.
    std::array<std::uint8_t, 256> cell_color{};
    // $d021-$d024.
    std::array<std::uint8_t, 4> background{};
};

// The sheet of `character_set` (256 characters of 8 bytes) in `mode`, a mode that
// fetches a character set. Standard text: set bits in the cell's colour on $d021.
// Multicolour text: cells whose colour has bit 3 set as bit pairs (00
// $d021, 01 $d022, 10 $d023, 11 the colour's low three bits, each pair two
// pixels wide), the others as hires in the low three bits. Extended colour
// text: the character of the code's low six bits, on the background register
// of its top two bits. The invalid multicolour text mode, which shows
// black, is drawn as multicolour text would be, with all 256 characters.
indexed_image render_character_set_sheet(display_mode mode, std::span<const std::uint8_t, 2048> character_set,
                                         const character_set_sheet_colors& colors);

}  // namespace memlens
