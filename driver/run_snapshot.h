// The run sequence: snapshot in, report and picture files out.
#pragma once

#include <string>

namespace memlens {

enum class run_outcome {
    complete,         // the snapshot was read and both output files written
    header_rejected,  // the header check refused the file; nothing was written
};

// Reads the snapshot named `input_name` and writes the image file and the
// sprite set file, both named `output_base_name` followed by a suffix. A
// failed operation does not return (error_stop).
run_outcome run_snapshot(const std::string& input_name, const std::string& output_base_name);

}  // namespace memlens
