// VICE's palette files (.vpl), read from their text: `#` starts a comment
// that runs to the line's end, blank lines are allowed, and every other
// line holds one colour as hexadecimal red, green and blue, 0 to ff, in C64
// colour order. Files of older VICE releases add a fourth number to each
// colour (a dither value), which is read as a number and not used.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/palette.h"

namespace memlens {

// The sixteen colours that `text` holds. Refuses `file` (the name the
// messages give) with "line N: reason" for the first line that is not a
// palette's: a byte that is not text (a control byte other than tab or a
// carriage return, such as NUL), a line of fewer than three or more than
// four numbers, a number that is not hexadecimal or above ff, a
// seventeenth colour; and, at the last line, a file that ends before the
// sixteenth colour.
c64_colors parse_palette_file(std::span<const std::uint8_t> text, const std::string& file);

}  // namespace memlens
