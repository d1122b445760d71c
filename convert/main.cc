// memlens-convert: turns any VICE snapshot of a C64 into the classic snapshot
// that memlens reads.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "convert/convert_program.h"

namespace {

// Descriptors 0 to 2 are opened on /dev/null where they are closed, so that
// the output file can never become standard output; a write beyond the
// file-size limit fails with EFBIG and is reported, instead of killing the
// process without a word.
void prepare_process() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0) {
            const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            if (opened >= 0 && opened != fd) {
                ::dup2(opened, fd);
                ::close(opened);
            }
        }
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
    prepare_process();
    return memlens::run_convert(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}
