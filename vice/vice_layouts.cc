#include "vice/vice_layouts.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <type_traits>

#include "common/escaped_text.h"
#include "vice/vice_format.h"

namespace memlens {

namespace {

constexpr std::uint8_t color_nibble = 0x0f;

static_assert(sizeof(c64_snapshot::memory_setup) == x64_layout::memory_setup_size);
static_assert(sizeof(c64_snapshot::ram) == c64_ram_size);
static_assert(sizeof(c64_snapshot::vic_registers) == vic_register_count);
static_assert(sizeof(c64_snapshot::color_ram) == color_ram_size);
static_assert(sizeof(decltype(c64_snapshot::kernal_and_basic_roms)::value_type) == x64_layout::kernal_and_basic_size);

// C64MEM 0.0 and 0.1, x64 and x64sc alike:
//   payload 0       CPU port data
//   payload 1       CPU port direction
//   payload 2       EXROM
//   payload 3       GAME
//   payload 4       RAM, 65536 bytes
//   payload 65540   CPU port state (3 bytes in 0.0, 15 in 0.1); not read
constexpr std::array<field_place, 2> c64mem_fields = {{
    {payload_field::memory_setup, 0, x64_layout::memory_setup_size},
    {payload_field::ram, x64_layout::ram_offset, c64_ram_size},
}};

// CIA2 2.2 to 2.5:
//   payload 0   PRA, the port A output latch
//   payload 1   PRB
//   payload 2   DDRA, port A's data direction (a set bit is an output)
//   payload 3   DDRB, then the timers and the rest of the chip; not read
constexpr std::array<field_place, 2> cia2_fields = {{
    {payload_field::cia2_port_a, x64_layout::cia2_registers_offset, 1},
    {payload_field::cia2_port_a_direction, x64_layout::cia2_port_a_direction_offset, 1},
}};

// VIC-II 1.1 to 1.3 of x64:
//   payload 0      43 bytes of chip state; not read
//   payload 43     colour RAM, 1024 bytes, stored as the emulator keeps them
//   payload 1067   52 bytes of chip state; not read
//   payload 1119   registers $d000-$d03f, 64 bytes
//   payload 1183   the rest of the chip; not read
constexpr std::array<field_place, 2> x64_vicii_fields = {{
    {payload_field::color_ram, x64_layout::color_ram_offset, color_ram_size},
    {payload_field::vic_registers, x64_layout::registers_offset, vic_register_count},
}};

// VIC-II 1.1 of x64sc:
//   payload 0      the chip model (0 6569, 1 8565, 2 6569R1, 3 6567, 4 8562,
//                  5 6567R56A, 6 6572)
//   payload 1      registers $d000-$d03f, 64 bytes
//   payload 65     chip state; not read
//   payload 757    colour RAM, 1024 bytes, of which the chip has the low 4 bits
//   payload 1781   the rest of the chip; not read
// VIC-II 1.2 and 1.3, and VIC-IISC 1.4: the same with the colour RAM at 761.
using x64sc_layout::chip_model_offset;
using x64sc_layout::color_ram_offset_1_1;
static_assert(x64sc_layout::color_ram_offset == 761);
constexpr std::array<field_place, 3> x64sc_1_1_vicii_fields = {{
    {payload_field::chip_model, chip_model_offset, 1},
    {payload_field::vic_registers, x64sc_layout::registers_offset, vic_register_count},
    {payload_field::color_ram, color_ram_offset_1_1, color_ram_size, color_nibble},
}};
constexpr std::array<field_place, 3> x64sc_vicii_fields = {{
    {payload_field::chip_model, chip_model_offset, 1},
    {payload_field::vic_registers, x64sc_layout::registers_offset, vic_register_count},
    {payload_field::color_ram, x64sc_layout::color_ram_offset, color_ram_size, color_nibble},
}};

// C64ROM 0.0:
//   payload 0       KERNAL, 8192 bytes, and BASIC, 8192 bytes: read only to
//                   be carried into the classic snapshot
//   payload 16384   character ROM, 4096 bytes
//   payload 20480   whatever follows; not read
constexpr std::array<field_place, 2> c64rom_fields = {{
    {payload_field::kernal_and_basic_roms, 0, x64_layout::kernal_and_basic_size},
    {payload_field::character_rom_data, x64_layout::character_rom_offset, character_rom_size},
}};

constexpr std::array<record_layout, 10> layouts = {{
    {"C64", "C64MEM", 0, 0, 1, record_role::memory, "x64", c64mem_fields},
    {"C64SC", "C64MEM", 0, 0, 1, record_role::memory, "x64sc", c64mem_fields},
    {"C64", "CIA2", 2, 2, 5, record_role::cia2, "x64", cia2_fields},
    {"C64SC", "CIA2", 2, 2, 5, record_role::cia2, "x64sc", cia2_fields},
    {"C64", "VIC-II", 1, 1, 3, record_role::video, "x64", x64_vicii_fields},
    {"C64SC", "VIC-II", 1, 1, 1, record_role::video, "x64sc", x64sc_1_1_vicii_fields},
    {"C64SC", "VIC-II", 1, 2, 3, record_role::video, "x64sc", x64sc_vicii_fields},
    {"C64SC", "VIC-IISC", 1, 4, 4, record_role::video, "x64sc", x64sc_vicii_fields},
    {"C64", "C64ROM", 0, 0, 0, record_role::roms, "x64", c64rom_fields},
    {"C64SC", "C64ROM", 0, 0, 0, record_role::roms, "x64sc", c64rom_fields},
}};

template <typename snapshot_type>
auto bytes_of(snapshot_type& snapshot, payload_field what) {
    using byte_type = std::conditional_t<std::is_const_v<snapshot_type>, const std::uint8_t, std::uint8_t>;
    switch (what) {
    case payload_field::memory_setup:
        return std::span<byte_type>(snapshot.memory_setup);
    case payload_field::ram:
        return std::span<byte_type>(snapshot.ram);
    case payload_field::vic_registers:
        return std::span<byte_type>(snapshot.vic_registers);
    case payload_field::color_ram:
        return std::span<byte_type>(snapshot.color_ram);
    case payload_field::cia2_port_a:
        return std::span<byte_type>(&snapshot.cia2_port_a, 1);
    case payload_field::cia2_port_a_direction:
        return std::span<byte_type>(&snapshot.cia2_port_a_direction, 1);
    case payload_field::kernal_and_basic_roms:
        assert(snapshot.kernal_and_basic_roms.has_value());
        return std::span<byte_type>(*snapshot.kernal_and_basic_roms);
    case payload_field::character_rom_data:
        assert(snapshot.character_rom.has_value());
        return std::span<byte_type>(*snapshot.character_rom);
    case payload_field::chip_model:
        return std::span<byte_type>(&snapshot.chip_model, 1);
    }
    assert(false);
    return std::span<byte_type>();
}

}  // namespace

std::span<const record_layout> record_layouts() {
    return layouts;
}

std::optional<record_role> role_of(std::string_view record_name) {
    for (const record_layout& row : layouts) {
        if (row.record == record_name) {
            return row.role;
        }
    }
    return std::nullopt;
}

const record_layout* find_layout(std::string_view machine, std::string_view record, std::uint8_t major,
                                 std::uint8_t minor) {
    for (const record_layout& row : layouts) {
        if (row.machine == machine && row.record == record && row.major == major && row.minor_first <= minor &&
            minor <= row.minor_last) {
            return &row;
        }
    }
    return nullptr;
}

std::uint64_t payload_needed(const record_layout& layout) {
    std::uint64_t needed = 0;
    for (const field_place& place : layout.fields) {
        needed = std::max(needed, std::uint64_t{place.payload_offset} + place.size);
    }
    return needed;
}

std::string record_text(const record_header& record) {
    // Appended rather than joined with operator+: GCC 12's optimiser warns
    // (-Wrestrict) about the insert at the front that the operator inlines.
    std::string text = "record \"";
    text += printable_ascii(record.name);
    text += "\" ";
    text += vice_format::version_text(record.major, record.minor);
    text += " (" + std::to_string(record.size) + " bytes)";
    return text;
}

std::string unknown_layout_text(const record_header& record, std::string_view machine) {
    std::string text = record_text(record);
    text += " of machine \"";
    text += printable_ascii(machine);
    text += "\" has no known layout";
    return text;
}

std::string too_short_text(const record_header& record, std::string_view layout, std::uint64_t needed) {
    std::string text = record_text(record);
    text += " is too short for its ";
    text += layout;
    text += " layout, which needs " + std::to_string(needed) + " bytes";
    return text;
}

std::span<std::uint8_t> field_bytes(c64_snapshot& snapshot, payload_field what) {
    return bytes_of(snapshot, what);
}

std::span<const std::uint8_t> field_bytes(const c64_snapshot& snapshot, payload_field what) {
    return bytes_of(snapshot, what);
}

}  // namespace memlens
