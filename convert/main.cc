// memlens-convert: turns any VICE snapshot of a C64 into the classic snapshot
// that memlens reads.
#include <unistd.h>

#include "common/process_setup.h"
#include "convert/convert_program.h"

int main(int argc, char** argv) {
    memlens::prepare_process({.standard_output = memlens::closed_output::discards,
                              .pipe_without_reader = memlens::broken_pipe::fails_the_write,
                              .takes_heap_in_large_steps = true});
    return memlens::run_convert(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}
