#include "machine/vic_graphics_dot.h"

namespace memlens {

namespace {

// Colour RAM bit 3 makes a multicolour text cell draw bit pairs; the
// remaining three bits are its colour.
constexpr std::uint8_t multicolor_cell_bit = 0x08;
constexpr std::uint8_t cell_color_mask = 0x07;
// In the extended-colour mode a code's top two bits choose the background.
constexpr unsigned extended_color_shift = 6;

bool bit_at(std::uint8_t bits, unsigned position) {
    return (bits & (0x80u >> position)) != 0;
}

// Pairs are two pixels wide and start at the fetch's first pixel.
unsigned pair_at(std::uint8_t bits, unsigned position) {
    return (unsigned{bits} >> (6u - 2u * (position / 2u))) & 3u;
}

graphics_dot hires(std::uint8_t bits, unsigned position, graphics_dot one, graphics_dot zero) {
    const bool is_set = bit_at(bits, position);
    graphics_dot dot = is_set ? one : zero;
    dot.is_foreground = is_set;
    return dot;
}

graphics_dot pairs(std::uint8_t bits, unsigned position, const std::array<graphics_dot, 4>& choices) {
    const unsigned pair = pair_at(bits, position);
    graphics_dot dot = choices[pair];
    dot.is_foreground = pair >= 2;
    return dot;
}

graphics_dot cell(std::uint8_t color) {
    return {.color = color};
}

}  // namespace

graphics_dot graphics_dot_of(const graphics_fetch& fetch, unsigned position,
                             const std::array<std::uint8_t, 4>& backgrounds) {
    const auto background = [&backgrounds](unsigned n) {
        return graphics_dot{.color = backgrounds[n], .background = static_cast<int>(n)};
    };
    const std::uint8_t cell_color = fetch.color & 0x0f;
    const auto high = static_cast<std::uint8_t>(fetch.code >> 4);
    const auto low = static_cast<std::uint8_t>(fetch.code & 0x0f);
    const bool is_multicolor_cell = (fetch.color & multicolor_cell_bit) != 0;
    switch (fetch.mode) {
    case display_mode::standard_text:
        return hires(fetch.bits, position, cell(cell_color), background(0));
    case display_mode::multicolor_text: {
        const graphics_dot foreground = cell(cell_color & cell_color_mask);
        if (is_multicolor_cell) {
            return pairs(fetch.bits, position, {background(0), background(1), background(2), foreground});
        }
        return hires(fetch.bits, position, foreground, background(0));
    }
    case display_mode::extended_color_text:
        return hires(fetch.bits, position, cell(cell_color), background(fetch.code >> extended_color_shift));
    case display_mode::hires_bitmap:
        return hires(fetch.bits, position, cell(high), cell(low));
    case display_mode::multicolor_bitmap:
        return pairs(fetch.bits, position, {background(0), cell(high), cell(low), cell(cell_color)});
    case display_mode::invalid_multicolor_text:
        if (is_multicolor_cell) {
            return {0, pair_at(fetch.bits, position) >= 2};
        }
        return {0, bit_at(fetch.bits, position)};
    case display_mode::invalid_hires_bitmap:
        return {0, bit_at(fetch.bits, position)};
    case display_mode::invalid_multicolor_bitmap:
        return {0, pair_at(fetch.bits, position) >= 2};
    }
    return {};
}

}  // namespace memlens
