#include "common/command_line.h"

#include <charconv>
#include <string>

#include "common/refusal.h"

namespace memlens {

std::vector<char*> getopt_arguments(int argc, const char* const* argv) {
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(const_cast<char*>(argv[i]));
    }
    arguments.push_back(nullptr);
    optind = 0;
    opterr = 0;
    return arguments;
}

std::size_t whole_number_option(std::string_view option_name, const char* text, std::size_t low, std::size_t high) {
    const std::string_view value(text);
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
        refuse_usage(std::string(option_name) + " takes a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + std::string(value) + "'");
    }
    return number;
}

std::string palette_option(const char* text) {
    const std::string value(text);
    if (value.empty()) {
        refuse_usage("--palette needs a palette's name or a palette file");
    }
    return value;
}

void refuse_option(const std::vector<char*>& arguments, int argc, std::span<const option> options) {
    // optind has passed the argument that getopt_long refused; optopt holds
    // the code of a known option whose value was missing or not wanted, 0
    // for an unknown long option, the letter of an unknown short one.
    const std::size_t refused = static_cast<std::size_t>(optind > 0 ? optind - 1 : 0);
    const std::string given = refused < static_cast<std::size_t>(argc) ? arguments[refused] : "";
    bool is_known = false;
    for (const option& each : options) {
        is_known = is_known || (optopt != 0 && each.val == optopt);
    }
    if (is_known) {
        if (given.starts_with("--") == false) {
            // A short option, perhaps the last of a cluster such as "-qj":
            // named alone, as getopt's own tools name it.
            refuse_usage(std::string("option '-") + static_cast<char>(optopt) + "' needs a value");
        }
        if (given.find('=') != std::string::npos) {
            refuse_usage("option '" + given.substr(0, given.find('=')) + "' takes no value");
        }
        refuse_usage("option '" + given + "' needs a value");
    }
    if (given.starts_with("--") == false && optopt != 0) {
        refuse_usage(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
    }
    refuse_usage("unknown option '" + given + "'");
}

}  // namespace memlens
