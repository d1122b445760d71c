// Which module records memlens captures and where their fields go in
// machine_state, as one table: the module scan reads by it, and so does the
// capture of a classic snapshot that lies in memory.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "snapshot/machine_state.h"

namespace memlens {

// One read of a capture: a field of machine_state, filled from this offset,
// counted from the record's first byte, with as many bytes as the field
// holds, as far as the file holds them.
struct capture_read {
    std::uint64_t record_offset;
    std::span<std::uint8_t> (*field)(machine_state& machine);
};

// A record name and its reads, in the order the module line reports them.
struct capture {
    std::string_view record;
    std::span<const capture_read> reads;
};

// The capture of records named `record_name`, compared exactly, or null for
// a record that is passed over.
const capture* capture_of(std::string_view record_name);

}  // namespace memlens
