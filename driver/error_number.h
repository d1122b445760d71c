// The error numbers that end the program, and how a system error maps to one.
#pragma once

namespace memlens {

// Error numbers that the program gives for its own reasons, not the system's.
constexpr int error_read_past_end = 100;  // an exact read found the file ending first
constexpr int error_write_failed = 101;   // a write stored less, or the console failed

// Translates a Linux errno value into the program's error number.
int error_number_from_errno(int errno_value);

}  // namespace memlens
