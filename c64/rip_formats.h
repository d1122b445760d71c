// The two file formats that memlens-rip writes besides memlens's own, as
// data: each a row of parts of fixed size in a fixed order, and a pure
// function that lays out the bytes.
//
// A character set (.64c): the load address, low byte first, then the 2048
// bytes of the 256 characters, 8 bytes a character, as the VIC-II read them.
//
// A SpritePad 1.8.1 sprite file (.spd), as sprite editors import it: three
// colour bytes, then per sprite its 63 bytes and one attribute byte.
//
// A CharPad project (.ctm) of format version 5, as CharPad 2.0-2.3 record
// one: a 20-byte header ("CTM", 5, the screen colour, the two character
// multicolours and the character colour, the colouring method, the project
// flags, the counts of characters and tiles less one, the tile size, the
// map's width and height), then the 256 characters, one attribute byte a
// character (colour in the low four bits, material 0 above), and the map, 16
// bits a cell, row by row. The character set is expanded (flag CHAREX):
// every character is its own 1 x 1 tile, so no tile data follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace memlens {

enum class rip_part {
    load_address,            // the address the file loads to, low byte first
    character_set,           // 256 characters of 8 bytes
    background_color,        // $d021, low four bits
    sprite_multicolor_1,     // $d025, low four bits
    sprite_multicolor_2,     // $d026, low four bits
    sprite,                  // 21 rows of 3 bytes
    sprite_attributes,       // bits 0-3 the sprite's colour, bit 7 multicolour
    charpad_id,              // "CTM"
    charpad_version,         // 5
    screen_color,            // $d021
    character_multicolor_1,  // $d022
    character_multicolor_2,  // $d023
    character_color,         // the colour RAM's most common colour
    coloring_method,         // 2: a colour per character
    project_flags,           // bit 1 CHAREX, bit 2 multicolour
    character_count,         // less one, 16 bits
    tile_count,              // less one, 16 bits
    tile_width,
    tile_height,
    map_width,             // 16 bits
    map_height,            // 16 bits
    character_attributes,  // one a character
    map,                   // 16 bits a cell
};

struct rip_part_size {
    rip_part part;
    std::size_t size;
};

namespace rip_tables {

inline constexpr rip_part_size character_set_file[] = {
    {rip_part::load_address, 2},
    {rip_part::character_set, 256 * 8},
};

inline constexpr rip_part_size spritepad_header[] = {
    {rip_part::background_color, 1},
    {rip_part::sprite_multicolor_1, 1},
    {rip_part::sprite_multicolor_2, 1},
};

// Repeated once for every sprite.
inline constexpr rip_part_size spritepad_sprite[] = {
    {rip_part::sprite, 21 * 3},
    {rip_part::sprite_attributes, 1},
};

inline constexpr rip_part_size charpad[] = {
    {rip_part::charpad_id, 3},
    {rip_part::charpad_version, 1},
    {rip_part::screen_color, 1},
    {rip_part::character_multicolor_1, 1},
    {rip_part::character_multicolor_2, 1},
    {rip_part::character_color, 1},
    {rip_part::coloring_method, 1},
    {rip_part::project_flags, 1},
    {rip_part::character_count, 2},
    {rip_part::tile_count, 2},
    {rip_part::tile_width, 1},
    {rip_part::tile_height, 1},
    {rip_part::map_width, 2},
    {rip_part::map_height, 2},
    {rip_part::character_set, 256 * 8},
    {rip_part::character_attributes, 256},
    {rip_part::map, 40 * 25 * 2},
};

}  // namespace rip_tables

constexpr std::size_t parts_size(std::span<const rip_part_size> parts) {
    std::size_t size = 0;
    for (const rip_part_size& part : parts) {
        size += part.size;
    }
    return size;
}

constexpr std::size_t character_set_file_size = parts_size(rip_tables::character_set_file);
constexpr std::size_t spritepad_header_size = parts_size(rip_tables::spritepad_header);
constexpr std::size_t spritepad_sprite_size = parts_size(rip_tables::spritepad_sprite);
constexpr std::size_t spritepad_file_size(std::size_t sprites) {
    return spritepad_header_size + sprites * spritepad_sprite_size;
}
constexpr std::size_t charpad_file_size = parts_size(rip_tables::charpad);
static_assert(charpad_file_size == 20 + 2048 + 256 + 2000);
static_assert(character_set_file_size == 2050);
static_assert(spritepad_sprite_size == 64);
static_assert(spritepad_file_size(8) == 515);
static_assert(spritepad_file_size(256) == 16387);

constexpr std::uint8_t spritepad_multicolor_bit = 0x80;

// The attribute byte of a sprite: its colour's low four bits, bit 7 set
// when it is multicolour, the other bits 0.
constexpr std::uint8_t spritepad_attributes(std::uint8_t color, bool is_multicolor) {
    return static_cast<std::uint8_t>((color & 0x0f) | (is_multicolor ? spritepad_multicolor_bit : 0));
}

// The character set file of the 2048 bytes at C64 address `address`.
std::vector<std::uint8_t> character_set_file_bytes(std::uint16_t address,
                                                   std::span<const std::uint8_t, 2048> character_set);

struct spritepad_colors {
    std::uint8_t background = 0;
    std::uint8_t multicolor_1 = 0;
    std::uint8_t multicolor_2 = 0;
};

struct spritepad_sprite {
    std::array<std::uint8_t, 21 * 3> data{};
    std::uint8_t attributes = 0;
};

// The SpritePad file of `sprites`, the colours counted with their low four
// bits.
std::vector<std::uint8_t> spritepad_file_bytes(const spritepad_colors& colors,
                                               std::span<const spritepad_sprite> sprites);

struct charpad_screen {
    std::array<std::uint8_t, 2048> character_set{};
    // $d021, $d022, $d023.
    std::uint8_t screen_color = 0;
    std::uint8_t multicolor_1 = 0;
    std::uint8_t multicolor_2 = 0;
    std::uint8_t character_color = 0;
    bool is_multicolor = false;
    // The colour of each character.
    std::array<std::uint8_t, 256> character_set_colors{};
    // The screen's codes, row by row.
    std::array<std::uint8_t, 1000> map{};
};

constexpr std::uint8_t charpad_per_character_coloring = 2;
constexpr std::uint8_t charpad_expanded_flag = 0x02;
constexpr std::uint8_t charpad_multicolor_flag = 0x04;

// The CharPad project of `screen`, colours with their low four bits.
std::vector<std::uint8_t> charpad_file_bytes(const charpad_screen& screen);

// The files read back, for memlens-png. A character set file:
// character_set_file_size bytes, any load address.
struct character_set_file {
    std::uint16_t address = 0;
    std::array<std::uint8_t, 2048> character_set{};
};
std::optional<character_set_file> character_set_file_of(std::span<const std::uint8_t> file);

// A CharPad project of the form charpad_file_bytes writes: version 5, the
// character set expanded, 256 characters as 1 x 1 tiles, a map of 40 x 25
// cells of codes below 256, a colour per character (or, colouring method
// 0, the character colour for all); none otherwise.
std::optional<charpad_screen> charpad_screen_of(std::span<const std::uint8_t> file);

// A SpritePad file of 8 or 256 sprites, the sizes memlens-rip writes.
struct spritepad_file {
    spritepad_colors colors;
    std::vector<spritepad_sprite> sprites;
};
std::optional<spritepad_file> spritepad_file_of(std::span<const std::uint8_t> file);

}  // namespace memlens
