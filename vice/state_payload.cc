#include "vice/state_payload.h"

#include <algorithm>
#include <stdexcept>

#include "common/byte_fields.h"
#include "common/escaped_text.h"
#include "common/regular_file.h"
#include "vice/vice_format.h"
#include "vice/vice_layouts.h"

namespace memlens {

std::uint16_t state_payload::word_at(std::size_t offset) const {
    return le16(span_at(offset, 2).first<2>());
}

std::uint32_t state_payload::dword_at(std::size_t offset) const {
    return le32(span_at(offset, 4).first<4>());
}

std::uint64_t state_payload::qword_at(std::size_t offset) const {
    return std::uint64_t{dword_at(offset)} | (std::uint64_t{dword_at(offset + 4)} << 32);
}

std::span<const std::uint8_t> state_payload::span_at(std::size_t offset, std::size_t length) const {
    // subspan would be undefined past the end: a layout that reaches beyond
    // the bytes read is a fault of this program, not of the file.
    if (offset > bytes.size() || length > bytes.size() - offset) {
        throw std::logic_error("a field of a state record lies beyond the bytes read");
    }
    return std::span(bytes).subspan(offset, length);
}

std::span<const std::uint8_t> state_payload::field_bytes_of(const record_layout& row, payload_field what) const {
    const field_place* place = field_of(row, what);
    if (place == nullptr) {
        throw std::logic_error("a state record's row lacks a field its reader takes");
    }
    return span_at(place->payload_offset, std::size_t{place->stride} * (place->count - 1u) + place->size);
}

std::uint64_t state_payload::value_of(const record_layout& row, payload_field what, std::size_t index) const {
    const field_place* place = field_of(row, what);
    if (place == nullptr || index >= place->count || place->size > 8) {
        throw std::logic_error("a state record's row lacks a field its reader takes");
    }
    const std::span<const std::uint8_t> field = span_at(place->payload_offset + place->stride * index, place->size);
    std::uint64_t value = 0;
    for (std::size_t i = field.size(); i-- > 0;) {
        value = (value << 8) | field[i];
    }
    return value;
}

state_payload read_state_payload(const regular_file& file, std::string_view machine, const record_header& record,
                                 std::uint64_t wanted) {
    state_payload payload;
    payload.machine = machine;
    payload.header = record;
    // record_walk has checked that the whole record lies in the file and is
    // no smaller than its header.
    payload.size = record.size - vice_format::record_header_size;
    payload.bytes.resize(static_cast<std::size_t>(std::min(wanted, payload.size)));
    file.read_at(record.offset + vice_format::record_header_size, payload.bytes);
    return payload;
}

const record_layout* layout_row(const state_payload& payload, std::string_view table_name) {
    return find_layout(payload.machine, table_name, payload.header.major, payload.header.minor, payload.size);
}

std::string payload_text(const state_payload& payload) {
    return record_text(payload.header);
}

std::string no_layout_problem(const state_payload& payload) {
    return unknown_layout_text(payload.header, payload.machine);
}

std::string too_short_problem(const state_payload& payload, const std::string& layout, std::uint64_t needed) {
    return too_short_text(payload.header, layout, vice_format::record_header_size + needed);
}

}  // namespace memlens
