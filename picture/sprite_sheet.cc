#include "picture/sprite_sheet.h"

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
        for (std::size_t row = 0; row < sprite_cell_height; ++row) {
            const std::uint32_t dots = (std::uint32_t{sprite.data[row * 3]} << 16) |
                                       (std::uint32_t{sprite.data[row * 3 + 1]} << 8) | sprite.data[row * 3 + 2];
            for (std::size_t dot = 0; dot < sprite_cell_width; ++dot) {
                unsigned value = 0;
                if (sprite.is_multicolor) {
                    value = (dots >> (sprite_cell_width - 2 - (dot & ~std::size_t{1}))) & 3u;
                } else {
                    value = ((dots >> (sprite_cell_width - 1 - dot)) & 1u) != 0 ? 2u : 0u;
                }
                if (sprite.is_ghosted && (dot + row) % 2 == 1) {
                    value = 0;
                }
                sheet.at(left + dot, top + row) = pair_colors[value];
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
