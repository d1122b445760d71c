// The system calls that a memlens run's file and console operations need,
// counted from what the run reads and prints; whatever else a run makes
// belongs to starting and ending the process.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace memlens::bench {

// What a complete run on a well-formed snapshot did.
struct run_shape {
    std::uint64_t records = 0;
    // Captures that read a piece: one for C64MEM and CIA2, two for VIC-II.
    std::uint64_t captured_pieces = 0;
    // Blocks written to the image file and the sprite set file.
    std::uint64_t file_blocks = 0;
    std::uint64_t output_files = 0;
    // Console bytes, written out in chunks of 256.
    std::uint64_t console_bytes = 0;
};

// Per system call name, as strace names them on x86-64 Linux:
//   read    5 header reads, 4 per record header, 1 per captured piece
//   lseek   1 after the header, 1 per record (to its end), 1 per piece
//   fstat   1 per end-of-file test: one before each record, one at the end
//   openat  the snapshot and each output file; close likewise
//   write   1 per file block, 1 per 256 console bytes (the last part-full)
//   ioctl   the terminal test of the console
std::map<std::string, std::uint64_t> needed_syscalls(const run_shape& shape);

// All of the above together.
std::uint64_t needed_total(const run_shape& shape);

// The shape of a complete run on a snapshot in multicolour bitmap mode
// with the three captured records whole: the koala file (5 blocks) and
// the sprite set (17 blocks).
run_shape koala_run_shape(std::uint64_t records, std::uint64_t console_bytes);

// The name strace shows for a call that the table above names otherwise
// (glibc makes fstat as newfstatat).
std::string budget_name(const std::string& strace_name);

}  // namespace memlens::bench
