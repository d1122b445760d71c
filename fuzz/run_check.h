// The fuzz harness's checks: what a run of memlens left against what the
// harness expects of it, and a second run on the same bytes against the
// first. The first difference is a finding: it is described on standard
// error and the process traps, which libFuzzer takes as a crash.
#pragma once

#include "fuzz/run_model.h"
#include "fuzz/workspace.h"

namespace memlens::fuzzing {

// Checks the exit status, the console text (the module lines, the values
// the processing report prints, every line and the error report's form)
// and every output file, byte for byte, with its permission bits.
void check_run(const laid_run& laid, const expected_run& expected, const observed_run& observed, unsigned created_mode);

// Checks that `second` left the same exit status, console text and files
// as `first`.
void check_repeat(const laid_run& laid, const observed_run& first, const observed_run& second);

}  // namespace memlens::fuzzing
