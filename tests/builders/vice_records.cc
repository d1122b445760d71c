#include "tests/builders/vice_records.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "c64/vic_model.h"

namespace memlens {

namespace {

constexpr std::size_t record_header_size = 16 + 1 + 1 + 4;
constexpr std::size_t memory_setup_size = 4;
constexpr std::size_t ram_size = 65536;
constexpr std::size_t rom_size_before_characters = 8192 + 8192;

void put_at(bytes& payload, std::size_t offset, std::span<const std::uint8_t> piece) {
    if (offset + piece.size() > payload.size()) {
        throw std::logic_error("a piece does not fit the record it is put in");
    }
    std::copy(piece.begin(), piece.end(), payload.begin() + static_cast<std::ptrdiff_t>(offset));
}

void put_le32_into(bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

bytes vicii_record_with_buffer(const c64_pieces& pieces, const vicii_kind& kind, const draw_buffer_fields& buffer);

// The x64sc layouts' raster cycle and line, DWORDs at these payload offsets
// in every version.
constexpr std::size_t x64sc_raster_cycle_offset = 65;
constexpr std::size_t x64sc_raster_line_offset = 73;

std::uint32_t le32_at(const bytes& payload, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{payload.at(offset + i)} << (8 * i);
    }
    return value;
}

void put_le32_at(bytes& payload, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        payload.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The pattern's raster position, brought onto the frame of `model_byte`'s
// chip (a byte no VICE writes counts as the 6569's): a replay reads no
// position past the frame.
void put_raster_on_frame(bytes& payload, std::uint8_t model_byte) {
    const frame_timing timing = timing_of(vic_model_of_byte(model_byte).value_or(vic_model::mos6569r3));
    put_le32_at(payload, x64sc_raster_cycle_offset,
                le32_at(payload, x64sc_raster_cycle_offset) % timing.cycles_per_line);
    put_le32_at(payload, x64sc_raster_line_offset, le32_at(payload, x64sc_raster_line_offset) % timing.lines);
}

}  // namespace

vice_header_fields classic_x64_header() {
    vice_header_fields header;
    header.format_major = 1;
    header.format_minor = 1;
    header.machine = "C64";
    header.version.reset();
    return header;
}

bytes vice_header(const vice_header_fields& fields) {
    bytes out;
    // Reserved at once, which also spares GCC 12 a false overflow warning
    // about the growth of the vector.
    out.reserve(58);
    const std::string_view magic("VICE Snapshot File\x1a", 19);
    out.insert(out.end(), magic.begin(), magic.end());
    out.push_back(fields.format_major);
    out.push_back(fields.format_minor);
    const std::array<std::uint8_t, 16> machine = name_field(fields.machine);
    out.insert(out.end(), machine.begin(), machine.end());
    if (fields.version.has_value()) {
        const std::string_view marker("VICE Version\x1a", 13);
        out.insert(out.end(), marker.begin(), marker.end());
        out.push_back(fields.version->major);
        out.push_back(fields.version->minor);
        out.push_back(fields.version->build);
        out.push_back(0);
        put_le32_into(out, fields.version->revision);
    }
    return out;
}

bytes vice_record(std::string_view name, std::uint8_t major, std::uint8_t minor,
                  std::span<const std::uint8_t> payload) {
    bytes out;
    out.reserve(record_header_size + payload.size());
    const std::array<std::uint8_t, 16> field = name_field(name);
    out.insert(out.end(), field.begin(), field.end());
    out.push_back(major);
    out.push_back(minor);
    put_le32_into(out, static_cast<std::uint32_t>(record_header_size + payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

bytes filler_record(std::string_view name, std::uint8_t major, std::uint8_t minor, std::size_t payload_size) {
    return vice_record(name, major, minor, pattern(payload_size, 55));
}

bytes c64mem_record(const c64_pieces& pieces, std::uint8_t minor) {
    // Behind the RAM: 3 bytes of CPU port state in 0.0, 15 in 0.1.
    const std::size_t behind_ram = minor == 0 ? 3 : 15;
    bytes payload = pattern(memory_setup_size + ram_size + behind_ram, 11);
    put_at(payload, 0, pieces.memory_setup);
    put_at(payload, memory_setup_size, pieces.ram);
    return vice_record("C64MEM", 0, minor, payload);
}

bytes cia2_record(const c64_pieces& pieces, std::uint8_t minor) {
    std::size_t record_size = 67;
    if (minor == 3 || minor == 4) {
        record_size = 74;
    } else if (minor == 5) {
        record_size = 99;
    }
    bytes payload = pattern(record_size - record_header_size, 77);
    payload[0] = pieces.port_a;
    payload[2] = pieces.port_a_direction;
    return vice_record("CIA2", 2, minor, payload);
}

bytes vicii_record(const c64_pieces& pieces, const vicii_kind& kind, std::optional<std::size_t> record_size) {
    if (pieces.draw_buffer.has_value() && kind.draw_buffer_offset.has_value() && record_size.has_value() == false) {
        return vicii_record_with_buffer(pieces, kind, *pieces.draw_buffer);
    }
    bytes payload = pattern(record_size.value_or(kind.record_size) - record_header_size, 99);
    put_at(payload, kind.registers_offset, pieces.vic_registers);
    put_at(payload, kind.color_ram_offset, pieces.color_ram);
    if (kind.model_offset.has_value()) {
        payload.at(*kind.model_offset) = pieces.chip_model;
        put_raster_on_frame(payload, pieces.chip_model);
    }
    return vice_record(kind.name, kind.major, kind.minor, payload);
}

bytes draw_buffer_bytes(const draw_buffer_fields& fields) {
    bytes out;
    put_le32_into(out, fields.raster_line);
    put_le32_into(out, fields.width);
    put_le32_into(out, fields.height);
    put_le32_into(out, fields.pitch);
    out.insert(out.end(), fields.pixels.begin(), fields.pixels.end());
    return out;
}

namespace {

// The record's size is what its payload and the buffer add up to.
bytes vicii_record_with_buffer(const c64_pieces& pieces, const vicii_kind& kind, const draw_buffer_fields& buffer) {
    const bytes tail = draw_buffer_bytes(buffer);
    const std::size_t payload_size = *kind.draw_buffer_offset + tail.size();
    bytes record = vicii_record(pieces, kind, record_header_size + payload_size);
    std::copy(tail.begin(), tail.end(),
              record.begin() + static_cast<std::ptrdiff_t>(record_header_size + *kind.draw_buffer_offset));
    return record;
}

}  // namespace

bytes c64rom_record(const c64_pieces& pieces) {
    assert(pieces.character_rom.size() == 4096);
    bytes payload = pattern(rom_size_before_characters + pieces.character_rom.size(), 33);
    put_at(payload, rom_size_before_characters, pieces.character_rom);
    return vice_record("C64ROM", 0, 0, payload);
}

bytes joined(std::initializer_list<std::span<const std::uint8_t>> parts) {
    bytes out;
    for (const std::span<const std::uint8_t> part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

bytes vice_snapshot_file(const c64_pieces& pieces, const vice_header_fields& header, const vicii_kind& kind,
                         std::uint8_t c64mem_minor, std::uint8_t cia2_minor, bool with_roms) {
    const bytes roms = with_roms ? c64rom_record(pieces) : bytes{};
    return joined({vice_header(header), filler_record("MAINCPU", 1, 2, 91), c64mem_record(pieces, c64mem_minor), roms,
                   filler_record("CIA1", 2, cia2_minor, 45), cia2_record(pieces, cia2_minor),
                   vicii_record(pieces, kind), filler_record("KEYBOARD", 1, 1, 96)});
}

bytes collection_snapshot(unsigned n) {
    c64_pieces pieces;
    pieces.ram = pattern(pieces.ram.size(), n);
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        pieces.color_ram[i] = static_cast<std::uint8_t>(i * 7 + n);
    }
    pieces.port_a = static_cast<std::uint8_t>(0x94 + n % 4);
    pieces.character_rom = pattern(4096, 9);
    const std::uint8_t modes[][2] = {{0x1b, 0x08}, {0x1b, 0x18}, {0x5b, 0x08}, {0x3b, 0x08}, {0x3b, 0x18}};
    auto& registers = pieces.vic_registers;
    for (std::size_t s = 0; s < 8; ++s) {
        registers[2 * s] = static_cast<std::uint8_t>(40 + 30 * s);
        registers[2 * s + 1] = static_cast<std::uint8_t>(70 + 12 * s);
    }
    registers[0x11] = modes[n % 5][0];
    registers[0x15] = 0xff;
    registers[0x16] = modes[n % 5][1];
    registers[0x18] = static_cast<std::uint8_t>(0x14 + 2 * (n % 6));
    registers[0x1c] = 0x0f;
    if (n % 2 == 0) {
        return vice_snapshot_file(pieces, classic_x64_header(), x64_vicii_1_1, 0, 2, n % 4 == 0);
    }
    return vice_snapshot_file(pieces, vice_header_fields{}, x64sc_viciisc_1_4, 1, 5, true);
}

}  // namespace memlens
