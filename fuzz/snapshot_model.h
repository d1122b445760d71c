// The fuzz harness's own reading of a snapshot file, written apart from
// memlens's reader: the header rule and the record walk, the console text
// they give and the machine they capture. The harness compares memlens's
// run against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tests/builders/snapshot_bytes.h"

namespace memlens::fuzzing {

enum class reading_end {
    walked,     // the header was accepted and the records walked
    rejected,   // the header was rejected: exit status 1
    cut_short,  // the file ends inside the header: the error stop with 100
};

struct snapshot_reading {
    reading_end end = reading_end::walked;
    // The console text from "snapshot header check: " on. When walked, the
    // header line and one line per record walked; when rejected, the header
    // line with its rejection; when cut short, the open header line up to
    // where the error report follows.
    std::string text;
    // The number of module lines in `text`.
    std::size_t records_walked = 0;
    // Every byte of the C64 that the walk captures, all 0 before it.
    c64_machine machine;
};

// Reads `file` as memlens reads a snapshot file of these bytes.
snapshot_reading read_snapshot(std::span<const std::uint8_t> file);

// The text of a NUL-filled field: its bytes up to the first NUL, or all of
// them when it holds none.
std::string field_text(std::span<const std::uint8_t> field);

}  // namespace memlens::fuzzing
