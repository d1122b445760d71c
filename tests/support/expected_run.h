// What a complete run prints from "reading done." on and which files it
// writes, for a machine state that a test states. The video chip's rules are
// applied here again, in the test's own words, without the program's code.
#pragma once

#include <string>
#include <vector>

#include "tests/support/expected_text.h"
#include "tools/snapshot_bytes.h"

namespace memlens::testing {

// The processing report's values for `machine`: the bank from bits 0-1 of
// CIA2 port A, the bitmap, font and screen from $d018, the sprite addresses
// from the pointers at the screen's end.
report_values report_of(const c64_machine& machine);

struct expected_file {
    // The output base name followed by the file's suffix.
    std::string name;
    bytes content;
};

struct expected_run_end {
    // "reading done.", an empty line, the processing report and the lines of
    // the two writers.
    std::string text;
    // The image file chosen by the mode bits, then the sprite set.
    std::vector<expected_file> files;
};

expected_run_end expected_end_of_run(const c64_machine& machine, const std::string& output_base_name);

}  // namespace memlens::testing
