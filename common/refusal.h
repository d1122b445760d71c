// The one way a companion program refuses: a file and the reason, or a
// command line it cannot take. Thrown where the refusal is found, caught and
// reported in one place (run_companion).
#pragma once

#include <stdexcept>
#include <string>

namespace memlens {

// Why the program cannot do what it was asked for one file: the file as the
// user named it, and the reason in one line, for example
// ("game.vsf", "machine \"PLUS4\" is not a C64").
class refusal : public std::runtime_error {
public:
    refusal(std::string file, std::string reason);

    const std::string& file() const { return file_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string reason_;
};

// A command line the program cannot take: an unknown option, a value out
// of range, a wrong count of names.
class usage_refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a refusal of the standard output names in place of a file: a
// stream, not a name from outside, so it is shown as it is, unquoted.
constexpr const char* standard_output_name = "standard output";

// Refuses `file` for `reason`.
[[noreturn]] void refuse(const std::string& file, const std::string& reason);

// Refuses `file` for a failed system call: "`what`: " and the system's text
// for `error` (strerror's, the one every Linux command shows).
[[noreturn]] void refuse_for_errno(const std::string& file, const std::string& what, int error);

// Refuses the command line.
[[noreturn]] void refuse_usage(const std::string& reason);

}  // namespace memlens
