#include "snapshot/classic_capture.h"

#include <algorithm>

#include "common/regular_file.h"
#include "snapshot/captures.h"
#include "vice/classic_snapshot.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

// Walked as every snapshot is, header and records.
std::unique_ptr<machine_state> captured_from(const regular_file& file) {
    auto machine = std::make_unique<machine_state>();
    record_walk records(file, read_snapshot_header(file).first_record);
    while (const std::optional<record_header> record = records.next()) {
        const capture* captured = capture_of(record->name);
        if (captured == nullptr) {
            continue;
        }
        for (const capture_read& read : captured->reads) {
            const std::span<std::uint8_t> field = read.field(*machine);
            // As far as the file holds the field, as the module scan reads it.
            const std::uint64_t from = record->offset + read.record_offset;
            const std::uint64_t available = from < file.size() ? file.size() - from : 0;
            file.read_at(from, field.first(static_cast<std::size_t>(std::min<std::uint64_t>(field.size(), available))));
        }
    }
    return machine;
}

}  // namespace

std::unique_ptr<machine_state> machine_state_of(const c64_snapshot& snapshot) {
    return captured_from(regular_file("the classic snapshot", classic_snapshot_bytes(snapshot)));
}

}  // namespace memlens
