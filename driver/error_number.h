// The error numbers that end the program, and how a system error maps to one.
#pragma once

#include <span>

namespace memlens {

constexpr int error_not_found = 2;
constexpr int error_name_too_long = 3;
constexpr int error_too_many_open_files = 4;
constexpr int error_access_denied = 5;
constexpr int error_invalid_handle = 6;
// An exact read found the file ending first.
constexpr int error_read_past_end = 100;
// Any input/output failure: a refused read or write, a full device, a block
// stored in part, or a console that cannot be written.
constexpr int error_input_output = 101;
constexpr int error_out_of_memory = 217;
constexpr int error_invalid_argument = 218;

struct errno_translation {
    int errno_value;
    int error_number;
};

// The errno values that share an error number with others; every value not
// listed is reported as itself.
std::span<const errno_translation> errno_translations();

// Translates a Linux errno value into the program's error number.
int error_number_from_errno(int errno_value);

}  // namespace memlens
