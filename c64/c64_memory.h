// The sizes of the C64's memories as its chips have them.
#pragma once

#include <cstddef>

namespace memlens {

constexpr std::size_t c64_ram_size = 64 * 1024;
// $d000-$d03f: the registers the VIC-II decodes, as VICE stores them; only
// $d000-$d02e are in use.
constexpr std::size_t vic_register_count = 0x40;
// $d800-$dbff, four bits a byte on the chip; the first 1000 colour the
// screen's cells.
constexpr std::size_t color_ram_size = 1024;

// The text screen: 40 cells a row, 25 rows. The screen matrix, the colour
// of each cell and a bitmap's colour cells are one byte a cell.
constexpr std::size_t screen_columns = 40;
constexpr std::size_t screen_rows = 25;
constexpr std::size_t screen_cell_count = screen_columns * screen_rows;

}  // namespace memlens
