// The C64 files that memlens writes, as data: each kind of file is a row
// (its name's suffix, how users call it, its formats), and each format a
// load address followed by parts of fixed size in a fixed order. memlens
// fills the parts from the captured memory and names its files by the rows;
// memlens-png tells a file by its suffix and length from the same rows.
// Adding a kind is a row here and its layout in export/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "c64/c64_memory.h"
#include "c64/vic_geometry.h"
#include "common/byte_fields.h"

namespace memlens {

enum class file_part {
    load_address,      // the address the file loads to, low byte first
    bitmap,            // 40 x 25 cells of 8 bytes, one byte a pixel row
    screen_matrix,     // one byte a cell, row by row
    character_set,     // 256 characters of 8 bytes
    color_ram,         // one byte a cell, row by row
    border_color,      // $d020
    background_color,  // $d021
    sprite,            // 21 rows of 3 bytes, 24 x 21 pixels
    sprite_filler,     // the 0 that pads a sprite to 64 bytes
    padding,           // zero bytes that a format leaves between or after its parts
    // FLI Graph's table of $d021 values, one a pixel row: row r at
    // 24 - r / 8 + 25 * (r % 8), the rest zero.
    fli_background_table,
};

constexpr std::size_t load_address_size = 2;
constexpr std::size_t bitmap_size = screen_cell_count * 8;
constexpr std::size_t character_set_size = 256 * 8;
constexpr std::size_t color_register_size = 1;
constexpr std::size_t sprite_data_size = sprite_data_bytes;
constexpr std::size_t sprite_filler_size = sprite_block_size - sprite_data_bytes;

struct part_size {
    file_part part;
    std::size_t size;
};

struct c64_file_format {
    std::uint16_t load_address;
    std::span<const part_size> parts;
};

// The length of a file of `format`: the sum of its parts.
constexpr std::size_t format_size(const c64_file_format& format) {
    std::size_t size = 0;
    for (const part_size& part : format.parts) {
        size += part.size;
    }
    return size;
}

// Where the `nth` part of kind `part` begins (counted from 0), or
// format_size() when the format has no such part.
constexpr std::size_t part_offset(const c64_file_format& format, file_part part, std::size_t nth = 0) {
    std::size_t offset = 0;
    for (const part_size& each : format.parts) {
        if (each.part == part) {
            if (nth == 0) {
                return offset;
            }
            nth -= 1;
        }
        offset += each.size;
    }
    return offset;
}

constexpr bool has_part(const c64_file_format& format, file_part part) {
    return part_offset(format, part) < format_size(format);
}

// The bytes of the first part of kind `part` in `file`, a file of
// `format`'s size that has such a part.
std::span<const std::uint8_t> part_bytes(std::span<const std::uint8_t> file, const c64_file_format& format,
                                         file_part part);

// The two bytes a file of `format` begins with.
constexpr std::array<std::uint8_t, load_address_size> load_address_bytes(const c64_file_format& format) {
    return le16_bytes(format.load_address);
}

namespace file_tables {

// clang-format off
inline constexpr part_size koala[] = {
    {file_part::load_address, load_address_size}, {file_part::bitmap, bitmap_size},
    {file_part::screen_matrix, screen_cell_count}, {file_part::color_ram, screen_cell_count},
    {file_part::background_color, color_register_size},
};

inline constexpr part_size hires[] = {
    {file_part::load_address, load_address_size},
    {file_part::bitmap, bitmap_size},
    {file_part::screen_matrix, screen_cell_count},
    {file_part::border_color, color_register_size},
};

inline constexpr part_size petscii_with_character_set[] = {
    {file_part::load_address, load_address_size}, {file_part::character_set, character_set_size},
    {file_part::screen_matrix, screen_cell_count}, {file_part::color_ram, screen_cell_count},
    {file_part::border_color, color_register_size},
};

inline constexpr part_size petscii_without_character_set[] = {
    {file_part::load_address, load_address_size},
    {file_part::screen_matrix, screen_cell_count},
    {file_part::color_ram, screen_cell_count},
    {file_part::border_color, color_register_size},
};

inline constexpr part_size sprite_set[] = {
    {file_part::load_address, load_address_size},
    {file_part::sprite, sprite_data_size}, {file_part::sprite_filler, sprite_filler_size},
    {file_part::sprite, sprite_data_size}, {file_part::sprite_filler, sprite_filler_size},
    {file_part::sprite, sprite_data_size}, {file_part::sprite_filler, sprite_filler_size},
    {file_part::sprite, sprite_data_size}, {file_part::sprite_filler, sprite_filler_size},
    {file_part::sprite, sprite_data_size}, {file_part::sprite_filler, sprite_filler_size},
    {file_part::sprite, sprite_data_size}, {file_part::sprite_filler, sprite_filler_size},
    {file_part::sprite, sprite_data_size}, {file_part::sprite_filler, sprite_filler_size},
    {file_part::sprite, sprite_data_size}, {file_part::sprite_filler, sprite_filler_size},
};
// clang-format on

}  // namespace file_tables

// A Koala multicolour picture. Its last byte is the background colour, which
// every Koala viewer draws for bit pair 00.
inline constexpr c64_file_format koala_format{0x6000, file_tables::koala};
// A hires picture; it has no background colour and carries the border's.
inline constexpr c64_file_format hires_format{0x6000, file_tables::hires};
// A PETSCII screen with its character set, when that lay in RAM.
inline constexpr c64_file_format petscii_format{0x3000, file_tables::petscii_with_character_set};
// The same screen when the VIC-II read the character ROM: only the length
// tells the two apart.
inline constexpr c64_file_format petscii_without_character_set_format{0x3000,
                                                                      file_tables::petscii_without_character_set};
// The eight sprites that the sprite pointers select, sprite 1 first.
inline constexpr c64_file_format sprite_set_format{0x2000, file_tables::sprite_set};

static_assert(format_size(koala_format) == 10003);
static_assert(format_size(hires_format) == 9003);
static_assert(format_size(petscii_format) == 4051);
static_assert(format_size(petscii_without_character_set_format) == 2003);
static_assert(format_size(sprite_set_format) == 514);
static_assert(part_offset(koala_format, file_part::background_color) == 10002);
static_assert(part_offset(sprite_set_format, file_part::sprite, 7) == 2 + 7 * 64);

enum class file_kind {
    koala,
    hires,
    petscii,
    sprite_set,
};

struct file_kind_row {
    file_kind kind;
    // Appended to memlens's output base name; the end of the name tells a
    // file of the kind.
    std::string_view suffix;
    // How a user calls a file of the kind, in a message: "a Koala picture".
    std::string_view description;
    // Every format of the kind, told apart by their lengths; the second may
    // be null.
    std::array<const c64_file_format*, 2> formats;
};

// Every kind, in the order a reader tries their suffixes.
std::span<const file_kind_row> file_kinds();

const file_kind_row& kind_row(file_kind kind);

// The kind whose suffix ends `name`, or null when none does.
const file_kind_row* kind_by_name(std::string_view name);

// The format of a file of `row`'s kind that has `size` bytes, or null.
const c64_file_format* format_by_size(const file_kind_row& row, std::uint64_t size);

// The sizes a file of the kind may have, for a refusal: "4051 or 2003 bytes".
std::string sizes_text(const file_kind_row& row);

}  // namespace memlens
