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

// What a write to a pipe whose reader has gone does.
enum class broken_pipe {
    // The system's default: SIGPIPE ends the process without a word.
    ends_process,
    // SIGPIPE is ignored, so the write fails with EPIPE and the program
    // reports it like any other failed write.
    fails_the_write,
};

struct process_setup {
    closed_output standard_output = closed_output::discards;
    broken_pipe pipe_without_reader = broken_pipe::fails_the_write;
    // The heap is taken from the system in steps of megabytes and never
    // given back before the end: a program that runs for a few
    // milliseconds then asks the system for memory once instead of once an
    // allocation (the pages it does not touch cost nothing).
    bool takes_heap_in_large_steps = false;
};

// Makes sure that descriptors 0, 1 and 2 are open, on /dev/null where they
// were closed, so that no input or output file can become one of them;
// ignores SIGXFSZ, so that a write beyond the file-size limit fails with
// EFBIG and is reported instead of killing the process without a word; and
// sets what a broken pipe does and how the heap grows.
void prepare_process(const process_setup& setup);

}  // namespace memlens
