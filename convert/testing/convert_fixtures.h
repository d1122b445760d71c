// What the end-to-end tests of memlens-convert feed it and expect back: a
// C64 of distinct bytes, and the classic snapshot of it, put together here
// from the x64 layout as the tests state it, without the program's code.
#pragma once

#include <cstdint>
#include <optional>

#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"

namespace memlens::testing {

// RAM, registers and colour RAM of distinct bytes; the colour RAM has its
// high four bits set, as no chip stores them.
c64_pieces distinct_pieces();

// The classic snapshot of `pieces`: format 1.1, machine C64, the version
// block when `version` is given, then C64MEM 0.0, the input's own C64ROM
// record when `with_roms` (as c64rom_record builds it), VIC-II 1.1 and CIA2
// 2.2 in x64's layout with zeros wherever no piece stands.
// `keeps_low_nibble` masks the colour RAM as the x64sc layouts are read;
// `port_a` is the byte written for CIA2 port A.
bytes expected_classic(const c64_pieces& pieces, const std::optional<vice_version_fields>& version,
                       bool keeps_low_nibble, std::uint8_t port_a, bool with_roms);

// The machine that memlens captures from the classic snapshot of `pieces`:
// the RAM, registers $d000-$d02f, the first 1000 colour RAM bytes and the
// CIA2 bytes with port A as written.
c64_machine captured_machine(const c64_pieces& pieces, bool keeps_low_nibble, std::uint8_t port_a);

}  // namespace memlens::testing
