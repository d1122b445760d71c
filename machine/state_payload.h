// A module record of a snapshot as the machine state reader takes it: its
// header, the first bytes of its payload, and the fields read from them
// little-endian at payload offsets; and the sentences that say why a
// record cannot be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vice/vice_snapshot.h"

namespace memlens {

class regular_file;

struct state_payload {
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
};

// The payload of `record` in `file`, of which at most `wanted` bytes are
// read: a record with a raster tail may hold far more than the state needs.
state_payload read_state_payload(const regular_file& file, const record_header& record, std::uint64_t wanted);

// "record \"CIA1\" 2.2 (60 bytes)": the record with its payload's size.
std::string payload_text(const state_payload& payload);

// "record \"CIA1\" 2.2 (60 bytes) has no layout the replay knows".
std::string no_layout_problem(const state_payload& payload);

// "record \"VIC-II\" 1.3 (900 bytes) is too short for its x64sc layout,
// which needs 2055 bytes".
std::string too_short_problem(const state_payload& payload, const std::string& layout, std::uint64_t needed);

}  // namespace memlens
