#include "convert/tests/run_convert.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/child_launcher.h"

namespace memlens::testing {

namespace {

// A file in memory for one of the child's streams: no pipe to drain while
// the child runs, and nothing left on a disk.
class captured_stream {
public:
    explicit captured_stream(const char* name) : fd_(::memfd_create(name, 0)) {
        if (fd_ < 0) {
            throw std::runtime_error("memfd_create failed");
        }
    }
    ~captured_stream() { ::close(fd_); }
    captured_stream(const captured_stream&) = delete;
    captured_stream& operator=(const captured_stream&) = delete;

    int fd() const { return fd_; }

    std::string content() const {
        std::string text;
        char chunk[4096];
        off_t at = 0;
        for (;;) {
            const ssize_t got = ::pread(fd_, chunk, sizeof chunk, at);
            if (got <= 0) {
                return text;
            }
            text.append(chunk, static_cast<std::size_t>(got));
            at += got;
        }
    }

private:
    int fd_;
};

}  // namespace

std::string convert_executable() {
    return MEMLENS_CONVERT_EXECUTABLE;
}

convert_result run_convert_program(const convert_options& options) {
    const captured_stream output("stdout");
    const captured_stream errors("stderr");
    child_setup setup;
    setup.executable = convert_executable();
    setup.arguments = options.arguments;
    setup.working_directory = options.working_directory;
    setup.output_fd = output.fd();
    setup.error_fd = errors.fd();
    setup.drop_privileges = options.drop_privileges;
    setup.file_size_limit = options.file_size_limit;
    setup.umask = options.umask;
    const child_end end = wait_for_child(launch_child(setup));
    convert_result result;
    result.exit_status = end.exit_status;
    result.signal = end.signal;
    result.output = output.content();
    result.errors = errors.content();
    return result;
}

convert_result run_convert_program(const std::vector<std::string>& arguments) {
    convert_options options;
    options.arguments = arguments;
    return run_convert_program(options);
}

}  // namespace memlens::testing
