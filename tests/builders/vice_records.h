// Builds the snapshot files that VICE writes today, in code: a header of
// format 1.1 or 2.0 with a chosen version block, and the C64MEM, CIA2,
// VIC-II (VIC-IISC) and C64ROM records of every version and both emulators,
// x64 and x64sc. Bytes that no reader takes are filled with a pattern, so
// that a piece taken from the wrong place shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/builders/snapshot_bytes.h"

namespace memlens {

// The emulator version block: "VICE Version" and 0x1A, then these numbers.
struct vice_version_fields {
    std::uint8_t major = 3;
    std::uint8_t minor = 6;
    std::uint8_t build = 1;
    std::uint32_t revision = 0;
};

struct vice_header_fields {
    std::uint8_t format_major = 2;
    std::uint8_t format_minor = 0;
    // Filled up with NUL to 16 bytes.
    std::string machine = "C64SC";
    std::optional<vice_version_fields> version = vice_version_fields{};
};

// The header that x64 of VICE 2.3 and 2.4 wrote: format 1.1, machine C64,
// no version block.
vice_header_fields classic_x64_header();

// The 37 or 58 header bytes.
bytes vice_header(const vice_header_fields& fields = {});

// The draw buffer that VICE 3.6 and later append to the VIC-II record: the
// four numbers, then `pixels`, which need not be width x (height + 4) bytes
// long, so that a test can build a buffer that does not add up.
struct draw_buffer_fields {
    std::uint32_t raster_line = 0;
    std::uint32_t width = 384;
    std::uint32_t height = 312;
    std::uint32_t pitch = 384;
    bytes pixels;
};

// The 16 + pixels bytes of the tail.
bytes draw_buffer_bytes(const draw_buffer_fields& fields);

// A buffer of `width` x `height` whose visible row y, column x holds
// color_at(x, y); the padding rows above and below hold 0.
template <typename color_function>
draw_buffer_fields draw_buffer(std::uint32_t width, std::uint32_t height, color_function color_at) {
    draw_buffer_fields fields{.raster_line = 0, .width = width, .height = height, .pitch = width, .pixels = {}};
    fields.pixels.resize(std::size_t{width} * (std::size_t{height} + 4));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            fields.pixels[(std::size_t{y} + 2) * width + x] = color_at(x, y);
        }
    }
    return fields;
}

// Every piece of a C64 that the records below carry.
struct c64_pieces {
    // CPU port data, CPU port direction, EXROM, GAME.
    std::array<std::uint8_t, 4> memory_setup{0x37, 0x2f, 0x00, 0x00};
    bytes ram = bytes(65536, 0);
    // $d000-$d03f.
    std::array<std::uint8_t, 64> vic_registers{};
    // $d800-$dbff, written as they stand (the x64sc records hold the high
    // four bits too, which the chip does not have).
    std::array<std::uint8_t, 1024> color_ram{};
    std::uint8_t port_a = 0x97;
    std::uint8_t port_a_direction = 0x3f;
    // 4096 bytes; written into the C64ROM record behind KERNAL and BASIC.
    bytes character_rom = bytes(4096, 0);
    // The VIC-II model byte of the x64sc records: 0 the PAL 6569.
    std::uint8_t chip_model = 0;
    // The draw buffer, for the VIC-II versions that append one; without it
    // their tail is pattern bytes.
    std::optional<draw_buffer_fields> draw_buffer;
};

// A record of any name: header (size = 22 + payload) and payload.
bytes vice_record(std::string_view name, std::uint8_t major, std::uint8_t minor, std::span<const std::uint8_t> payload);
// A record of `payload_size` pattern bytes, for records that are passed over.
bytes filler_record(std::string_view name, std::uint8_t major, std::uint8_t minor, std::size_t payload_size);

