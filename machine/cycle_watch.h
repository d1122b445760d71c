// An observer of the running machine: told of every write the CPU makes to
// the VIC-II's registers and of every cycle once all chips have moved on
// through it. What a frame showed is collected here, outside the chips.
#pragma once

#include <cstdint>

#include "machine/vic_ii.h"

namespace memlens {

class cycle_watch {
public:
    virtual ~cycle_watch() = default;
    // The CPU wrote `value` to register `reg` (0-63) of `vic`, in the cycle
    // the chip stands at, before the chip took it.
    virtual void vic_written(const vic_ii& vic, std::uint8_t reg, std::uint8_t value) {
        (void)vic;
        (void)reg;
        (void)value;
    }
    // `memory` is what the chip fetches from.
    virtual void cycle_ended(const vic_ii& vic, const vic_bus& memory) = 0;
};

}  // namespace memlens
