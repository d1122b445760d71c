// Frames as the machine showed them: the snapshot's CPU, CIAs and VIC-II
// run on from the snapshot's instant to the start of the next frame and
// through whole frames after it, each line drawn with the registers of its
// time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "c64/c64_memory.h"
#include "c64/character_rom.h"
#include "c64/vic_model.h"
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
    // The hardware sprites that showed it, bit n for sprite n.
    std::uint8_t sprites = 0;
};

// A write to a VIC-II register, with the raster position it landed at.
struct register_write {
    unsigned line = 0;
    unsigned cycle = 0;
    std::uint8_t reg = 0;
    std::uint8_t value = 0;
};

// The VIC-II's bank as CIA2's port A pins select it, from a raster
// position on: the cycle that first fetched from it.
struct bank_switch {
    unsigned line = 0;
    unsigned cycle = 0;
    std::uint16_t bank = 0;
};

struct frame_replay {
    // The frame, visible_frame_of the chip's standard in size; engaged when
    // the replay ran to its end.
    std::optional<indexed_image> frame;
    // Otherwise why the one-instant picture stands in, as a sentence.
    std::string fallback_reason;
    // The machine fell back after it read a ROM that is not known (or its
    // frame showed one): the ROM's file would change the outcome.
    bool lacks_rom = false;
    std::vector<sprite_in_frame> sprites_in_frame;
    // Every VIC-II register write of the frame, in order; with
    // start_registers, the registers at every raster position of it.
    std::vector<register_write> writes;
    // The registers as they stood when the frame began: the snapshot's,
    // with every write before the frame's first cycle.
    std::array<std::uint8_t, vic_register_count> start_registers{};
    // The bank the frame began with, and every change of it in the frame.
    std::uint16_t start_bank = 0;
    std::vector<bank_switch> bank_switches;
    vic_model model = vic_model::mos6569r3;
    // The cycles the machine ran: at most two frames of the chip's standard
    // (three with the frame after) and the rest of the instruction in
    // progress.
    std::uint64_t cycles = 0;
    // The frame after this one, when it was asked for and the machine drew
    // it (its own next is null): interlace pictures show two frames in
    // turn.
    std::shared_ptr<const frame_replay> next;
};

// Runs `state` from the snapshot's position to the next start of a frame
// (line 0), then through that whole frame, with `roms` (each one that is
// empty is not known). Deterministic, and bounded: no more than two frames
// of cycles and the few of the instruction in progress. Falls back (no
// frame, a fallback_reason) when the cartridge lines select a cartridge,
// the CPU is or becomes jammed, a read needs a ROM that is not known, or the
// frame fetches from the character ROM that is not known. With
// `runs_next_frame` the machine runs on through the frame after as well
// (at most one frame more), which `next` holds when it was drawn; the frame
// itself is the same either way.
frame_replay replay_frame(const replay_state& state, const replay_roms& roms, bool runs_next_frame = false);

// One whole frame of a run, lent to a frame_sink while the machine stands
// at its end: the references last until take() returns.
struct replayed_frame {
    // 1 for the first whole frame after the snapshot's instant.
    unsigned number = 0;
    // The chip that drew it.
    vic_model model = vic_model::mos6569r3;
    const indexed_image& image;
    const std::vector<sprite_in_frame>& sprites;
    const std::vector<register_write>& writes;
    // The RAM as the frame's end leaves it.
    const std::array<std::uint8_t, c64_ram_size>& ram;
    // The VIC-II's registers as the snapshot held them and every write up
    // to the frame's end left them, and the CPU address of the bank that
    // CIA2 selects then: where the chip fetches the next frame's character set and
    // screen from.
    const std::array<std::uint8_t, vic_register_count>& registers;
    std::uint16_t bank_address = 0;
    // The registers and the bank as the frame began, and the bank's changes
    // in it: with `writes`, the setup of every raster position of the frame.
    const std::array<std::uint8_t, vic_register_count>& start_registers;
    std::uint16_t start_bank = 0;
    const std::vector<bank_switch>& bank_switches;
};

// Takes the frames of a run one by one, as they are drawn.
class frame_sink {
public:
    virtual ~frame_sink() = default;
    virtual void take(const replayed_frame& frame) = 0;
};

struct frames_replay {
    // How many frames the sink was given.
    unsigned frames = 0;
    // Empty when all of them were drawn; otherwise why the run ended before
    // the frame after the last one given, as a sentence (the same sentences
    // as replay_frame's fallback_reason).
    std::string end_reason;
    // The run ended for a ROM that is not known (its file would let it go
    // on).
    bool lacks_rom = false;
    // What the run met that the frames cannot show, whole sentences, each
    // said once: a read of the SID's voice 3 that the snapshot does not let
    // the replay answer as the chip would, a wait on the serial bus for a
    // drive that is not there.
    std::vector<std::string> notes;
    vic_model model = vic_model::mos6569r3;
    // The cycles the machine ran: at most `count` + 1 frames of the chip's
    // standard and the rest of the instruction in progress.
    std::uint64_t cycles = 0;
};

// Runs `state` as replay_frame does, on through `count` (at least 1) whole
// frames, handing each to `sink` as its last cycle ends: frame k is the
// k-th frame that replay_frame's rule gives, frame 1 replay_frame's own.
// Deterministic (no clock of the host is read; no key is pressed, no
// joystick moved, no drive answers), and bounded: no more than `count` + 1
// frames of cycles and the few of the instruction in progress. What makes
// replay_frame fall back ends the run where it happens, with the frames
// given so far: a frame that needed a ROM that is not known, or during
// which the CPU jammed, is not given.
frames_replay replay_frames(const replay_state& state, const replay_roms& roms, unsigned count, frame_sink& sink);

// The note of a run that ended early: "the animation ends after K of N
// frames: " and its end_reason.
std::string early_end_text(const frames_replay& run, unsigned count);

}  // namespace memlens
