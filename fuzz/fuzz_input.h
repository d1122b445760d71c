// How the fuzz target reads one input: three control bytes that shape the
// command line and the files around the run, then the snapshot file itself.
// The seed corpus writes its inputs through the same layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace memlens::fuzzing {

// Input layout:
//
//   offset  bytes  content
//        0      1  shape: argument form (bits 0-2), file-system flags (bits 3-7)
//        1      1  length code of the input name
//        2      1  length code of the output base name
//        3   rest  the snapshot file
//
// An input shorter than the control bytes reads as if its missing control
// bytes were 0, with an empty snapshot file.
constexpr std::size_t control_size = 1 + 1 + 1;

// What stands on the command line behind the program's own name.
enum class argument_form {
    two,    // the input name and the output base name: a run
    none,   // only the program's own name
    one,    // the input name alone
    three,  // both names and one word more
    four,   // both names and two words more
};

struct run_shape {
    argument_form arguments = argument_form::two;
    // No file stands under the input name.
    bool is_input_missing = false;
    // The last part of the input name is longer than a file name may be.
    bool is_input_leaf_too_long = false;
    // The last part of the output base name is so long that some or all of
    // the output file names formed from it are longer than a file name may be.
    bool is_output_leaf_long = false;
    // Before the first run, every output file that can be created stands
    // there already, longer than any file memlens writes.
    bool has_stale_outputs = false;
    // The output base name lies in a directory that does not exist.
    bool is_output_directory_missing = false;
    std::uint8_t input_length_code = 0;
    std::uint8_t output_length_code = 0;
};

struct fuzz_input {
    run_shape shape;
    std::span<const std::uint8_t> snapshot;
};

// Splits an input into its shape and its snapshot bytes.
fuzz_input split_input(std::span<const std::uint8_t> data);

// The control bytes that split_input reads back as `shape`.
std::array<std::uint8_t, control_size> control_bytes(const run_shape& shape);

// The number of characters that a name has behind the run's private
// directory and its slash, from its length code: short names for codes 0
// to 62 (6 to 68 characters), none at all for 63 (the name is the directory
// itself), then one step a code across the lengths at which the console
// texts reach their 255-character limit (150 to 309 characters), and 24
// steps a code up to 1054 characters.
std::size_t relative_name_length(std::uint8_t length_code);

// The length code whose name has `length` characters; for a length that no
// code gives exactly, the code of the next longer one (or the longest).
std::uint8_t length_code_for(std::size_t length);

}  // namespace memlens::fuzzing
