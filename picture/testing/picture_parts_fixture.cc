#include "picture/testing/picture_parts_fixture.h"

namespace memlens::testing {

picture_parts patterned_picture_parts(unsigned seed) {
    picture_parts parts;
    for (std::size_t i = 0; i < bitmap_size; ++i) {
        parts.bitmaps[0][i] = static_cast<std::uint8_t>(i * (4 + seed) + i / 320 * 3);
        parts.bitmaps[1][i] = static_cast<std::uint8_t>(~parts.bitmaps[0][i] + seed);
    }
    for (std::size_t k = 0; k < parts.screens.size(); ++k) {
        for (std::size_t i = 0; i < screen_cell_count; ++i) {
            parts.screens[k][i] = static_cast<std::uint8_t>(i * (22 + seed) + k * 41 + 1);
        }
    }
    for (std::size_t i = 0; i < screen_cell_count; ++i) {
        parts.color_ram[i] = static_cast<std::uint8_t>((i * 3 + 7 + seed) % 16);
    }
    for (std::size_t r = 0; r < parts.row_backgrounds.size(); ++r) {
        parts.row_backgrounds[r] = static_cast<std::uint8_t>((r * 5 + seed) % 16);
    }
    parts.border = 2;
    parts.background = 11;
    return parts;
}

}  // namespace memlens::testing
