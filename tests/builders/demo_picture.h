// The demo machine: a multicolour bitmap of rainbow rings and eight sprites
// showing the digits 1 to 8, as a C64 would hold them in memory.
#pragma once

#include "tests/builders/snapshot_bytes.h"

namespace memlens {

// VIC bank $4000, screen $4400, bitmap $6000, multicolour bitmap mode,
// sprites at $4800-$49ff.
c64_machine demo_machine();

}  // namespace memlens
