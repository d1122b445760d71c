// The classic snapshot that memlens reads, made from any C64 snapshot: the
// header of format 1.1 and machine "C64", and the C64MEM, VIC-II and CIA2
// records in the layout that x64 writes them, and the ROMs when the input
// holds them.
#pragma once

#include <cstdint>
#include <vector>

#include "vice/vice_snapshot.h"

namespace memlens {

// The value written for CIA2 port A: PRA with its low two bits replaced by
// the levels of the pins, so that a reader who takes the bank from PRA alone
// gets the bank that the pins select. It equals PRA whenever DDRA's low two
// bits are outputs.
constexpr std::uint8_t classic_port_a(std::uint8_t port_a, std::uint8_t direction) {
    constexpr std::uint8_t bank_bits = 0x03;
    return static_cast<std::uint8_t>((port_a & static_cast<std::uint8_t>(~bank_bits)) |
                                     (port_a_pins(port_a, direction) & bank_bits));
}

// The bytes of the classic snapshot of `snapshot`:
//   the header: magic, format 1.1, machine "C64", and the version block with
//     the input's VICE version when the input has one (none otherwise);
//   C64MEM 0.0, 65565 bytes: memory setup, the RAM, then 3 bytes of CPU port
//     state that no reader takes, written as 0;
//   C64ROM 0.0, 20502 bytes, when the input held the ROMs: KERNAL, BASIC and
//     the character ROM as the input's record has them (the same bytes as
//     the input's own record when that has VICE's size);
//   VIC-II 1.1, 1251 bytes: colour RAM at payload 43, registers at payload
//     1119, every other byte 0;
//   CIA2 2.2, 67 bytes: classic_port_a() at payload 0, DDRA at payload 2,
//     every other byte 0.
// The fields stand at the offsets of the reader's own x64 rows, so reading
// the result gives back what was written. No other record is written.
std::vector<std::uint8_t> classic_snapshot_bytes(const c64_snapshot& snapshot);

}  // namespace memlens
