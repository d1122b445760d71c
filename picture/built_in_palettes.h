// The palettes the picture programs know by name, besides the default
// "Pepto" one of picture/palette.h: the "Colodore" measurement, and the
// colours that VICE's screenshots use, which follow the chip model.
#pragma once

#include "c64/vic_model.h"
#include "picture/palette.h"

namespace memlens {

// The "Colodore" palette: a later measurement of a PAL VIC-II, the colours
// several C64 editors offer beside Pepto's.
extern const c64_colors colodore_palette;

// The colours that VICE 3.8 to today's trunk puts into a screenshot with
// its default settings, for a chip of `model`. They differ with the chip,
// so each family has its own table: 6569 (with 6569R1 and the PAL-N 6572),
// 8565, 6567 (with 6567R56A) and 8562.
const c64_colors& vice_palette_of(vic_model model);

}  // namespace memlens
