// The sixteen colours of the C64 as RGB values, for pictures drawn on a PC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace memlens {

struct rgb_color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const rgb_color&, const rgb_color&) = default;
};

constexpr std::size_t c64_color_count = 16;

// A palette: the colours by their C64 number (0 black, 1 white, ... 15
// light grey).
using c64_colors = std::array<rgb_color, c64_color_count>;

// The "Pepto" palette, which the pictures take unless the user chooses
// another (picture/palette_choice.h).
extern const c64_colors c64_palette;

// The published name of the measurement that c64_palette holds.
extern const std::string_view c64_palette_name;

}  // namespace memlens
