#include "tests/support/captured_run.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace memlens::testing {

namespace {

class captured_stream {
public:
    explicit captured_stream(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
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

captured_run run_capturing(child_setup setup) {
    const captured_stream output("stdout");
    const captured_stream errors("stderr");
    setup.sink = console_sink::given;
    setup.output_fd = output.fd();
    setup.error_fd = errors.fd();
    const child_end end = wait_for_child(launch_child(setup));
    return {end.exit_status, end.signal, output.content(), errors.content()};
}

}  // namespace memlens::testing
