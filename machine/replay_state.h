// What a VICE snapshot holds of a C64 that runs, for a replay to start
// from: the CPU, its port and the RAM, both CIAs, the VIC-II's registers
// and counters, the colour RAM and the ROMs when saved, at the layouts of
// x64 and x64sc from VICE 2.3 to today's trunk. (memlens's own capture,
// machine_state, is a different and smaller thing.)
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "c64/c64_memory.h"
#include "c64/character_rom.h"
#include "c64/vic_model.h"
#include "machine/cia_6526.h"
#include "machine/cpu_6510.h"
#include "machine/glue_logic.h"
#include "machine/memory_map.h"
#include "machine/sid_voice_3.h"

namespace memlens {

class regular_file;

struct cpu_record_state {
    cpu_registers registers;
    std::uint64_t clock = 0;
    // Bits 0-7 the last opcode; bit 8 "delays the interrupt", 9 "disables
    // IRQ", 10 "enables IRQ".
    std::uint32_t last_opcode_info = 0;
    bool is_jammed = false;
    // The number of asserted IRQ and NMI lines at the snapshot's instant.
    std::uint32_t irq_lines = 0;
    std::uint32_t nmi_lines = 0;
};

// A sprite's counters in the sequencer.
struct sprite_counters {
    std::uint8_t mc = 0;
    std::uint8_t mc_base = 0;
    bool expansion_flip_flop = true;
};

// The VIC-II as its snapshot record holds it, for the running chip to
// start from (as cpu_record_state is the CPU's).
struct vic_record_state {
    // x64sc stores it; x64's follows from which frame timing puts the clock
    // at the stored raster position: (63, 312) is read as the 6569,
    // (65, 263) as the 6567 and (64, 262) as the 6567R56A. A position that
    // more than one timing fits (line 0 at clock 0, say) is taken for the
    // 6569, PAL being what most machines ran; one that no timing fits too,
    // with nothing else guessed from it.
    vic_model model = vic_model::mos6569r3;
    std::array<std::uint8_t, vic_register_count> registers{};
    // The low four bits of each value.
    std::array<std::uint8_t, color_ram_size> color_ram{};
    // The position of the snapshot's instant, cycles counted from 0 as VICE
    // counts them (one less than the chip documentation's numbers).
    unsigned raster_line = 0;
    unsigned raster_cycle = 0;
    // The 9-bit raster compare line.
    std::uint16_t raster_compare = 0;
    // $d019's latch (bits 0-3) and $d01a's mask (bits 0-3).
    std::uint8_t interrupt_latch = 0;
    std::uint8_t interrupt_mask = 0;
    // The sequencer: x64 stores no RC.
    std::uint16_t vc = 0;
    std::uint16_t vc_base = 0;
    std::optional<std::uint8_t> rc;
    bool is_idle = true;
    bool is_bad_line = false;
    bool allows_bad_lines = false;
    std::uint8_t sprite_dma = 0;
    std::array<sprite_counters, 8> sprites{};
    // What x64sc stores besides: the border unit's flip-flops (an opened
    // border stays open from frame to frame, whatever the rule would say at
    // the instant), the sprites' display switches and the video matrix line
    // with its index. x64 stores none of it.
    struct sequencer_latches {
        bool is_vertical_border = true;
        bool sets_vertical_border = true;
        bool is_main_border = true;
        std::uint8_t sprite_display = 0;
        unsigned vmli = 0;
        std::array<std::uint8_t, 40> matrix_codes{};
        std::array<std::uint8_t, 40> matrix_colors{};
        // The light pen's line held low, and whether it has latched in this
        // frame.
        bool is_light_pen_low = false;
        bool has_light_pen_latched = false;
    };
    std::optional<sequencer_latches> latches;
};

struct replay_state {
    // "C64" (x64) or "C64SC" (x64sc).
    std::string machine;
    cpu_record_state cpu;
    cpu_port_state port;
    // The cartridge lines as stored: true when a cartridge asserts them.
    bool is_exrom_asserted = false;
    bool is_game_asserted = false;
    std::array<std::uint8_t, c64_ram_size> ram{};
    cia_state cia1;
    cia_state cia2;
    vic_record_state vic;
    // From the C64ROM record, when the snapshot saved the ROMs.
    std::optional<kernal_rom> kernal;
    std::optional<basic_rom> basic;
    std::optional<character_rom> character;
    // The SID engine's state (sid_record.h), when the snapshot holds it.
    std::optional<sid_chip_state> sid;
    // The glue logic's type of the GLUE record (C64GLUE in today's trunk);
    // discrete, VICE's default, when the snapshot holds none.
    glue_logic glue = glue_logic::discrete;
};

struct replay_state_reading {
    // Engaged when every record the machine needs was read.
    std::unique_ptr<replay_state> state;
    // Otherwise why not, as a sentence: which record is missing, or has a
    // version or size whose layout is not known, or is too short for its
    // layout, or holds a value the machine cannot start from (a VIC-II
    // model no VICE has, a raster position past the chip's frame), for
    // example "record \"CIA1\" 2.2 (60 bytes) has no layout the replay
    // knows". The size is the payload's, behind the record's 22-byte
    // header, as the layouts count it.
    std::string problem;
};

// Reads `file`, whose header read_snapshot_header accepts. The last record
// of each name is the one read. Refuses only what read_snapshot_header and
// record_walk refuse (a file that is no snapshot); everything else that
// keeps the state from being read is a problem. C64ROM is the one record
// that may be missing.
replay_state_reading read_replay_state(const regular_file& file);

}  // namespace memlens