// C64MEM 0.0 (65565 bytes) or 0.1 (65577 bytes): memory setup, RAM, then the
// CPU port state as a pattern.
bytes c64mem_record(const c64_pieces& pieces, std::uint8_t minor);

// CIA2 2.2 to 2.5: PRA at payload 0, DDRA at payload 2, the rest a pattern;
// 67, 74, 74 and 99 bytes.
bytes cia2_record(const c64_pieces& pieces, std::uint8_t minor);

// The VIC-II records: the emulator's layout, the record's name and version,
// where it puts the two pieces and how large the emulator makes it (x64's
// 1.2 size is not known here; 1252 stands for it).
struct vicii_kind {
    const char* label;
    std::string_view name;
    std::uint8_t major;
    std::uint8_t minor;
    std::size_t registers_offset;
    std::size_t color_ram_offset;
    std::size_t record_size;
    // Where the x64sc layouts keep the model byte; x64 keeps none.
    std::optional<std::size_t> model_offset = std::nullopt;
    // Where the draw buffer begins, for the versions that append one.
    std::optional<std::size_t> draw_buffer_offset = std::nullopt;
};
inline constexpr vicii_kind x64_vicii_1_1{"x64 VIC-II 1.1", "VIC-II", 1, 1, 1119, 43, 1251};
inline constexpr vicii_kind x64_vicii_1_2{"x64 VIC-II 1.2", "VIC-II", 1, 2, 1119, 43, 1252};
inline constexpr vicii_kind x64_vicii_1_3{"x64 VIC-II 1.3", "VIC-II", 1, 3, 1119, 43, 160535, std::nullopt, 1233};
inline constexpr vicii_kind x64sc_vicii_1_1{"x64sc VIC-II 1.1", "VIC-II", 1, 1, 1, 757, 2073, 0};
inline constexpr vicii_kind x64sc_vicii_1_2{"x64sc VIC-II 1.2", "VIC-II", 1, 2, 1, 761, 123437, 0};
inline constexpr vicii_kind x64sc_vicii_1_3{"x64sc VIC-II 1.3", "VIC-II", 1, 3, 1, 761, 123437, 0, 2055};
inline constexpr vicii_kind x64sc_viciisc_1_4{"x64sc VIC-IISC 1.4", "VIC-IISC", 1, 4, 1, 761, 123437, 0, 2055};

// The record of `kind`, `record_size` bytes in all (the kind's own size
// unless given; it must hold both pieces), with the pieces' model byte
// where the kind keeps one. When the kind appends a draw buffer and the
// pieces hold one (and no size is given), the record ends with it and is as
// long as it adds up to; otherwise the tail is pattern bytes too.
bytes vicii_record(const c64_pieces& pieces, const vicii_kind& kind, std::optional<std::size_t> record_size = {});

// C64ROM 0.0: KERNAL (8192 pattern bytes), BASIC (8192), the character ROM
// (4096); 20502 bytes in all, as the emulator writes it.
bytes c64rom_record(const c64_pieces& pieces);

// The pieces joined one after another.
bytes joined(std::initializer_list<std::span<const std::uint8_t>> parts);

// Snapshot `n` of a made-up collection: pattern memory in one of five
// display modes, every sprite enabled and four of them multicolour, of
// x64 (even n; with the ROMs for every fourth) and of today's x64sc (odd
// n, with the ROMs), so that a run meets the mix a folder of real
// snapshots holds. The benchmark and the page's tests rip such folders.
bytes collection_snapshot(unsigned n);

// A snapshot as x64 or x64sc writes it: header, MAINCPU, C64MEM, CIA1, CIA2,
// the VIC-II record of `kind`, and a KEYBOARD record; `with_roms` adds a
// C64ROM record behind C64MEM.
bytes vice_snapshot_file(const c64_pieces& pieces, const vice_header_fields& header, const vicii_kind& kind,
                         std::uint8_t c64mem_minor, std::uint8_t cia2_minor, bool with_roms);

}  // namespace memlens
