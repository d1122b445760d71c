// Writing a text to a stream: the console of a program, its standard output
// or standard error.
#pragma once

#include <string_view>

namespace memlens {

// Writes all of `text` to `fd`, in as many writes as the stream takes it in
// (a pipe or a socket may take part of it), repeating a write that the
// system asks to be made again. False when the system refuses a write or
// takes nothing.
bool write_text(int fd, std::string_view text);

// Writes `line` and a line end. On a terminal its control bytes are shown
// escaped (escaped_control_bytes), so that a name from outside cannot split
// the line or drive the terminal; elsewhere it goes out byte for byte, for
// scripts. False as for write_text.
bool write_line(int fd, std::string_view line);

}  // namespace memlens
