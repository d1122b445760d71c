// The picture files of C64 editors that memlens-rip writes and memlens-png
// reads, as data: each a row of its name, its file name's end, the kind of
// picture it holds and its format (load address and parts). The editors'
// own programs tell them apart by load address and length, and so does
// memlens-png; a new format is a row here and its test.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "c64/c64_file_format.h"

namespace memlens {

enum class picture_kind {
    hires,       // 320 x 200 hires bitmap, a screen matrix
    multicolor,  // 160 x 200 multicolour bitmap, screen, colour RAM, $d021
    // Multicolour FLI: eight screens, screen k for the pixel rows with
    // r % 8 = k, and a $d021 a pixel row.
    fli,
    // Hires FLI: eight screens as in FLI.
    afli,
    // Two multicolour bitmaps shown in turn over one screen and colour RAM.
    interlace,
    // A text screen (memlens's own PETSCII file).
    text,
    sprites,
};

// When the rip writes a format of its kind.
enum class format_use {
    always,      // for every picture of its kind
    on_request,  // when --formats names it
    own,         // memlens's own file, written by its own rules
};

struct picture_format_row {
    // The name --formats takes: "art", "ocp", "iph", ...
    std::string_view name;
    // The end of the file names the rip gives it: ".art".
    std::string_view suffix;
    // How a user calls it: "an Art Studio hires picture".
    std::string_view description;
    picture_kind kind;
    format_use use;
    c64_file_format format;
};

namespace file_tables {

// clang-format off
inline constexpr part_size art_studio[] = {
    {file_part::load_address, load_address_size}, {file_part::bitmap, bitmap_size},
    {file_part::screen_matrix, screen_cell_count}, {file_part::border_color, 1}, {file_part::padding, 6},
};
inline constexpr part_size advanced_art_studio[] = {
    {file_part::load_address, load_address_size}, {file_part::bitmap, bitmap_size},
    {file_part::screen_matrix, screen_cell_count}, {file_part::border_color, 1}, {file_part::background_color, 1},
    {file_part::padding, 14}, {file_part::color_ram, screen_cell_count},
};
inline constexpr part_size interpaint_hires[] = {
    {file_part::load_address, load_address_size}, {file_part::bitmap, bitmap_size},
    {file_part::screen_matrix, screen_cell_count},
};
inline constexpr part_size interpaint_lores[] = {
    {file_part::load_address, load_address_size}, {file_part::bitmap, bitmap_size},
    {file_part::screen_matrix, screen_cell_count}, {file_part::color_ram, screen_cell_count},
    {file_part::background_color, 1},
};
inline constexpr part_size doodle[] = {
    {file_part::load_address, load_address_size}, {file_part::screen_matrix, screen_cell_count},
    {file_part::padding, 24}, {file_part::bitmap, bitmap_size}, {file_part::padding, 192},
};
inline constexpr part_size image_system_hires[] = {
    {file_part::load_address, load_address_size}, {file_part::bitmap, bitmap_size}, {file_part::padding, 192},
    {file_part::screen_matrix, screen_cell_count},
};
inline constexpr part_size artist_64[] = {
    {file_part::load_address, load_address_size}, {file_part::bitmap, bitmap_size}, {file_part::padding, 192},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::color_ram, screen_cell_count}, {file_part::padding, 23}, {file_part::background_color, 1},
};
inline constexpr part_size blazing_paddles[] = {
    {file_part::load_address, load_address_size}, {file_part::bitmap, bitmap_size}, {file_part::padding, 64},
    {file_part::background_color, 1}, {file_part::padding, 127},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::color_ram, screen_cell_count}, {file_part::padding, 24},
};
inline constexpr part_size vidcom_64[] = {
    {file_part::load_address, load_address_size}, {file_part::color_ram, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::background_color, 1}, {file_part::padding, 23},
    {file_part::bitmap, bitmap_size},
};
inline constexpr part_size image_system_multicolor[] = {
    {file_part::load_address, load_address_size}, {file_part::color_ram, screen_cell_count}, {file_part::padding, 24},
    {file_part::bitmap, bitmap_size}, {file_part::padding, 191}, {file_part::background_color, 1},
    {file_part::screen_matrix, screen_cell_count},
};
// Screen k holds the colours of the pixel rows with r % 8 = k.
inline constexpr part_size fli_graph[] = {
    {file_part::load_address, load_address_size}, {file_part::fli_background_table, 256},
    {file_part::color_ram, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::bitmap, bitmap_size},
};
inline constexpr part_size afli_editor[] = {
    {file_part::load_address, load_address_size},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::bitmap, bitmap_size}, {file_part::padding, 191},
};
// Bitmap 1 is shown with x-scroll 0, bitmap 2 with x-scroll 1.
inline constexpr part_size drazlace[] = {
    {file_part::load_address, load_address_size}, {file_part::color_ram, screen_cell_count}, {file_part::padding, 24},
    {file_part::screen_matrix, screen_cell_count}, {file_part::padding, 24},
    {file_part::bitmap, bitmap_size}, {file_part::background_color, 1}, {file_part::padding, 191},
    {file_part::bitmap, bitmap_size},
};
// clang-format on

}  // namespace file_tables

// Every editor's format, the ones always written first.
std::span<const picture_format_row> picture_formats();

// The row of --formats name `name`, or null.
const picture_format_row* picture_format_by_name(std::string_view name);

// The names --formats takes, for a message: "iph, ipt, dd, ...".
std::string requestable_format_names();

// What a C64 file is by its load address and length: an editor's format
// of the table or one of memlens's own (file_kinds), or none.
struct recognised_file {
    // Its description: "an Art Studio hires picture", "a Koala picture".
    std::string_view description;
    const c64_file_format* format = nullptr;
    picture_kind kind = picture_kind::hires;
    // memlens's own kind, when it is one of them.
    std::optional<file_kind> own_kind;
};

std::optional<recognised_file> recognise_file(std::uint16_t load_address, std::uint64_t size);

// Where the FLI Graph background table keeps the $d021 of pixel row `row`
// (0-199).
constexpr std::size_t fli_background_offset(std::size_t row) {
    return 24 - row / 8 + 25 * (row % 8);
}

}  // namespace memlens
