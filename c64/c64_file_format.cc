#include "c64/c64_file_format.h"

#include <cassert>

namespace memlens {

namespace {

// The PETSCII screen's two lengths are its two forms: with the character
// set, and without it when the chip read the ROM.
constexpr std::array<file_kind_row, 4> kinds = {{
    {file_kind::koala, "-koala.kla", "a Koala picture", {&koala_format, nullptr}},
    {file_kind::hires, "-hires.hir", "a hires picture", {&hires_format, nullptr}},
    {file_kind::petscii, "-petscii.bin", "a PETSCII screen", {&petscii_format, &petscii_without_character_set_format}},
    {file_kind::sprite_set, "-spriteset.spr", "a sprite set", {&sprite_set_format, nullptr}},
}};

}  // namespace

std::span<const std::uint8_t> part_bytes(std::span<const std::uint8_t> file, const c64_file_format& format,
                                         file_part part) {
    assert(file.size() == format_size(format));
    for (const part_size& each : format.parts) {
        if (each.part == part) {
            return file.subspan(part_offset(format, part), each.size);
        }
    }
    assert(false && "the format has the part");
    return {};
}

std::span<const file_kind_row> file_kinds() {
    return kinds;
}

const file_kind_row& kind_row(file_kind kind) {
    for (const file_kind_row& row : kinds) {
        if (row.kind == kind) {
            return row;
        }
    }
    assert(false && "every kind has its row");
    return kinds[0];
}

const file_kind_row* kind_by_name(std::string_view name) {
    for (const file_kind_row& row : kinds) {
        if (name.ends_with(row.suffix)) {
            return &row;
        }
    }
    return nullptr;
}

const c64_file_format* format_by_size(const file_kind_row& row, std::uint64_t size) {
    for (const c64_file_format* format : row.formats) {
        if (format != nullptr && format_size(*format) == size) {
            return format;
        }
    }
    return nullptr;
}

std::string sizes_text(const file_kind_row& row) {
    std::string text;
    for (const c64_file_format* format : row.formats) {
        if (format != nullptr) {
            text += (text.empty() ? "" : " or ") + std::to_string(format_size(*format));
        }
    }
    return text + " bytes";
}

}  // namespace memlens
