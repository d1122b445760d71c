// The files around one fuzzed run: a private directory, the names that the
// run's shape asks for (under directories made for the long ones), the
// snapshot file, files left from an earlier program, and the console file
// that memlens writes its report to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/run_model.h"

namespace memlens::fuzzing {

using file_bytes = std::vector<std::uint8_t>;

// One run as laid out in the workspace.
struct laid_run {
    // What the harness's model reads.
    run_setup setup;
    std::string input_name;
    std::string output_base_name;
    // The four output names, in the order of output_suffixes.
    std::array<std::string, output_suffixes.size()> output_names;
    // What stands under each output name before the first run.
    std::array<std::optional<file_bytes>, output_suffixes.size()> before;
};

// What a run left.
struct observed_run {
    int exit_status = 0;
    std::string console;
    // The content of each output name, in the order of output_suffixes.
    std::array<std::optional<file_bytes>, output_suffixes.size()> files;
    // The permission bits of each output file that is there.
    std::array<unsigned, output_suffixes.size()> modes{};
};

class workspace {
public:
    // Makes the private directory and the console file; a failure ends the
    // process (the harness cannot work without them).
    workspace();
    ~workspace();

    workspace(const workspace&) = delete;
    workspace& operator=(const workspace&) = delete;

    // Lays out the names and files that `shape` asks for, the snapshot
    // bytes under the input name when it names a file.
    laid_run lay_out(const run_shape& shape, std::span<const std::uint8_t> snapshot);

    // Runs the whole program in this process on the run's command line,
    // with the console on the console file, and collects what it left.
    observed_run run(const laid_run& laid);

    // Removes the input file and every output file, so that the next run
    // starts without them.
    void clear(const laid_run& laid);

    // The permission bits that a newly created output file has.
    unsigned created_mode() const { return created_mode_; }

private:
    // A name of `length` characters behind the private directory (and
    // `inside`): directories of 100 characters as long as more than 200 are
    // left, then a last part of the rest, all of `letter`. `leaf_length`,
    // when given, replaces the last part's length.
    struct name_layout {
        std::string name;
        std::size_t leaf_length = 0;
    };
    name_layout name_of(char letter, std::size_t length, std::optional<std::size_t> leaf_length,
                        std::string_view inside);

    std::string directory_;
    std::string console_name_;
    int console_fd_ = -1;
    std::size_t name_max_ = 255;
    std::size_t directories_made_ = 0;
    std::string program_path_;
    unsigned created_mode_ = 0666;
};

}  // namespace memlens::fuzzing
