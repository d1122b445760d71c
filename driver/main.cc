// memlens: turns a VICE snapshot of a C64 into picture and sprite files.
#include <unistd.h>

#include "driver/process_setup.h"
#include "driver/program_entry.h"

int main(int argc, char** argv) {
    memlens::prepare_process();
    return memlens::run_program(argc, argv, STDOUT_FILENO);
}
