// The module scan's cases, stated once: each row is a run of module records
// and everything the scan makes of it. The unit test checks the captured
// state and the file positions of every row, the end-to-end test the lines
// and the run that follows, so a rule cannot be tested one way in one place
// and another way in the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/builders/snapshot_bytes.h"

namespace memlens::testing {

// Rows name only the fields they need; the others stay empty.
struct module_scan_case {
    std::string name{};
    // Module records from the first byte on, as they stand behind a header.
    // At least 13 bytes, so that a header without the version block in front
    // of them is accepted (its check reads 13 bytes behind the machine name).
    bytes records{};
    // What each field holds after the scan, from element 0 on: the prefix
    // that the captures write. The elements behind it keep whatever the field
    // held before the scan.
    bytes ram{};
    bytes vic_registers{};
    bytes cia2_registers{};
    bytes color_ram{};
    // The file position after each read of a record, counted from the first
    // record's first byte; the scan reads exactly this many records.
    std::vector<std::uint64_t> positions{};
    // One line per record read, each with its line end.
    std::string module_lines{};
};

// Every row, in a fixed order.
std::vector<module_scan_case> module_scan_cases();

// `machine` after a scan of the row's records: each field's prefix written
// over what it held.
void apply_captures(const module_scan_case& row, c64_machine& machine);

}  // namespace memlens::testing
