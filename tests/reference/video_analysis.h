// The oracles' video analysis of a captured machine: the registers memlens
// reports, the bank from port A, the blocks $d018 selects there, the mode
// bits, whether the character set is the character ROM's, and the sprite
// addresses from the pointers at the screen's end.
#pragma once

#include <cstdint>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/processing_report.h"

namespace memlens::reference {

struct video_analysis {
    // What the processing report shows.
    report_values report;
    // CIA2 port A ($dd00) as captured; its two low bits give the bank.
    std::uint8_t port_a = 0;
    // $d011 bit 5.
    bool is_bitmap_mode = false;
    // $d016 bit 4.
    bool is_multicolor = false;
    // The character set's 2 KiB lie where the chip sees the character ROM,
    // so memlens writes none of them.
    bool is_character_set_in_rom = false;
};

// Reads `machine` as memlens analyses what it captured: port A as it stands
// (memlens does not look at the direction register), the blocks and sprites
// by the rules of tests/reference/vic_rules.h.
video_analysis analyse_video(const c64_machine& machine);

}  // namespace memlens::reference
