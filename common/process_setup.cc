#include "common/process_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace memlens {

namespace {

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) >= 0;
}

}  // namespace

void prepare_process(const process_setup& setup) {
    // open() takes the lowest free descriptor, so filling them in order puts
    // each on its own number; a failure leaves it closed, as it was.
    constexpr int standard_descriptors[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
    for (const int fd : standard_descriptors) {
        if (is_open(fd)) {
            continue;
        }
        int flags = O_WRONLY;
        if (fd == STDIN_FILENO || (fd == STDOUT_FILENO && setup.standard_output == closed_output::fails)) {
            flags = O_RDONLY;
        }
        const int opened = ::open("/dev/null", flags);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
    ::signal(SIGXFSZ, SIG_IGN);
    if (setup.pipe_without_reader == broken_pipe::fails_the_write) {
        ::signal(SIGPIPE, SIG_IGN);
    }
}

}  // namespace memlens
