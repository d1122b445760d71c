// Allocations that fail on purpose, for the tests of what a program does
// when memory runs out. Linking this replaces the program's global
// allocation functions, so it goes only into a test executable of its own;
// until a test asks for a failure, every allocation is malloc's.
#pragma once

#include <cstddef>

namespace memlens::testing {

// Every allocation of more than `size` bytes fails (std::bad_alloc) from
// now on; 0 lets all through again.
void fail_allocations_above(std::size_t size);

// The allocation `count` from now on fails, once, whichever thread makes
// it; 0 fails none.
void fail_allocation_number(long count);

// Counts the allocations made from now on; returns the count of those
// made since the last call.
long allocations_counted();

}  // namespace memlens::testing
