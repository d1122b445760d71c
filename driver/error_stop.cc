#include "driver/error_stop.h"

#include <link.h>
#include <unwind.h>

#include <cerrno>
#include <string_view>

#include "common/hex_text.h"
#include "driver/console.h"
#include "driver/error_number.h"

namespace memlens {

namespace {

const void* trace_end = nullptr;

struct trace_walk {
    code_trace trace;
    std::uintptr_t load_bias = 0;
    bool is_past_error_stop = false;
};

int note_load_bias(dl_phdr_info* info, std::size_t, void* data) {
    // The first object listed is the executable itself.
    *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
    return 1;
}

_Unwind_Reason_Code note_frame(_Unwind_Context* context, void* data) {
    auto& walk = *static_cast<trace_walk*>(data);
    const std::uintptr_t return_address = _Unwind_GetIP(context);
    if (walk.is_past_error_stop == false) {
        // The first frame is error_stop itself; the failed operation's test
        // is where it was called from.
        walk.is_past_error_stop = true;
        return _URC_NO_REASON;
    }
    if (return_address == 0 || walk.trace.depth == code_trace::max_depth) {
        return _URC_END_OF_STACK;
    }
    // One byte back from the return address lies inside the call, so that
    // addr2line names the line of the call rather than the one after it.
    walk.trace.addresses[walk.trace.depth] = return_address - 1 - walk.load_bias;
    walk.trace.depth += 1;
    if (reinterpret_cast<const void*>(return_address) == trace_end) {
        return _URC_END_OF_STACK;
    }
    return _URC_NO_REASON;
}

// Eight digits with upper-case letters, as the report has always shown them.
void print_address(std::uintptr_t address) {
    constexpr std::size_t width = 8;
    the_console().print_text(hex_digits(address, width, hex_letters::upper_case));
}

}  // namespace

void mark_trace_end(const void* return_address) {
    trace_end = return_address;
}

namespace {

// Inlined into its caller, so that the walk's first frame, which it passes
// over, is the caller itself.
[[gnu::always_inline]] inline code_trace trace_of_caller() {
    trace_walk walk;
    dl_iterate_phdr(note_load_bias, &walk.load_bias);
    _Unwind_Backtrace(note_frame, &walk);
    return walk.trace;
}

}  // namespace

[[gnu::noinline]] void error_stop(int error_number) {
    throw run_stopped{error_number, trace_of_caller()};
}

[[gnu::noinline]] void error_stop_from_errno() {
    throw run_stopped{error_number_from_errno(errno), trace_of_caller()};
}

[[gnu::noinline]] run_stopped out_of_memory_stop() {
    return run_stopped{error_out_of_memory, trace_of_caller()};
}

void print_error_report(const run_stopped& stop) {
    console& out = the_console();
    const std::uintptr_t failed_at = stop.trace.depth == 0 ? 0 : stop.trace.addresses[0];
    out.print_text("Runtime error ");
    out.print_number(static_cast<std::uint64_t>(stop.error_number));
    out.print_text(" at $");
    print_address(failed_at);
    out.end_line();
    out.print_text("  $");
    print_address(failed_at);
    out.end_line();
    for (std::size_t i = 1; i < stop.trace.depth; ++i) {
        out.print_text("  $");
        print_address(stop.trace.addresses[i]);
        out.end_line();
    }
    out.end_line();
}

}  // namespace memlens
