#include "picture/character_set_sheet.h"

namespace memlens {

namespace {

constexpr std::uint8_t dark_grey = 11;
// In the extended-colour mode the top two bits of a code choose the
// background and only the low six the character.
constexpr std::uint8_t extended_code_mask = 0x3f;
constexpr unsigned extended_color_shift = 6;
// Colour RAM bit 3 makes a multicolour text cell out of bit pairs.
constexpr std::uint8_t multicolor_cell_bit = 0x08;

// The eight colours of one character row.
std::array<std::uint8_t, 8> row_colors(display_mode mode, std::span<const std::uint8_t, 2048> character_set,
                                       const character_set_sheet_colors& colors, unsigned code, std::size_t row) {
    const std::uint8_t k = colors.cell_color[code] & 0x0f;
    std::array<std::uint8_t, 8> out{};
    const auto hires = [&](std::uint8_t bits, std::uint8_t one, std::uint8_t zero) {
        for (unsigned i = 0; i < 8; ++i) {
            out[i] = (bits & (0x80u >> i)) != 0 ? one : zero;
        }
    };
    const auto background = [&](unsigned n) {
        return static_cast<std::uint8_t>(colors.background[n] & 0x0f);
    };
    switch (mode) {
    case display_mode::extended_color_text: {
        const unsigned character = code & extended_code_mask;
        hires(character_set[character * 8 + row], k, background(code >> extended_color_shift));
        break;
    }
    case display_mode::multicolor_text:
    case display_mode::invalid_multicolor_text: {
        const std::uint8_t bits = character_set[code * 8 + row];
        const auto foreground = static_cast<std::uint8_t>(k & 0x07);
        if ((k & multicolor_cell_bit) == 0) {
            hires(bits, foreground, background(0));
            break;
        }
        const std::array<std::uint8_t, 4> pairs = {background(0), background(1), background(2), foreground};
        for (unsigned i = 0; i < 4; ++i) {
            const unsigned pair = (unsigned{bits} >> (6u - 2u * i)) & 3u;
            out[2 * i] = pairs[pair];
            out[2 * i + 1] = pairs[pair];
        }
        break;
    }
    default:
        hires(character_set[code * 8 + row], k, background(0));
        break;
    }
    return out;
}

}  // namespace

indexed_image render_character_set_sheet(display_mode mode, std::span<const std::uint8_t, 2048> character_set,
                                         const character_set_sheet_colors& colors) {
    indexed_image sheet(character_set_sheet_size, character_set_sheet_size, dark_grey);
    for (unsigned code = 0; code < 256; ++code) {
        const std::size_t left = 1 + (code % character_set_sheet_columns) * (character_set_sheet_cell + 1);
        const std::size_t top = 1 + (code / character_set_sheet_columns) * (character_set_sheet_cell + 1);
        for (std::size_t row = 0; row < character_set_sheet_cell; ++row) {
            const std::array<std::uint8_t, 8> pixels = row_colors(mode, character_set, colors, code, row);
            for (std::size_t x = 0; x < character_set_sheet_cell; ++x) {
                sheet.at(left + x, top + row) = pixels[x];
            }
        }
    }
    return sheet;
}

}  // namespace memlens
