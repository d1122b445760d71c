// memlens-png: draws a snapshot's screen, or a file memlens wrote, as a PNG.
#include <unistd.h>

#include "png/png_program.h"

int main(int argc, char** argv) {
    return memlens::run_png_program(argc, argv, STDOUT_FILENO, STDERR_FILENO);
}
