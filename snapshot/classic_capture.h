// What memlens captures of a snapshot without running memlens: the classic
// snapshot that memlens-convert writes of it, read by the module scan's own
// table. A program that writes memlens's files in its own process starts
// here.
#pragma once

#include <cstdint>
#include <memory>

#include "snapshot/machine_state.h"
#include "vice/vice_snapshot.h"

namespace memlens {

// machine_state as memlens leaves it for the classic snapshot of
// `snapshot`: the same bytes that memlens-convert, then memlens give.
std::unique_ptr<machine_state> machine_state_of(const c64_snapshot& snapshot);

}  // namespace memlens
