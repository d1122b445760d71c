#include "c64/picture_formats.h"

namespace memlens {

namespace {

// clang-format off
constexpr picture_format_row rows[] = {
    {"art", ".art", "an Art Studio hires picture", picture_kind::hires, format_use::always,
     {0x2000, file_tables::art_studio}},
    {"ocp", ".ocp", "an Advanced Art Studio multicolour picture", picture_kind::multicolor, format_use::always,
     {0x2000, file_tables::advanced_art_studio}},
    {"bml", ".bml", "an FLI Graph 2.x (Blackmail FLI) picture", picture_kind::fli, format_use::always,
     {0x3b00, file_tables::fli_graph}},
    {"afl", ".afl", "an AFLI-editor 2.0 picture", picture_kind::afli, format_use::always,
     {0x4000, file_tables::afli_editor}},
    {"drl", ".drl", "a Drazlace interlace picture", picture_kind::interlace, format_use::always,
     {0x5800, file_tables::drazlace}},
    {"iph", ".iph", "an Interpaint hires picture", picture_kind::hires, format_use::on_request,
     {0x4000, file_tables::interpaint_hires}},
    {"ipt", ".ipt", "an Interpaint lores picture", picture_kind::multicolor, format_use::on_request,
     {0x4000, file_tables::interpaint_lores}},
    {"dd", ".dd", "a Doodle picture", picture_kind::hires, format_use::on_request,
     {0x5c00, file_tables::doodle}},
    {"ish", ".ish", "an Image System hires picture", picture_kind::hires, format_use::on_request,
     {0x4000, file_tables::image_system_hires}},
    {"pi", ".pi", "a Blazing Paddles picture", picture_kind::multicolor, format_use::on_request,
     {0xa000, file_tables::blazing_paddles}},
    {"vid", ".vid", "a Vidcom 64 picture", picture_kind::multicolor, format_use::on_request,
     {0x5800, file_tables::vidcom_64}},
    {"a64", ".a64", "an Artist 64 picture", picture_kind::multicolor, format_use::on_request,
     {0x4000, file_tables::artist_64}},
    {"ism", ".ism", "an Image System multicolour picture", picture_kind::multicolor, format_use::on_request,
     {0x3c00, file_tables::image_system_multicolor}},
};
// clang-format on

static_assert(format_size(rows[0].format) == 9009);
static_assert(part_offset(rows[0].format, file_part::border_color) == 2 + 0x2328);
static_assert(format_size(rows[1].format) == 10018);
static_assert(part_offset(rows[1].format, file_part::background_color) == 2 + 0x2329);
static_assert(part_offset(rows[1].format, file_part::color_ram) == 2 + 0x2338);
static_assert(format_size(rows[2].format) == 17474);
static_assert(part_offset(rows[2].format, file_part::color_ram) == 2 + 0x0100);
static_assert(part_offset(rows[2].format, file_part::screen_matrix, 7) == 2 + 0x0500 + 7 * 0x400);
static_assert(part_offset(rows[2].format, file_part::bitmap) == 2 + 0x2500);
static_assert(format_size(rows[3].format) == 16385);
static_assert(part_offset(rows[3].format, file_part::bitmap) == 2 + 0x2000);
static_assert(format_size(rows[4].format) == 18242);
static_assert(part_offset(rows[4].format, file_part::background_color) == 2 + 0x2740);
static_assert(part_offset(rows[4].format, file_part::bitmap, 1) == 2 + 0x2800);
static_assert(format_size(rows[5].format) == 9002);
static_assert(format_size(rows[6].format) == 10003);
static_assert(format_size(rows[7].format) == 9218);
static_assert(part_offset(rows[7].format, file_part::bitmap) == 2 + 1024);
static_assert(format_size(rows[8].format) == 9194);
static_assert(format_size(rows[9].format) == 10242);
static_assert(part_offset(rows[9].format, file_part::background_color) == 2 + 8064);
static_assert(part_offset(rows[9].format, file_part::color_ram) == 2 + 9216);
static_assert(format_size(rows[10].format) == 10050);
static_assert(part_offset(rows[10].format, file_part::bitmap) == 2 + 2048);
static_assert(format_size(rows[11].format) == 10242);
static_assert(part_offset(rows[11].format, file_part::background_color) == 2 + 10239);
static_assert(format_size(rows[12].format) == 10218);
static_assert(part_offset(rows[12].format, file_part::background_color) == 2 + 9215);
static_assert(part_offset(rows[12].format, file_part::screen_matrix) == 2 + 9216);

picture_kind kind_of_own(file_kind kind) {
    switch (kind) {
    case file_kind::koala:
        return picture_kind::multicolor;
    case file_kind::hires:
        return picture_kind::hires;
    case file_kind::petscii:
        return picture_kind::text;
    case file_kind::sprite_set:
        break;
    }
    return picture_kind::sprites;
}

}  // namespace

std::span<const picture_format_row> picture_formats() {
    return rows;
}

const picture_format_row* picture_format_by_name(std::string_view name) {
    for (const picture_format_row& row : rows) {
        if (row.name == name) {
            return &row;
        }
    }
    return nullptr;
}

std::string requestable_format_names() {
    std::string text;
    for (const picture_format_row& row : rows) {
        if (row.use == format_use::on_request) {
            text += (text.empty() ? "" : ", ") + std::string(row.name);
        }
    }
    return text;
}

std::optional<recognised_file> recognise_file(std::uint16_t load_address, std::uint64_t size) {
    for (const file_kind_row& own : file_kinds()) {
        for (const c64_file_format* format : own.formats) {
            if (format != nullptr && format->load_address == load_address && format_size(*format) == size) {
                return recognised_file{.description = own.description,
                                       .format = format,
                                       .kind = kind_of_own(own.kind),
                                       .own_kind = own.kind};
            }
        }
    }
    for (const picture_format_row& row : rows) {
        if (row.format.load_address == load_address && format_size(row.format) == size) {
            return recognised_file{
                .description = row.description, .format = &row.format, .kind = row.kind, .own_kind = std::nullopt};
        }
    }
    return std::nullopt;
}

}  // namespace memlens
