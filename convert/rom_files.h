// memlens-convert --write-roms: a snapshot's ROMs (its C64ROM record) as the
// three files a VICE data folder holds, so that memlens-png, memlens-rip and
// VICE itself find them for the snapshots that hold none.
#pragma once

#include <string>

#include "vice/vice_snapshot.h"

namespace memlens {

// Writes the KERNAL, BASIC and character ROM of `snapshot` (read from
// `input`) into the existing folder `folder` as kernal-901227-03.bin,
// basic-901226-01.bin and chargen-901225-01.bin, each through a temporary
// file renamed into place; returns the line that says so. A file already
// there with the same bytes stays as it is. Refuses, before writing any of
// them, a snapshot without a C64ROM record (naming `input`) and a file
// already there with other bytes or of another kind (naming it: the user's
// ROM is never replaced).
std::string write_rom_files(const c64_snapshot& snapshot, const std::string& input, const std::string& folder);

}  // namespace memlens
