// The parts of an editor's picture, patterned so that a byte taken from the
// wrong part or place shows: every bitmap byte, screen cell, colour and
// row background differs from its neighbours and from the other parts'.
#pragma once

#include "picture/picture_file.h"

namespace memlens::testing {

// `seed` varies the pattern; the border is 2, the background 11.
picture_parts patterned_picture_parts(unsigned seed = 1);

}  // namespace memlens::testing
