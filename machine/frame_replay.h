// One frame as the machine showed it: the snapshot's CPU, CIAs and VIC-II
// run on from the snapshot's instant to the start of the next frame and
// through one whole frame, each line drawn with the registers of its time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/character_rom.h"
#include "common/vic_model.h"
#include "image/indexed_image.h"
#include "machine/memory_map.h"
#include "machine/replay_state.h"

namespace memlens {

struct replay_roms {
    std::optional<kernal_rom> kernal;
    std::optional<basic_rom> basic;
    std::optional<character_rom> character;
};

// A sprite image that the frame showed, with how it was shown.
struct sprite_in_frame {
    // The CPU address of its 64-byte block.
    std::uint16_t address = 0;
    std::array<std::uint8_t, 63> data{};
    std::uint8_t color = 0;
    bool is_multicolor = false;
    // $d025 and $d026 as they stood.
    std::uint8_t multicolor_0 = 0;
    std::uint8_t multicolor_1 = 0;
    bool is_wide = false;
    bool is_tall = false;
    // The raster lines of its first and last shown row.
    unsigned first_line = 0;
    unsigned last_line = 0;
};

// A write to a VIC-II register, with the raster position it landed at.
struct register_write {
    unsigned line = 0;
    unsigned cycle = 0;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
};

struct frame_replay {
    // The frame, visible_frame_of the chip's standard in size; engaged when
    // the replay ran to its end.
    std::optional<indexed_image> frame;
    // Otherwise why the one-instant picture stands in, as a sentence.
    std::string fallback_reason;
    std::vector<sprite_in_frame> sprites_in_frame;
    std::vector<register_write> writes;
    vic_model model = vic_model::mos6569r3;
    // The cycles the machine ran: at most two frames of the chip's standard
    // and the rest of the instruction in progress.
    std::uint64_t cycles = 0;
};

// Runs `state` from the snapshot's position to the next start of a frame
// (line 0), then through that whole frame, with `roms` (each one that is
// empty is not known). Deterministic, and bounded: no more than two frames
// of cycles and the few of the instruction in progress. Falls back (no
// frame, a fallback_reason) when the cartridge lines select a cartridge,
// the CPU is or becomes jammed, a read needs a ROM that is not known, or the
// frame fetches from the character ROM that is not known.
frame_replay replay_frame(const replay_state& state, const replay_roms& roms);

}  // namespace memlens
