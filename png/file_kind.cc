/*
 * Sorts input files by the end of their name and then by their length, using one table with a row
 * for each kind that has a fixed format. A name that matches no row counts as a snapshot, which
 * has no row itself, so the lookups by kind treat a missing row as the snapshot case. The table's
 * texts and the sizes computed from its formats also supply the wording of refusals.
 */
#include "png/file_kind.h"

#include <array>
#include <string>

namespace memlens {

namespace {

struct kind_row {
    file_kind kind;
    std::string_view text;
    // Every format of the kind; they share the suffix.
    std::array<const c64_file_format*, 2> formats;
};

// The PETSCII screen's two lengths are its two forms: with the character
// set, and without it when the chip read the ROM.
const std::array<kind_row, 4> kinds = {{
    {file_kind::koala, "a Koala picture", {&koala_format, nullptr}},
    {file_kind::hires, "a hires picture", {&hires_format, nullptr}},
    {file_kind::petscii, "a PETSCII screen", {&petscii_format, &petscii_without_font_format}},
    {file_kind::sprite_set, "a sprite set", {&sprite_set_format, nullptr}},
}};

const kind_row* row_of(file_kind kind) {
    for (const kind_row& row : kinds) {
        if (row.kind == kind) {
            return &row;
        }
    }
    // Null stands for file_kind::snapshot; callers test for it before they use the row.
    return nullptr;
}

}  // namespace

file_kind kind_by_name(std::string_view name) {
    for (const kind_row& row : kinds) {
        // The first format speaks for the row, so it must never be null.
        if (name.ends_with(row.formats[0]->suffix)) {
            return row.kind;
        }
    }
    return file_kind::snapshot;
}

const c64_file_format* format_by_size(file_kind kind, std::uint64_t size) {
    const kind_row* row = row_of(kind);
    if (row == nullptr) {
        return nullptr;
    }
    for (const c64_file_format* format : row->formats) {
        // The second slot is null for kinds with one form, hence the test before format_size.
        if (format != nullptr && format_size(*format) == size) {
            return format;
        }
    }
    return nullptr;
}

std::string_view kind_text(file_kind kind) {
    const kind_row* row = row_of(kind);
    return row == nullptr ? "a snapshot" : row->text;
}

std::string kind_sizes_text(file_kind kind) {
    const kind_row* row = row_of(kind);
    std::string text;
    if (row == nullptr) {
        return text;
    }
    for (const c64_file_format* format : row->formats) {
        if (format != nullptr) {
            // The separator goes in only after a first size: "4051", then "4051 or 2003".
            text += (text.empty() ? "" : " or ") + std::to_string(format_size(*format));
        }
    }
    return text + " bytes";
}

}  // namespace memlens
