#include "picture/testing/memlens_files.h"

#include <stdexcept>

namespace memlens::testing {

memlens_file::memlens_file(const c64_file_format& format) : format_(format), bytes_(format_size(format), 0) {
    const auto load_address = load_address_bytes(format);
    bytes_[0] = load_address[0];
    bytes_[1] = load_address[1];
}

std::uint8_t& memlens_file::at(file_part part, std::size_t index, std::size_t nth) {
    const std::size_t offset = part_offset(format_, part, nth);
    if (offset >= bytes_.size()) {
        throw std::out_of_range("the format has no such part");
    }
    return bytes_.at(offset + index);
}

}  // namespace memlens::testing
