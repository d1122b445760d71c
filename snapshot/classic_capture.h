// What memlens captures of a snapshot without running memlens: the classic
// snapshot that memlens-convert writes of it, read by the module scan's own
// table. A program that writes memlens's files in its own process starts
// here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "snapshot/machine_state.h"
#include "vice/vice_snapshot.h"

namespace memlens {

// machine_state as the module scan leaves it for `classic_file`, a classic
// snapshot as classic_snapshot_bytes writes it: a header, then records up
// to the end of the file, each captured by the capture table.
std::unique_ptr<machine_state> captured_machine(std::span<const std::uint8_t> classic_file);

// machine_state as memlens leaves it for the classic snapshot of
// `snapshot`: the same bytes that memlens-convert, then memlens give.
std::unique_ptr<machine_state> machine_state_of(const c64_snapshot& snapshot);

}  // namespace memlens
