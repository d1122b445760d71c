#include "common/companion_run.h"

#include <cerrno>
#include <new>
#include <string>

#include "common/refusal.h"
#include "common/text_output.h"

namespace memlens {

int run_companion(std::string_view program, int err_fd, const std::function<int()>& body) {
    try {
        return body();
    } catch (const refusal& refused) {
        say(program, err_fd, refused.what());
        return exit_refused;
    } catch (const usage_refusal& refused) {
        say(program, err_fd, std::string(refused.what()) + "; see '" + std::string(program) + " --help'");
        return exit_usage;
    } catch (const std::bad_alloc&) {
        say(program, err_fd, "out of memory");
        return exit_refused;
    }
}

void say(std::string_view program, int fd, std::string_view text) {
    write_line(fd, std::string(program) + ": " + std::string(text));
}

std::string version_line(std::string_view program) {
    return std::string(program) + " (memlens) " MEMLENS_VERSION;
}

int show_help_or_version(int out_fd, bool wants_help, std::string_view usage, std::string_view program) {
    const bool is_written = wants_help ? write_text(out_fd, usage) : write_line(out_fd, version_line(program));
    if (is_written == false) {
        refuse_for_errno("standard output", "cannot write", errno);
    }
    return exit_success;
}

}  // namespace memlens
