// The module records behind the snapshot header, and the capture of the
// three that hold what the picture needs.
#pragma once

#include <cstdint>

namespace memlens {

class input_file;
struct machine_state;

// Module record header: name 16, version major 1 and minor 1, size 4
// (little-endian, the whole record including these bytes).
constexpr std::uint64_t module_header_size = 16 + 1 + 1 + 4;

// Reads the module record at the current position of `snapshot` and prints
// its line. "C64MEM", "VIC-II" and "CIA2" records have their pieces copied
// into `machine`, each as far as the file holds it. Leaves the position at
// the next record: start + size, or start + 22 for a record whose size is 0
// or whose header the file cuts short.
void read_module(input_file& snapshot, machine_state& machine);

}  // namespace memlens
