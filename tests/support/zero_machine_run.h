// What a complete run makes of a snapshot that holds none of the captured
// records: an all-zero machine.
#pragma once

#include <string>

#include "tests/support/run_memlens.h"

namespace memlens::testing {

// Checks a complete run with output base name "out" in `dir` on a snapshot
// without C64MEM, VIC-II or CIA2 records. The machine stays all zero: bank
// $c000 with everything at its start, a text screen with its character set in RAM, so a
// PETSCII file with the font and a sprite set, all of zeros.
// `before_reading_done` is the console text up to "reading done.".
void expect_zero_machine_run(const run_result& result, const std::string& dir, const std::string& before_reading_done);

}  // namespace memlens::testing
