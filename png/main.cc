// memlens-png: draws a snapshot's screen, or a file memlens wrote, as a PNG.
#include <unistd.h>

#include "common/process_setup.h"
#include "png/png_program.h"

int main(int argc, char** argv) {
    memlens::prepare_process({.standard_output = memlens::closed_output::discards,
                              .pipe_without_reader = memlens::broken_pipe::fails_the_write,
                              .takes_heap_in_large_steps = true});
    return memlens::run_png_program(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}
