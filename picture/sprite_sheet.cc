#include "picture/sprite_sheet.h"

#include <algorithm>

namespace memlens {

namespace {

constexpr std::uint8_t dark_grey = 11;
constexpr std::uint8_t white = 1;

}  // namespace

std::size_t sprite_sheet_width(std::size_t columns) {
    return columns * (sprite_cell_width + 1) + 1;
}

std::size_t sprite_sheet_height(std::size_t count, std::size_t columns) {
    const std::size_t rows = (count + columns - 1) / columns;
    return rows * (sprite_cell_height + 1) + 1;
}

indexed_image render_sprite_sheet(std::span<const sheet_sprite> sprites, std::size_t columns,
                                  const sprite_sheet_colors& colors) {
    indexed_image sheet(sprite_sheet_width(columns), sprite_sheet_height(sprites.size(), columns), dark_grey);
    for (std::size_t n = 0; n < sprites.size(); ++n) {
        const sheet_sprite& sprite = sprites[n];
        const std::size_t left = 1 + (n % columns) * (sprite_cell_width + 1);
        const std::size_t top = 1 + (n / columns) * (sprite_cell_height + 1);
        const sprite_multicolors shared = sprite.own_multicolors.value_or(
            sprite_multicolors{.multicolor_1 = colors.multicolor_1, .multicolor_2 = colors.multicolor_2});
        const std::uint8_t multicolor_1 = shared.multicolor_1;
        const std::uint8_t multicolor_2 = shared.multicolor_2;
        const std::array<std::uint8_t, 4> pair_colors = {
            static_cast<std::uint8_t>(colors.background & 0x0f), static_cast<std::uint8_t>(multicolor_1 & 0x0f),
            static_cast<std::uint8_t>(sprite.color & 0x0f), static_cast<std::uint8_t>(multicolor_2 & 0x0f)};
        // The four dots of each value of half a byte, worked out once for
        // the sprite, so that a byte is two copies: a sheet of a whole bank
        // draws 256 sprites.
        std::array<std::array<std::uint8_t, 4>, 16> nibble_dots{};
        for (unsigned nibble = 0; nibble < nibble_dots.size(); ++nibble) {
            for (unsigned dot = 0; dot < 4; ++dot) {
                // A multicolour pair of dots shows the pair's two bits; a
                // single-colour dot is its bit as value 2.
                const unsigned value =
                    sprite.is_multicolor ? (nibble >> (2 - (dot & 2u))) & 3u : ((nibble >> (3 - dot)) & 1u) << 1;
                nibble_dots[nibble][dot] = pair_colors[value];
            }
        }
        for (std::size_t row = 0; row < sprite_cell_height; ++row) {
            std::uint8_t* const row_start = &sheet.at(left, top + row);
            std::uint8_t* out = row_start;
            for (std::size_t byte = 0; byte < sprite_row_bytes; ++byte) {
                const unsigned bits = sprite.data[row * sprite_row_bytes + byte];
                out = std::copy_n(nibble_dots[bits >> 4].begin(), 4, out);
                out = std::copy_n(nibble_dots[bits & 0x0fu].begin(), 4, out);
            }
            if (sprite.is_ghosted) {
                // Every other dot, alternating from row to row, is the
                // background.
                for (std::size_t dot = (row + 1) % 2; dot < sprite_cell_width; dot += 2) {
                    row_start[dot] = pair_colors[0];
                }
            }
        }
    }
    // The white frames go on last, so that the line a framed cell shares
    // with its neighbour is white whichever of the two is drawn later.
    for (std::size_t n = 0; n < sprites.size(); ++n) {
        if (sprites[n].is_framed == false) {
            continue;
        }
        const std::size_t left = (n % columns) * (sprite_cell_width + 1);
        const std::size_t top = (n / columns) * (sprite_cell_height + 1);
        for (std::size_t x = left; x <= left + sprite_cell_width + 1; ++x) {
            sheet.at(x, top) = white;
            sheet.at(x, top + sprite_cell_height + 1) = white;
        }
        for (std::size_t y = top; y <= top + sprite_cell_height + 1; ++y) {
            sheet.at(left, y) = white;
            sheet.at(left + sprite_cell_width + 1, y) = white;
        }
    }
    return sheet;
}

}  // namespace memlens
