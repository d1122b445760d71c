// memlens-png: draws a snapshot's screen, or a file memlens wrote, as a PNG.
#include <unistd.h>

#include "common/process_setup.h"
#include "png/png_program.h"

int main(int argc, char** argv) {
    memlens::prepare_process(memlens::closed_output::discards);
    return memlens::run_png_program(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}
