// The console text of the snapshot's opening and reading that the tests'
// own snapshots give, line by line, for the tests to compare against byte
// for byte. The banner, the report and the writers' lines come from the
// oracles' reference model (tests/reference).
#pragma once

#include <string>

namespace memlens::testing {

// "Opening snapshot "<name>" for reading... done." (the opening text cut at
// 255 characters) and its line end.
std::string opening_line(const std::string& input_name);

// The accepted header's line.
std::string header_line(bool has_version_block);

// The module lines and the end of reading for a snapshot built by
// snapshot_bytes::machine: MAINCPU, C64MEM, CIA2, VIC-II, KEYBOARD, then
// "reading done." and an empty line.
std::string machine_reading_lines();

}  // namespace memlens::testing
