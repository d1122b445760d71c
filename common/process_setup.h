// What every program of the project needs of the process before it runs.
#pragma once

namespace memlens {

// How a standard output that was closed at the start is reopened on
// /dev/null.
enum class closed_output {
    // Read only: writing to it fails, as it would on the closed stream (for a
    // program whose console failing is itself an error).
    fails,
    // Write only: what is written is discarded.
    discards,
};

// Makes sure that descriptors 0, 1 and 2 are open, on /dev/null where they
// were closed, so that no input or output file can become one of them; and
// ignores SIGXFSZ, so that a write beyond the file-size limit fails with
// EFBIG and is reported instead of killing the process without a word.
void prepare_process(closed_output standard_output);

}  // namespace memlens
