// The records of a snapshot that a running machine starts from, one reader
// for each: the CPU, C64MEM, the CIAs, the VIC-II and C64ROM. Each reads
// its record at the row of the layout table (vice/vice_layouts.h) that the
// machine, the record's version and its payload's size select, interprets
// the row's fields, and returns why it could not (one sentence naming the
// record), or an empty text when `into` was filled. A payload is read as
// far as replay_bytes_wanted(role) at most.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/replay_state.h"
#include "vice/state_payload.h"
#include "vice/vice_layouts.h"

namespace memlens {

// MAINCPU or MAINC64CPU of the payload's machine ("C64" or "C64SC").
std::string read_cpu_record(const state_payload& payload, cpu_record_state& into);

// C64MEM: the CPU port, the cartridge lines and the RAM.
std::string read_memory_record(const state_payload& payload, replay_state& into);

// CIA1 or CIA2.
std::string read_cia_record(const state_payload& payload, cia_state& into);

// VIC-II or VIC-IISC at the layout its row of the layout table names for
// the payload's machine; x64's frame timing is told by `clock`, the CPU's.
// A raster position past the frame of x64sc's model, or one at which
// `clock` fits none of x64's timings, is a problem.
std::string read_vic_record(const state_payload& payload, std::uint64_t clock, vic_record_state& into);

// C64ROM: the KERNAL, BASIC and the character ROM.
std::string read_rom_record(const state_payload& payload, replay_state& into);

// GLUE (C64GLUE): the glue logic's type; a type VICE does not write is a
// problem.
std::string read_glue_record(const state_payload& payload, replay_state& into);

}  // namespace memlens
