// memlens-rip: every graphic of every snapshot given, into a folder each,
// and a page of the run.
#include <unistd.h>

#include "common/process_setup.h"
#include "rip/rip_program.h"

int main(int argc, char** argv) {
    memlens::prepare_process({.standard_output = memlens::closed_output::discards,
                              .pipe_without_reader = memlens::broken_pipe::fails_the_write});
    return memlens::run_rip(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}
