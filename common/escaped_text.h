// Texts that come from outside the program (a file name, a name stored in a
// snapshot) made safe to show: the bytes that could drive a terminal or
// break a one-line message are shown as \x and two hexadecimal digits.
#pragma once

#include <string>
#include <string_view>

namespace memlens {

// Escapes the control bytes 0x00-0x1f, 0x7f and 0x80-0x9f (the C1 controls
// that some terminals obey), so that a crafted name cannot set a window
// title, write the clipboard or fake lines; every other byte stays, so that
// a UTF-8 name still reads as it is.
std::string escaped_control_bytes(std::string_view text);

// Escapes every byte outside printable ASCII (0x20-0x7e): the form in which
// a name read from a file is quoted in a message, whatever shows it.
std::string printable_ascii(std::string_view text);

// Whether escaped_control_bytes() changes `byte`.
constexpr bool is_control_byte(unsigned char byte) {
    return byte < 0x20 || byte == 0x7f || (byte >= 0x80 && byte <= 0x9f);
}

}  // namespace memlens
