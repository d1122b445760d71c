// The whole of memlens-png: command line, input, picture, PNG file.
#pragma once

namespace memlens {

// Runs memlens-png on the command line (argv[0] is the program's name) and
// returns the exit status: 0 when the picture was written (or --help or
// --version shown, on out_fd), 1 when an input was refused or the picture
// could not be written, 2 for a wrong command line. Errors and notes go to
// err_fd, one line each, "memlens-png: FILE: text". A failed run leaves no
// output file behind. Runs in-process as often as it is called.
int run_png_program(int argc, const char* const* argv, int out_fd, int err_fd);

}  // namespace memlens
