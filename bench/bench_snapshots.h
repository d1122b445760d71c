// The snapshots the process benchmark runs on: a typical one of about
// 100 KB, ones with a great many small records, and a sparse one of 8 GiB.
#pragma once

#include <cstdint>
#include <string>

namespace memlens::bench {

// What a written snapshot holds, for the report.
struct snapshot_file {
    std::string path;
    std::uint64_t size = 0;
    // Records the module scan walks, the captured three included.
    std::uint64_t records = 0;
};

// About 100 KB in 30 records, as the emulator leaves them for a C64 with
// one disk drive: the header with its version block, the three captured
// records and 27 that memlens passes over. The machine shows a multicolour
// bitmap, so a run writes the koala file and the sprite set.
snapshot_file write_typical_snapshot(const std::string& path);

// The typical header and captured records followed by small records (32
// bytes each) up to `records` in all, written as a stream so that the
// builder never holds the whole file.
snapshot_file write_many_records_snapshot(const std::string& path, std::uint64_t records);

// A file of exactly `size` bytes (more than 4 GiB, at most 8 GiB) made
// with ftruncate, so that it takes almost no disk space: the typical
// records that memlens passes over at the start, two records whose sizes
// span the hole, and the three captured records at the very end.
snapshot_file write_sparse_snapshot(const std::string& path, std::uint64_t size);

}  // namespace memlens::bench
