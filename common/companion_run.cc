#include "common/companion_run.h"

#include <cerrno>
#include <new>
#include <string>

#include "common/refusal.h"
#include "common/text_output.h"

namespace memlens {

namespace companion_run_detail {

int out_of_memory_status(std::string_view program, int err_fd) noexcept {
    // In pieces, which need no memory.
    write_text(err_fd, program);
    write_text(err_fd, ": out of memory\n");
    return exit_refused;
}

int refused_status(std::string_view program, int err_fd, const refusal& refused) noexcept {
    try {
        say(program, err_fd, refused.what());
    } catch (const std::bad_alloc&) {
        return out_of_memory_status(program, err_fd);
    }
    return exit_refused;
}

int usage_status(std::string_view program, int err_fd, const usage_refusal& refused) noexcept {
    try {
        say(program, err_fd, std::string(refused.what()) + "; see '" + std::string(program) + " --help'");
    } catch (const std::bad_alloc&) {
        return out_of_memory_status(program, err_fd);
    }
    return exit_usage;
}

}  // namespace companion_run_detail

void say(std::string_view program, int fd, std::string_view text) {
    write_line(fd, std::string(program) + ": " + std::string(text));
}

std::string version_line(std::string_view program) {
    return std::string(program) + " (memlens) " MEMLENS_VERSION;
}

int show_help_or_version(int out_fd, bool wants_help, std::string_view usage, std::string_view program) {
    const bool is_written = wants_help ? write_text(out_fd, usage) : write_line(out_fd, version_line(program));
    if (is_written == false) {
        refuse_for_errno(standard_output_name, "cannot write", errno);
    }
    return exit_success;
}

}  // namespace memlens
