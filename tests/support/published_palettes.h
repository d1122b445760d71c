// The published colours of the palettes the picture programs offer, written
// out as the tests' own record of them, and the reading of such a list.
#pragma once

#include <string>

#include "picture/palette.h"

namespace memlens::testing {

// Sixteen "rrggbb" words, colours 0 to 15.
extern const std::string pepto;
extern const std::string colodore;
// VICE's screenshots with default settings, by chip model.
extern const std::string vice_6569;
extern const std::string vice_8565;
extern const std::string vice_6567;
extern const std::string vice_8562;

// The colours of sixteen such words; fails the test on another count.
c64_colors colours_of(const std::string& words);

}  // namespace memlens::testing
