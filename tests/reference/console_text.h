// The fixed console text of memlens that the oracles expect: the banner,
// the usage text, and the opening texts, with the one limit that cuts every
// joined text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memlens::reference {

// Every text that memlens joins from pieces before printing it is cut
// after this many characters.
constexpr std::size_t longest_console_text = 255;

// The first longest_console_text characters of `text`.
std::string console_text(std::string text);

// An opening text as it is printed before the open: `opening`, the name
// between double-quote marks and `ending` (" for reading..." or
// " for writing..."), the join cut as every joined text.
std::string opening_text(std::string_view opening, const std::string& name, std::string_view ending);

// The snapshot's opening text, in front of its " done." or an error report.
std::string snapshot_opening(const std::string& input_name);

// The banner and description that every run starts with.
std::string banner_lines();

// The usage text of a command line without two arguments, naming the
// executable at `program_path`; each line cut as a joined text.
std::string usage_lines(const std::string& program_path);

}  // namespace memlens::reference
