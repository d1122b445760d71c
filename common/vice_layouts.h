// Where the pieces of a C64 lie in the payload of each VICE module record, by
// machine, record name and record version, as data: one table that the
// snapshot reader walks and the classic snapshot writer lays out by. Adding
// a VICE version is adding a row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/vice_snapshot.h"

namespace memlens {

// What a record supplies: each piece of a C64 comes from records of one role.
enum class record_role {
    memory,  // C64MEM
    video,   // VIC-II, VIC-IISC
    cia2,    // CIA2
    roms,    // C64ROM
};

// The pieces of c64_snapshot that records hold.
enum class piece {
    memory_setup,
    ram,
    vic_registers,
    color_ram,
    cia2_port_a,
    cia2_port_a_direction,
    character_rom,
};

struct piece_place {
    piece what;
    // From the record's first payload byte, behind its 22-byte header.
    std::uint32_t payload_offset;
    // The size of the piece in c64_snapshot.
    std::uint32_t size;
    // The bits of each byte that the record's chip has; the others are
    // cleared when read.
    std::uint8_t kept_bits = 0xff;
};

struct record_layout {
    // The machine name of the file header: "C64" (x64) or "C64SC" (x64sc).
    std::string_view machine;
    std::string_view record;
    std::uint8_t major;
    // The minor versions from minor_first to minor_last share the layout.
    std::uint8_t minor_first;
    std::uint8_t minor_last;
    record_role role;
    // "x64" or "x64sc": the emulator whose writer the layout is.
    std::string_view layout;
    std::span<const piece_place> pieces;
};

// Every row of the table.
std::span<const record_layout> record_layouts();

// The role of records of this name for any C64 machine, or none when no row
// names it (such records are passed over).
std::optional<record_role> role_of(std::string_view record_name);

// The row for a record of `machine` with this name and version, or nullptr
// when the layout is not known.
const record_layout* find_layout(std::string_view machine, std::string_view record, std::uint8_t major,
                                 std::uint8_t minor);

// The smallest payload that holds every piece of `layout`.
std::uint64_t payload_needed(const record_layout& layout);

// The bytes of `what` in `snapshot`. character_rom must be engaged.
std::span<std::uint8_t> piece_bytes(c64_snapshot& snapshot, piece what);
std::span<const std::uint8_t> piece_bytes(const c64_snapshot& snapshot, piece what);

}  // namespace memlens
