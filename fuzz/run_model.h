// What the fuzz harness expects of one whole run of memlens: the exit
// status, the console text and the files, from the command line, what the
// file system holds under the names on it, and the harness's own reading of
// the snapshot bytes, analysed and written out by the oracles' reference
// model.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/video_analysis.h"

namespace memlens::fuzzing {

// The four output names of a run, as the reference model lists them.
using reference::output_suffixes;

// What stands under the input name.
enum class input_kind {
    file,           // a regular file holding the snapshot bytes
    missing,        // nothing: opening gives error 2
    directory,      // a directory: it opens, and its first read gives error 5
    name_too_long,  // a part of the name is too long: opening gives error 3
};

struct run_setup {
    // The command-line arguments behind the program's own name.
    std::vector<std::string> arguments;
    // The target of /proc/self/exe; empty when it cannot be read.
    std::string program_path;
    input_kind input = input_kind::file;
    std::span<const std::uint8_t> snapshot;
    // For each of output_suffixes, the error number with which creating the
    // output file of that name fails, or 0 when it can be created.
    std::array<int, output_suffixes.size()> open_errors{};
};

struct expected_run {
    int exit_status = 0;
    // The whole console text, or, when an error report follows, the text
    // in front of it.
    std::string console;
    // The error number of the report that follows `console`; 0 for none.
    int error_number = 0;
    // The files the run writes to their end, in the order it writes them.
    std::vector<reference::expected_file> written;
    // The video state, when the run gets as far as the analysis.
    std::optional<reference::video_analysis> video;
    // The number of module lines, when the run gets as far as the walk.
    std::size_t records_walked = 0;
    // Where the processing report begins in `console`, when the run gets
    // as far as the analysis.
    std::size_t report_offset = 0;
};

expected_run predict_run(const run_setup& setup);

}  // namespace memlens::fuzzing
