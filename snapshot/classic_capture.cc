#include "snapshot/classic_capture.h"

#include <algorithm>

#include "common/byte_fields.h"
#include "snapshot/captures.h"
#include "vice/classic_snapshot.h"
#include "vice/vice_format.h"

namespace memlens {

namespace {

using vice_format::header_size;
using vice_format::record_header_size;
using vice_format::record_name_size;
using vice_format::version_block_size;
using vice_format::version_marker;
using vice_format::version_marker_size;

std::uint64_t first_record(std::span<const std::uint8_t> file) {
    if (file.size() >= header_size + version_marker_size &&
        field_text(file.subspan(header_size, version_marker_size)) == version_marker) {
        return header_size + version_block_size;
    }
    return header_size;
}

}  // namespace

std::unique_ptr<machine_state> captured_machine(std::span<const std::uint8_t> classic_file) {
    auto machine = std::make_unique<machine_state>();
    std::uint64_t start = first_record(classic_file);
    while (start + record_header_size <= classic_file.size()) {
        const std::span<const std::uint8_t> header = classic_file.subspan(start, record_header_size);
        const std::uint32_t size = le32(header.subspan<record_name_size + 2, 4>());
        if (const capture* captured = capture_of(field_text(header.first(record_name_size)))) {
            for (const capture_read& read : captured->reads) {
                const std::span<std::uint8_t> field = read.field(*machine);
                const std::uint64_t from = start + read.record_offset;
                const std::uint64_t available = from < classic_file.size() ? classic_file.size() - from : 0;
                const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(field.size(), available));
                std::copy_n(classic_file.begin() + static_cast<std::ptrdiff_t>(from), count, field.begin());
            }
        }
        // A size of 0 ends the scan, as it does in the module scan.
        if (size == 0) {
            break;
        }
        start += size;
    }
    return machine;
}

std::unique_ptr<machine_state> machine_state_of(const c64_snapshot& snapshot) {
    return captured_machine(classic_snapshot_bytes(snapshot));
}

}  // namespace memlens
