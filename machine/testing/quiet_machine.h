// Small C64 states for the machine's tests, built in code: a PAL C64 whose
// chips are quiet until a test wakes them, and the bytes of a few
// instructions put into its RAM.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "machine/replay_state.h"

namespace memlens::testing {

// A 6569 at raster `line`, `cycle`; the KERNAL and BASIC banked out
// ($01 = $35, I/O in); VIC bank 0 with the screen at $0400 and the
// characters at $1000; the display switched off ($d011 = $0b, so no bad
// lines), border light blue, background blue; both CIAs' timers stopped and
// no interrupt enabled anywhere; the CPU at $0800 with I clear and SP $ff.
// On the heap: it holds 64 KiB of RAM.
std::unique_ptr<replay_state> quiet_machine(unsigned line = 0, unsigned cycle = 0);

// Puts `bytes` into the RAM from `address` on.
void put_bytes(replay_state& state, std::uint16_t address, std::initializer_list<std::uint8_t> bytes);

// Puts `target` low byte first at `address` (a vector such as $fffe).
void put_vector(replay_state& state, std::uint16_t address, std::uint16_t target);

// quiet_machine(20, 3) whose CPU loops at $0800 while a raster interrupt at
// line `line` comes through the RAM's $fffe to `handler` at $c000.
std::unique_ptr<replay_state> raster_interrupt_machine(unsigned line, std::initializer_list<std::uint8_t> handler);

// The border toggles between light blue and red at lines 100 and 200: the
// raster interrupt's handler flips the compare line between the two and the
// border colour.
std::unique_ptr<replay_state> border_split_machine();

// The border colour goes up by one at line 100 of every frame: from light
// blue at the snapshot's line 20, frame k (1 the first whole one) shows
// (14 + k) & 15 above line 100 and (15 + k) & 15 below.
std::unique_ptr<replay_state> counting_border_machine();

// The frame row on which raster line `line` of a PAL frame is drawn.
constexpr std::size_t pal_frame_row(unsigned line) {
    return line - 16;
}

}  // namespace memlens::testing
