// What a complete run prints from "reading done." on and which files it
// writes, for a machine state that a test states: the reference model's
// analysis and files, named as the run names them.
#pragma once

#include <string>
#include <vector>

#include "tests/builders/snapshot_bytes.h"

namespace memlens::testing {

struct written_file {
    // The output base name followed by the file's suffix.
    std::string name;
    bytes content;
};

struct expected_run_end {
    // "reading done.", an empty line, the processing report and the lines of
    // the two writers.
    std::string text;
    // The image file chosen by the mode bits, then the sprite set.
    std::vector<written_file> files;
};

expected_run_end expected_end_of_run(const c64_machine& machine, const std::string& output_base_name);

}  // namespace memlens::testing
