// A module record of a snapshot as the machine state reader takes it: its
// header, the first bytes of its payload, and the fields read from them
// little-endian at payload offsets; and the sentences that say why a
// record cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vice/vice_layouts.h"
#include "vice/vice_snapshot.h"

namespace memlens {

class regular_file;

struct state_payload {
    // The file header's machine: "C64" or "C64SC".
    std::string machine;
    record_header header;
    // The payload's size, behind the 22-byte record header: what the
    // layouts of the state's records are told apart by.
    std::uint64_t size = 0;
    // Its first bytes, as many as were asked for (at most `size`).
    std::vector<std::uint8_t> bytes;

    // The fields at `offset`, which the caller has checked against
    // bytes.size().
    std::uint8_t byte_at(std::size_t offset) const { return bytes.at(offset); }
    std::uint16_t word_at(std::size_t offset) const;
    std::uint32_t dword_at(std::size_t offset) const;
    std::uint64_t qword_at(std::size_t offset) const;
    std::span<const std::uint8_t> span_at(std::size_t offset, std::size_t length) const;

    // The field `what` of `row` (the row the payload is read at), which the
    // row has: its bytes, and its `index`-th value, little-endian, as wide
    // as the row stores it.
    std::span<const std::uint8_t> field_bytes_of(const record_layout& row, payload_field what) const;
    std::uint64_t value_of(const record_layout& row, payload_field what, std::size_t index = 0) const;
};

// The payload of `record` in `file`, of which at most `wanted` bytes are
// read: a record with a raster tail may hold far more than the state needs.
state_payload read_state_payload(const regular_file& file, std::string_view machine, const record_header& record,
                                 std::uint64_t wanted);

// The row of the layout table (vice/vice_layouts.h) for the payload's
// machine, version and size, its record read as `table_name` ("CIA2" for
// either CIA, whose records share their layouts), or null when none knows
// it: the one table says which layouts both readings of a snapshot take,
// and where each field lies.
const record_layout* layout_row(const state_payload& payload, std::string_view table_name);

// "record \"CIA1\" 2.2 (82 bytes)": the record with its size, the header
// included (record_text).
std::string payload_text(const state_payload& payload);

// The one sentence of an unknown layout (unknown_layout_text): "record
// \"CIA1\" 2.2 (82 bytes) of machine \"C64\" has no known layout".
std::string no_layout_problem(const state_payload& payload);

// "record \"VIC-II\" 1.3 (922 bytes) is too short for its x64sc layout,
// which needs 2077 bytes": `needed` counts the payload, the sentence the
// whole record (too_short_text).
std::string too_short_problem(const state_payload& payload, const std::string& layout, std::uint64_t needed);

}  // namespace memlens
