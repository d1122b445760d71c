// The state of VICE's cycle-exact SID engine (reSID), which the engine's
// own record holds beside the "SID" record: "SIDEXTENDED" (the default
// engine's name in VICE 3.x) or "SIDRESID", 1.4, whose payload of 133
// bytes is the 32 registers, the bus value and its time to live, and per
// voice the phase accumulator, the noise register, the rate and
// exponential counters, the envelope counter and state, the hold at zero,
// the two periods and the pipelines. Kept apart from the state the machine
// cannot run without: a snapshot without it still replays.
#pragma once

#include <optional>

#include "machine/sid_voice_3.h"

namespace memlens {

class regular_file;

// The engine's state of the first SID, when `file` (whose header
// read_snapshot_header accepts) holds a record of that layout; the last
// record of the name counts. None for any other engine or layout (VICE
// trunk saves the record empty).
std::optional<sid_chip_state> read_sid_state(const regular_file& file);

}  // namespace memlens
