#include "vice/classic_snapshot.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <string_view>

#include "vice/vice_format.h"
#include "vice/vice_layouts.h"

namespace memlens {

namespace {

using vice_format::record_header_size;

constexpr std::string_view classic_machine = "C64";
constexpr std::uint8_t classic_format_major = 1;
constexpr std::uint8_t classic_format_minor = 1;

// The records as x64 writes them, with their whole sizes.
struct classic_record {
    std::string_view name;
    std::uint8_t major;
    std::uint8_t minor;
    std::uint32_t size;
};
// C64MEM: 22 header + 4 memory setup + 65536 RAM + 3 CPU port state.
constexpr classic_record classic_memory{"C64MEM", 0, 0, record_header_size + 4 + 65536 + 3};
// VIC-II: 22 header + 1229 payload, the registers ending at payload 1183.
constexpr classic_record classic_video{"VIC-II", 1, 1, 1251};
// CIA2: 22 header + 45 payload, the chip's registers, timers and state.
constexpr classic_record classic_cia2{"CIA2", 2, 2, 67};
// C64ROM: 22 header + KERNAL, BASIC and the character ROM, as VICE writes it.
constexpr classic_record classic_roms{"C64ROM", 0, 0, record_header_size + x64_layout::roms_size};
static_assert(classic_memory.size == 65565);
static_assert(classic_roms.size == 20502);

void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

void put_le32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A NUL-filled field of `size` bytes holding `text`.
void put_field(std::vector<std::uint8_t>& out, std::string_view text, std::size_t size) {
    assert(text.size() <= size);
    put_text(out, text);
    out.insert(out.end(), size - text.size(), 0);
}

void put_header(std::vector<std::uint8_t>& out, const snapshot_header& input) {
    put_text(out, vice_format::snapshot_magic);
    out.push_back(classic_format_major);
    out.push_back(classic_format_minor);
    put_field(out, classic_machine, vice_format::machine_name_size);
    if (input.version.has_value()) {
        put_text(out, vice_format::version_marker);
        out.push_back(input.version->major);
        out.push_back(input.version->minor);
        out.push_back(input.version->build);
        out.push_back(0);
        put_le32(out, input.version->revision);
    }
}

// The record `record` with every field of its x64 row that the pictures
// read taken from `snapshot`, and zeros elsewhere.
void put_record(std::vector<std::uint8_t>& out, const classic_record& record, const c64_snapshot& snapshot) {
    const record_layout* layout = find_layout(classic_machine, record.name, record.major, record.minor);
    assert(layout != nullptr);
    assert(record_header_size + payload_needed(*layout) <= record.size);
    put_field(out, record.name, vice_format::record_name_size);
    out.push_back(record.major);
    out.push_back(record.minor);
    put_le32(out, record.size);
    const std::size_t payload = out.size();
    out.resize(payload + (record.size - record_header_size), 0);
    for (const field_place& place : layout->fields) {
        if (place.reader != field_reader::both) {
            continue;
        }
        const std::span<const std::uint8_t> field = field_bytes(snapshot, place.what);
        std::copy(field.begin(), field.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(payload + place.payload_offset));
    }
}

}  // namespace

std::vector<std::uint8_t> classic_snapshot_bytes(const c64_snapshot& snapshot) {
    c64_snapshot classic = snapshot;
    classic.cia2_port_a = classic_port_a(snapshot.cia2_port_a, snapshot.cia2_port_a_direction);

    std::vector<std::uint8_t> out;
    out.reserve(vice_format::header_size + vice_format::version_block_size + classic_memory.size + classic_roms.size +
                classic_video.size + classic_cia2.size);
    put_header(out, snapshot.header);
    put_record(out, classic_memory, classic);
    // Where VICE puts it, behind the RAM; memlens passes over it, the
    // picture programs draw text screens with it.
    if (snapshot.character_rom.has_value() && snapshot.kernal_and_basic_roms.has_value()) {
        put_record(out, classic_roms, classic);
    }
    put_record(out, classic_video, classic);
    put_record(out, classic_cia2, classic);
    return out;
}

}  // namespace memlens
