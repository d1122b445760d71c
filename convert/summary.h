// The line memlens-convert prints on success: what it read.
#pragma once

#include <string>

#include "vice/vice_snapshot.h"

namespace memlens {

// "IN: VICE 3.6.1 r0, format 2.0, machine C64SC, VIC-II 1.3 in the x64sc
// layout, chip 6569 (PAL)" ("no version block" in place of the version when
// the header has none), without a line end. The chip part is "chip 6567
// (NTSC, drawn as PAL from the classic file)" for a chip of another
// standard, "no chip model (PAL)" for x64, which stores none, and "chip
// model byte 9 unknown (PAL)" for a byte no VICE writes.
std::string read_summary(const std::string& input_name, const c64_snapshot& snapshot);

}  // namespace memlens
