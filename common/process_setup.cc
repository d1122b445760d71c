#include "common/process_setup.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace memlens {

namespace {}  // namespace

void prepare_process(const process_setup& setup) {
    // open() takes the lowest free descriptor, so filling them in order puts
    // each on its own number; a failure leaves it closed, as it was. One
    // poll asks of all three whether they are open (POLLNVAL: not).
    pollfd standard_descriptors[] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
    const bool is_polled = ::poll(standard_descriptors, 3, 0) >= 0;
    for (const pollfd& each : standard_descriptors) {
        const int fd = each.fd;
        const bool is_open = is_polled ? (each.revents & POLLNVAL) == 0 : ::fcntl(fd, F_GETFD) >= 0;
        if (is_open) {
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
    if (setup.takes_heap_in_large_steps) {
        // The largest picture's pixels and its PNG fit in the first step,
        // so that no allocation is mapped on its own either.
        constexpr int heap_step = 32 << 20;
        ::mallopt(M_TOP_PAD, heap_step);
        ::mallopt(M_TRIM_THRESHOLD, heap_step * 2);
        ::mallopt(M_MMAP_THRESHOLD, heap_step);
    }
    ::signal(SIGXFSZ, SIG_IGN);
    if (setup.pipe_without_reader == broken_pipe::fails_the_write) {
        ::signal(SIGPIPE, SIG_IGN);
    }
}

}  // namespace memlens
