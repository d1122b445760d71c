// The module records behind the snapshot header, and the capture of the
// three that hold what the picture needs.
#pragma once

#include <cstdint>

namespace memlens {

class input_file;
struct machine_state;

// Whether the scan goes on behind a record.
enum class scan_step {
    next_record,  // the position is at the next record (or at the file's end)
    last_record,  // a record of size 0: the scan ends as at the file's end
};

// Reads the module record at the current position of `snapshot` and prints
// its line. "C64MEM", "VIC-II" and "CIA2" records have their pieces copied
// into `machine`, each as far as the file holds it. Leaves the position at
// the next record, start + size (start + 22 for a header that the file cuts
// short), and returns next_record; a record whose size is 0 returns
// last_record.
scan_step read_module(input_file& snapshot, machine_state& machine);

}  // namespace memlens
