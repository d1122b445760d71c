#include "bench/syscall_budget.h"

namespace memlens::bench {

namespace {

constexpr std::uint64_t header_reads = 5;  // magic, major, minor, machine, marker
constexpr std::uint64_t header_moves = 1;  // to the first record
constexpr std::uint64_t reads_per_record = 4;  // name, major, minor, size
constexpr std::uint64_t console_buffer_size = 256;
// One piece for C64MEM and for CIA2, two for VIC-II.
constexpr std::uint64_t captured_pieces = 1 + 2 + 1;
constexpr std::uint64_t koala_blocks = 5;    // load address, bitmap, screen, colour RAM, border
constexpr std::uint64_t sprite_blocks = 17;  // load address, then 63 bytes and a filler per sprite

}  // namespace

std::map<std::string, std::uint64_t> needed_syscalls(const run_shape& shape) {
    const std::uint64_t console_writes = (shape.console_bytes + console_buffer_size - 1) / console_buffer_size;
    return {
        {"read", header_reads + reads_per_record * shape.records + shape.captured_pieces},
        {"lseek", header_moves + shape.records + shape.captured_pieces},
        {"fstat", shape.records + 1},
        {"openat", 1 + shape.output_files},
        {"close", 1 + shape.output_files},
        {"write", shape.file_blocks + console_writes},
        {"ioctl", 1},
    };
}

std::uint64_t needed_total(const run_shape& shape) {
    std::uint64_t total = 0;
    for (const auto& [name, count] : needed_syscalls(shape)) {
        total += count;
    }
    return total;
}

run_shape koala_run_shape(std::uint64_t records, std::uint64_t console_bytes) {
    return {records, captured_pieces, koala_blocks + sprite_blocks, 2, console_bytes};
}

std::string budget_name(const std::string& strace_name) {
    if (strace_name == "newfstatat" || strace_name == "fstat") {
        return "fstat";
    }
    if (strace_name == "open") {
        return "openat";
    }
    return strace_name;
}

}  // namespace memlens::bench
