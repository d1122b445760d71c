// The files memlens writes, built in a test from the format tables: the
// load address, then each part, filled by the test or left 0.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "c64/c64_file_format.h"

namespace memlens::testing {

class memlens_file {
public:
    explicit memlens_file(const c64_file_format& format);

    // The byte at `index` of the `nth` part of kind `part`.
    std::uint8_t& at(file_part part, std::size_t index, std::size_t nth = 0);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }

private:
    const c64_file_format& format_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace memlens::testing
