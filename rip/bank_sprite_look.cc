#include "rip/bank_sprite_look.h"

#include <optional>

namespace memlens {

namespace {

std::uint8_t low_nibble(std::uint8_t value) {
    return static_cast<std::uint8_t>(value & 0x0f);
}

// The bit pairs (1 to 3) a multicolour block holds, or whether a hires one
// holds a set dot (as pair 2, its colour's).
std::array<bool, 4> values_in(const std::array<std::uint8_t, 63>& block, bool is_multicolor) {
    std::array<bool, 4> present{};
    for (const std::uint8_t byte : block) {
        if (is_multicolor) {
            for (unsigned shift = 0; shift < 8; shift += 2) {
                present[(byte >> shift) & 3u] = true;
            }
        } else if (byte != 0) {
            present[2] = true;
        }
    }
    return present;
}

}  // namespace

bank_sprite_look look_of_bank(const std::array<std::uint8_t, vic_register_count>& registers,
                              const std::array<std::uint8_t, sprite_count>& pointers,
                              std::span<const std::array<std::uint8_t, 63>, bank_block_count> blocks) {
    const auto is_bit = [&](std::size_t reg, std::size_t n) {
        return (registers[reg] & (1u << n)) != 0;
    };
    const auto color_of = [&](std::size_t n) {
        return low_nibble(registers[sprite_color_register + n]);
    };
    std::size_t enabled = 0;
    std::size_t enabled_multicolor = 0;
    for (std::size_t n = 0; n < sprite_count; ++n) {
        if (is_bit(sprite_enable_register, n)) {
            enabled += 1;
            enabled_multicolor += is_bit(sprite_multicolor_register, n) ? 1u : 0u;
        }
    }
    const bool others_multicolor = 2 * enabled_multicolor > enabled;
    // The first enabled sprite of the others' mode gives their colour;
    // sprite 1 when none is enabled.
    std::size_t model = 0;
    for (std::size_t n = sprite_count; n-- > 0;) {
        if (is_bit(sprite_enable_register, n) && is_bit(sprite_multicolor_register, n) == others_multicolor) {
            model = n;
        }
    }
    bank_sprite_look look;
    look.other_blocks_color = color_of(model);
    for (std::size_t block = 0; block < bank_block_count; ++block) {
        std::optional<std::size_t> shown_as;
        for (std::size_t n = 0; n < sprite_count; ++n) {
            const bool is_better =
                shown_as.has_value() == false ||
                (is_bit(sprite_enable_register, *shown_as) == false && is_bit(sprite_enable_register, n));
            if (pointers[n] == block && is_better) {
                shown_as = n;
            }
        }
        look.register_color[block] = shown_as.has_value() ? color_of(*shown_as) : look.other_blocks_color;
        look.is_multicolor[block] =
            shown_as.has_value() ? is_bit(sprite_multicolor_register, *shown_as) : others_multicolor;
    }
    const std::uint8_t background = low_nibble(registers[background_color_register]);
    const std::uint8_t multicolor_1 = low_nibble(registers[sprite_multicolor_0_register]);
    const std::uint8_t multicolor_2 = low_nibble(registers[sprite_multicolor_0_register + 1]);
    bool hides = enabled == 0;
    for (std::size_t block = 0; block < bank_block_count && hides == false; ++block) {
        const std::array<bool, 4> present = values_in(blocks[block], look.is_multicolor[block]);
        const std::array<std::uint8_t, 4> colors = {background, multicolor_1, look.register_color[block], multicolor_2};
        for (std::size_t value = 1; value < present.size(); ++value) {
            hides = hides || (present[value] && colors[value] == background);
        }
    }
    look.is_neutral = hides;
    if (hides) {
        look.background = neutral_background;
        look.multicolor_1 = neutral_multicolor_1;
        look.multicolor_2 = neutral_multicolor_2;
        look.shown_color.fill(neutral_color);
    } else {
        look.background = background;
        look.multicolor_1 = multicolor_1;
        look.multicolor_2 = multicolor_2;
        look.shown_color = look.register_color;
    }
    return look;
}

}  // namespace memlens
