// What the companions' command lines share: getopt_long run afresh on a copy
// of the arguments, whole-number values, and the refusal of an option that
// getopt_long could not take.
#pragma once

#include <getopt.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace memlens {

// --scale of the picture programs stays at most 16 times: a frame is then
// 6144 x 4352 pixels, 13 MB of pixels before compression.
constexpr std::size_t max_scale = 16;

// The arguments as getopt_long takes them: a copy of the pointers (it
// reorders them, never the texts), null-terminated. Starts getopt afresh
// (optind 0), so that the program can run many times in one process, and
// turns off its own messages (opterr 0): the program words them.
std::vector<char*> getopt_arguments(int argc, const char* const* argv);

// The value of `option_name` as a whole number from `low` to `high`;
// refuses (usage) any other text.
std::size_t whole_number_option(std::string_view option_name, const char* text, std::size_t low, std::size_t high);

// The value of --palette (a palette's name or a file); refuses (usage) an
// empty one, which names neither.
std::string palette_option(const char* text);

// Refuses (usage) the option that getopt_long has just refused, by what
// optind and optopt say of it: a known option (one of `options`) given a
// value it takes none of ("option '--no-border' takes no value") or none
// where it needs one ("option '--scale' needs a value"; a short option by
// its letter alone, "option '-j' needs a value" also for "-qj"), or an
// unknown one ("unknown option '--frame'", "unknown option '-x'").
[[noreturn]] void refuse_option(const std::vector<char*>& arguments, int argc, std::span<const option> options);

}  // namespace memlens
