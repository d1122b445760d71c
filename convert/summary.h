// The line memlens-convert prints on success: what it read.
#pragma once

#include <string>

#include "common/vice_snapshot.h"

namespace memlens {

// "IN: VICE 3.6.1 r0, format 2.0, machine C64SC, VIC-II 1.3 in the x64sc
// layout" ("no version block" in place of the version when the header has
// none), without a line end.
std::string read_summary(const std::string& input_name, const c64_snapshot& snapshot);

}  // namespace memlens
