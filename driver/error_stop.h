// The one way a failed file or console operation ends the program.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace memlens {

// Code addresses of a failed operation's test and of its callers, outwards,
// as offsets from the executable's load address (what addr2line expects).
struct code_trace {
    static constexpr std::size_t max_depth = 16;
    std::array<std::uintptr_t, max_depth> addresses{};
    std::size_t depth = 0;
};

// Carries a failure from error_stop to the program entry. Only error_stop
// throws it and only the program entry catches it, so nothing of the run
// happens after the failed operation.
struct run_stopped {
    int error_number = 0;
    code_trace trace;
};

// Ends the run with error number N: records where the failed operation was
// tested and unwinds to the program entry, which prints the error report.
[[noreturn]] void error_stop(int error_number);

// Ends the run like error_stop, with the error number of the system error
// that errno holds.
[[noreturn]] void error_stop_from_errno();

// The stop of a run whose allocation failed, error 217, for the entry to
// report. Its addresses are the entry's and its callers': where the
// allocation failed is not known any more once the failure reaches the entry.
run_stopped out_of_memory_stop();

// Marks the routine that called the program entry as the outermost caller
// that a trace names. The entry calls this first.
void mark_trace_end(const void* return_address);

// Prints the error report for the stop on the console, behind whatever line
// is open: "Runtime error N at $XXXXXXXX", the "  $" lines, an empty line.
void print_error_report(const run_stopped& stop);

}  // namespace memlens
