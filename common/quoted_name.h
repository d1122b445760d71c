// A name from outside (a file, a folder) as the companions' messages show
// it: quoted the way a shell reads it back, where it needs quoting, as GNU
// coreutils quotes a file name in its messages, so that one line is one
// message in a pipe as well as on a terminal: no line end, escape sequence
// or quote of the name can split a line, forge another or drive a terminal.
#pragma once

#include <string>
#include <string_view>

namespace memlens {

// `name` as it is when each of its bytes is a letter, a digit, one of
// % + , - . / @ ] _ { }, a # or ~ after the first byte, or part of a
// printable UTF-8 character (U+00A0 and above, the C1 controls being
// U+0080 to U+009F). Otherwise quoted, in single quotes, a ' in it as '\''
// and every run of other bytes (control characters, C1 controls, bytes
// that are no UTF-8) outside the quotes as $'...', with \a \b \t \n \v \f
// \r by their letters and the rest as three octal digits ($'\033'); a name
// whose only bytes to quote are ', spaces and a leading # or ~ in double
// quotes instead ("it's"). ':' is quoted too, since the messages put one
// after the name. The empty name is ''.
std::string quoted_name(std::string_view name);

// The form of every line about a file: its quoted name, ": " and `text`
// ("'my game.vsf': not a VICE snapshot").
std::string named_text(std::string_view name, std::string_view text);

}  // namespace memlens
