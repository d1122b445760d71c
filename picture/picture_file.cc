#include "picture/picture_file.h"

#include <algorithm>
#include <cassert>

namespace memlens {

namespace {

constexpr std::uint8_t low_nibble(std::uint8_t value) {
    return value & 0x0f;
}

// The colour of pixel (x, y) of a bitmap picture, the bitmap, screen and
// background chosen by the caller.
std::uint8_t bitmap_pixel(const std::array<std::uint8_t, bitmap_size>& bitmap,
                          const std::array<std::uint8_t, screen_cell_count>& screen,
                          const std::array<std::uint8_t, screen_cell_count>& color_ram, std::uint8_t background,
                          bool is_multicolor, std::size_t x, std::size_t y) {
    const std::size_t cell = (y / 8) * 40 + x / 8;
    const std::uint8_t byte = bitmap[cell * 8 + y % 8];
    if (is_multicolor == false) {
        const bool is_set = ((byte >> (7 - x % 8)) & 1) != 0;
        return is_set ? static_cast<std::uint8_t>(screen[cell] >> 4) : low_nibble(screen[cell]);
    }
    const unsigned pair = (byte >> (6 - (x % 8) / 2 * 2)) & 3;
    switch (pair) {
    case 0:
        return low_nibble(background);
    case 1:
        return static_cast<std::uint8_t>(screen[cell] >> 4);
    case 2:
        return low_nibble(screen[cell]);
    default:
        return low_nibble(color_ram[cell]);
    }
}

}  // namespace

std::vector<std::uint8_t> picture_file_bytes(const c64_file_format& format, const picture_parts& parts) {
    std::vector<std::uint8_t> file;
    file.reserve(format_size(format));
    std::size_t bitmaps = 0;
    std::size_t screens = 0;
    const auto append = [&](std::span<const std::uint8_t> bytes) {
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    for (const part_size& part : format.parts) {
        [[maybe_unused]] const std::size_t start = file.size();
        switch (part.part) {
        case file_part::load_address:
            append(load_address_bytes(format));
            break;
        case file_part::bitmap:
            append(parts.bitmaps[std::min(bitmaps++, parts.bitmaps.size() - 1)]);
            break;
        case file_part::screen_matrix:
            append(parts.screens[std::min(screens++, parts.screens.size() - 1)]);
            break;
        case file_part::color_ram:
            for (const std::uint8_t value : parts.color_ram) {
                file.push_back(low_nibble(value));
            }
            break;
        case file_part::border_color:
            file.push_back(low_nibble(parts.border));
            break;
        case file_part::background_color:
            file.push_back(low_nibble(parts.background));
            break;
        case file_part::fli_background_table: {
            std::vector<std::uint8_t> table(part.size, 0);
            for (std::size_t row = 0; row < parts.row_backgrounds.size(); ++row) {
                table[fli_background_offset(row)] = low_nibble(parts.row_backgrounds[row]);
            }
            append(table);
            break;
        }
        case file_part::character_set:
            append(parts.character_set);
            break;
        case file_part::sprite:
        case file_part::sprite_filler:
        case file_part::padding:
            file.insert(file.end(), part.size, 0);
            break;
        }
        assert(file.size() == start + part.size);
    }
    return file;
}

picture_parts picture_parts_of(std::span<const std::uint8_t> file, const c64_file_format& format) {
    assert(file.size() == format_size(format));
    picture_parts parts;
    std::size_t offset = 0;
    std::size_t bitmaps = 0;
    std::size_t screens = 0;
    for (const part_size& part : format.parts) {
        const std::span<const std::uint8_t> bytes = file.subspan(offset, part.size);
        switch (part.part) {
        case file_part::bitmap:
            if (bitmaps < parts.bitmaps.size()) {
                std::copy(bytes.begin(), bytes.end(), parts.bitmaps[bitmaps++].begin());
            }
            break;
        case file_part::screen_matrix:
            if (screens < parts.screens.size()) {
                std::copy(bytes.begin(), bytes.end(), parts.screens[screens++].begin());
            }
            break;
        case file_part::color_ram:
            std::copy(bytes.begin(), bytes.end(), parts.color_ram.begin());
            break;
        case file_part::border_color:
            parts.border = bytes[0];
            break;
        case file_part::background_color:
            parts.background = bytes[0];
            break;
        case file_part::fli_background_table:
            for (std::size_t row = 0; row < parts.row_backgrounds.size(); ++row) {
                parts.row_backgrounds[row] = bytes[fli_background_offset(row)];
            }
            break;
        case file_part::character_set:
            std::copy(bytes.begin(), bytes.end(), parts.character_set.begin());
            break;
        case file_part::load_address:
        case file_part::sprite:
        case file_part::sprite_filler:
        case file_part::padding:
            break;
        }
        offset += part.size;
    }
    return parts;
}

indexed_image render_picture(picture_kind kind, const picture_parts& parts) {
    indexed_image image(40 * 8, picture_rows);
    const bool is_fli = kind == picture_kind::fli || kind == picture_kind::afli;
    const bool is_multicolor =
        kind == picture_kind::multicolor || kind == picture_kind::fli || kind == picture_kind::interlace;
    for (std::size_t y = 0; y < image.height; ++y) {
        const auto& screen = parts.screens[is_fli ? y % fli_screen_count : 0];
        const std::uint8_t background = kind == picture_kind::fli ? parts.row_backgrounds[y] : parts.background;
        for (std::size_t x = 0; x < image.width; ++x) {
            image.at(x, y) = bitmap_pixel(parts.bitmaps[0], screen, parts.color_ram, background, is_multicolor, x, y);
        }
    }
    return image;
}

indexed_image render_interlace_field(const picture_parts& parts, std::size_t field) {
    indexed_image image(40 * 8, picture_rows, low_nibble(parts.background));
    const std::size_t shift = field == 0 ? 0 : 1;
    for (std::size_t y = 0; y < image.height; ++y) {
        for (std::size_t x = 0; x + shift < image.width; ++x) {
            image.at(x + shift, y) = bitmap_pixel(parts.bitmaps[field == 0 ? 0 : 1], parts.screens[0], parts.color_ram,
                                                  parts.background, true, x, y);
        }
    }
    return image;
}

}  // namespace memlens
