// memlens: turns a VICE snapshot of a C64 into picture and sprite files.
#include <unistd.h>

#include "common/process_setup.h"
#include "driver/program_entry.h"

int main(int argc, char** argv) {
    // A console that cannot be written ends the run with 101, also when
    // standard output was closed; a reader that has gone ends it by SIGPIPE,
    // as the system does.
    memlens::prepare_process(
        {.standard_output = memlens::closed_output::fails, .pipe_without_reader = memlens::broken_pipe::ends_process});
    return memlens::run_program(argc, argv, STDOUT_FILENO);
}
