#include "rip/run_owner.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>

namespace memlens {

namespace {

// The 22nd field of /proc/PID/stat, the process's start time; the fields
// are counted after the command name, which stands in parentheses and may
// hold spaces and parentheses itself. Empty when the process is gone.
std::optional<std::string> start_time_of(std::string_view pid) {
    std::ifstream stat("/proc/" + std::string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) {
        return std::nullopt;
    }
    // Field 3, the state, follows ") "; the start time is 19 fields on.
    constexpr int fields_to_start_time = 22 - 3;
    std::size_t at = name_end + 2;
    for (int field = 0; field < fields_to_start_time && at != std::string::npos; ++field) {
        at = text.find(' ', at);
        if (at != std::string::npos) {
            at += 1;
        }
    }
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return text.substr(at, text.find(' ', at) - at);
}

bool is_digits(std::string_view text) {
    return text.empty() == false && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string own_temporary_prefix() {
    // The process and its start stay the same while it runs: read once,
    // not at each temporary name (four system calls each).
    static const std::string prefix = [] {
        const std::string pid = std::to_string(::getpid());
        return std::string(temporary_prefix) + pid + "." + start_time_of(pid).value_or("0") + "-";
    }();
    return prefix;
}

owner_state owner_of(std::string_view name) {
    if (name.starts_with(temporary_prefix) == false) {
        return owner_state::unknown;
    }
    name.remove_prefix(temporary_prefix.size());
    const std::size_t dot = name.find('.');
    const std::size_t dash = name.find('-');
    if (dot == std::string_view::npos || dash == std::string_view::npos || dot > dash) {
        return owner_state::unknown;
    }
    const std::string_view pid = name.substr(0, dot);
    const std::string_view start = name.substr(dot + 1, dash - dot - 1);
    if (is_digits(pid) == false || is_digits(start) == false) {
        return owner_state::unknown;
    }
    const std::optional<std::string> running = start_time_of(pid);
    return running.has_value() && *running == start ? owner_state::alive : owner_state::ended;
}

}  // namespace memlens
