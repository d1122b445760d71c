#include "picture/screen_render.h"

#include <vector>

#include "c64/vic_registers.h"
#include "picture/display_mode.h"

namespace memlens {

namespace {

// The vertical scroll value at which the first text row begins on the
// display window's first line.
constexpr int unscrolled_y = 3;
constexpr std::size_t columns = window_columns;
constexpr std::size_t cells = window_columns * window_rows;
// In the extended-colour mode only the low six bits of a code choose the
// character; the top two choose the background register.
constexpr std::uint8_t extended_code_mask = 0x3f;
constexpr unsigned extended_color_shift = 6;
// The code of the space, drawn as background when the ROM is missing.
constexpr std::uint8_t space_code = 0x20;

display_mode mode_of(const vic_instant& state) {
    return memlens::mode_of(state.registers[control_1_register], state.registers[control_2_register]);
}

std::uint8_t color_value(std::uint8_t value) {
    return value & 0x0f;
}

struct graphics_pixel {
    std::uint8_t color = 0;
    // Foreground pixels are in front of sprites whose priority bit is set.
    bool is_foreground = false;
};

// The display window's 320 x 200 pixels before scroll and border, and
// whether a fetch missed the ROM.
struct graphics_layer {
    std::vector<graphics_pixel> pixels = std::vector<graphics_pixel>(window_width * window_height);
    bool misses_rom = false;

    graphics_pixel& at(std::size_t x, std::size_t y) { return pixels[y * window_width + x]; }
};

class graphics_fetcher {
public:
    explicit graphics_fetcher(const vic_instant& state) : state_(state) {
        const std::uint8_t pointers = state.registers[memory_pointers_register];
        screen_ = static_cast<std::uint16_t>((pointers >> 4) * 0x0400);
        characters_ = static_cast<std::uint16_t>(((pointers >> 1) & 7) * 0x0800);
        bitmap_ = (pointers & 0x08) != 0 ? 0x2000 : 0x0000;
    }

    std::uint8_t fetch(std::uint16_t address) {
        if (state_.memory.misses_rom(address)) {
            misses_rom_ = true;
        }
        return state_.memory.fetch(address);
    }

    std::uint8_t screen_code(std::size_t cell) { return fetch(static_cast<std::uint16_t>(screen_ + cell)); }

    // Row r of character `code`. Without the ROM the chip would read, the
    // cell becomes a block of its colour, or background for a space, so
    // that a text screen stays readable as a layout.
    std::uint8_t character_row(std::uint8_t code, std::size_t row) {
        const auto address = static_cast<std::uint16_t>(characters_ + code * cell_size + row);
        if (state_.memory.misses_rom(address)) {
            misses_rom_ = true;
            return code == space_code ? 0x00 : 0xff;
        }
        return state_.memory.fetch(address);
    }

    std::uint8_t bitmap_row(std::size_t cell, std::size_t row) {
        return fetch(static_cast<std::uint16_t>(bitmap_ + cell * cell_size + row));
    }

    std::uint16_t screen_address() const { return screen_; }
    bool misses_rom() const { return misses_rom_; }

private:
    const vic_instant& state_;
    std::uint16_t screen_ = 0;
    std::uint16_t characters_ = 0;
    std::uint16_t bitmap_ = 0;
    bool misses_rom_ = false;
};

// Eight pixels of one bit each, bit 7 leftmost.
void draw_hires(std::uint8_t bits, std::uint8_t one, std::uint8_t zero, graphics_pixel* out) {
    for (unsigned i = 0; i < 8; ++i) {
        const bool is_set = (bits & (0x80u >> i)) != 0;
        out[i] = {is_set ? one : zero, is_set};
    }
}

// Four pixels of two bits each, each two pixels wide, bits 7-6 leftmost;
// pairs 10 and 11 are foreground.
void draw_pairs(std::uint8_t bits, const std::array<std::uint8_t, 4>& colors, graphics_pixel* out) {
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned pair = (unsigned{bits} >> (6u - 2u * i)) & 3u;
        const graphics_pixel pixel{colors[pair], pair >= 2};
        out[2 * i] = pixel;
        out[2 * i + 1] = pixel;
    }
}

graphics_layer draw_graphics(const vic_instant& state) {
    const display_mode mode = mode_of(state);
    const bool is_black = is_invalid(mode);
    const auto& registers = state.registers;
    const auto background = [&](std::size_t n) {
        return is_black ? std::uint8_t{0} : color_value(registers[background_color_register + n]);
    };
    graphics_fetcher fetcher(state);
    graphics_layer layer;
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const std::uint8_t code = fetcher.screen_code(cell);
        const std::uint8_t cell_color = is_black ? std::uint8_t{0} : color_value(state.color_ram[cell]);
        const std::uint8_t high = is_black ? std::uint8_t{0} : static_cast<std::uint8_t>(code >> 4);
        const std::uint8_t low = is_black ? std::uint8_t{0} : color_value(code);
        for (std::size_t row = 0; row < cell_size; ++row) {
            graphics_pixel* out = &layer.at((cell % columns) * cell_size, (cell / columns) * cell_size + row);
            switch (mode) {
            case display_mode::standard_text:
                draw_hires(fetcher.character_row(code, row), cell_color, background(0), out);
                break;
            case display_mode::multicolor_text:
            case display_mode::invalid_multicolor_text: {
                const std::uint8_t character =
                    mode == display_mode::multicolor_text ? code : static_cast<std::uint8_t>(code & extended_code_mask);
                const std::uint8_t bits = fetcher.character_row(character, row);
                // Colour RAM bit 3 makes a cell multicolour; the colour
                // itself then has three bits.
                const std::uint8_t foreground = cell_color & 0x07;
                if ((state.color_ram[cell] & 0x08) != 0) {
                    draw_pairs(bits, {background(0), background(1), background(2), foreground}, out);
                } else {
                    draw_hires(bits, foreground, background(0), out);
                }
                break;
            }
            case display_mode::extended_color_text: {
                const auto character = static_cast<std::uint8_t>(code & extended_code_mask);
                draw_hires(fetcher.character_row(character, row), cell_color, background(code >> extended_color_shift),
                           out);
                break;
            }
            case display_mode::hires_bitmap:
            case display_mode::invalid_hires_bitmap:
                draw_hires(fetcher.bitmap_row(cell, row), high, low, out);
                break;
            case display_mode::multicolor_bitmap:
            case display_mode::invalid_multicolor_bitmap:
                draw_pairs(fetcher.bitmap_row(cell, row), {background(0), high, low, cell_color}, out);
                break;
            }
        }
    }
    layer.misses_rom = fetcher.misses_rom();
    return layer;
}

struct sprite_pixel {
    std::uint8_t color = 0;
    bool is_set = false;
    bool is_behind = false;
};

// The sprites on an image of `width` x `height` whose display window starts
// at (left, top). Drawn from sprite 7 to sprite 0, so that a lower number
// covers a higher one: the front sprite alone then meets the background,
// and a sprite behind the foreground hides the sprites it covers even
// where the foreground hides it, as on the chip.
std::vector<sprite_pixel> draw_sprites(const vic_instant& state, graphics_fetcher& fetcher, std::size_t width,
                                       std::size_t height, std::size_t left, std::size_t top) {
    std::vector<sprite_pixel> layer(width * height);
    const auto& registers = state.registers;
    for (std::size_t n = sprite_count; n-- > 0;) {
        const auto bit = static_cast<std::uint8_t>(1u << n);
        if ((registers[sprite_enable_register] & bit) == 0) {
            continue;
        }
        const std::uint8_t pointer =
            fetcher.fetch(static_cast<std::uint16_t>(fetcher.screen_address() + sprite_pointers_offset + n));
        const auto data = static_cast<std::uint16_t>(pointer * sprite_block_size);
        const unsigned x = registers[2 * n] + ((registers[sprite_x_msb_register] & bit) != 0 ? 256u : 0u);
        const unsigned y = registers[2 * n + 1];
        const std::size_t x_scale = (registers[sprite_x_expand_register] & bit) != 0 ? 2 : 1;
        const std::size_t y_scale = (registers[sprite_y_expand_register] & bit) != 0 ? 2 : 1;
        const bool is_multicolor = (registers[sprite_multicolor_register] & bit) != 0;
        const bool is_behind = (registers[sprite_priority_register] & bit) != 0;
        const std::array<std::uint8_t, 4> pair_colors = {0, color_value(registers[sprite_multicolor_0_register]),
                                                         color_value(registers[sprite_color_register + n]),
                                                         color_value(registers[sprite_multicolor_1_register])};
        // Image position of the sprite's first pixel; may lie left of or
        // above the image.
        const long first_x = static_cast<long>(left) + static_cast<long>(x) - static_cast<long>(sprite_window_x);
        const long first_y = static_cast<long>(top) + static_cast<long>(y) - static_cast<long>(sprite_window_y);
        for (std::size_t row = 0; row < sprite_height; ++row) {
            std::uint32_t dots = 0;
            for (std::size_t i = 0; i < sprite_row_bytes; ++i) {
                dots = (dots << 8) | fetcher.fetch(static_cast<std::uint16_t>(data + row * sprite_row_bytes + i));
            }
            for (std::size_t dot = 0; dot < sprite_width; ++dot) {
                unsigned value = 0;
                if (is_multicolor) {
                    value = (dots >> (sprite_width - 2 - (dot & ~std::size_t{1}))) & 3u;
                } else {
                    value = ((dots >> (sprite_width - 1 - dot)) & 1u) != 0 ? 2u : 0u;
                }
                if (value == 0) {
                    continue;
                }
                for (std::size_t dy = 0; dy < y_scale; ++dy) {
                    for (std::size_t dx = 0; dx < x_scale; ++dx) {
                        const long image_x = first_x + static_cast<long>(dot * x_scale + dx);
                        const long image_y = first_y + static_cast<long>(row * y_scale + dy);
                        if (image_x < 0 || image_y < 0 || image_x >= static_cast<long>(width) ||
                            image_y >= static_cast<long>(height)) {
                            continue;
                        }
                        layer[static_cast<std::size_t>(image_y) * width + static_cast<std::size_t>(image_x)] = {
                            pair_colors[value], true, is_behind};
                    }
                }
            }
        }
    }
    return layer;
}

std::uint8_t mix(const graphics_pixel& graphics, const sprite_pixel& sprite) {
    if (sprite.is_set && !(sprite.is_behind && graphics.is_foreground)) {
        return sprite.color;
    }
    return graphics.color;
}

}  // namespace

screen_picture render_screen(const vic_instant& state, const screen_options& options) {
    graphics_layer graphics = draw_graphics(state);
    graphics_fetcher sprite_fetcher(state);
    const visible_frame& frame = options.frame;
    const std::size_t width = options.shows_border ? frame.width : window_width;
    const std::size_t height = options.shows_border ? frame.height : window_height;
    // Where the display window stands in the picture: the picture itself
    // without the border.
    const pixel_window window = options.shows_border ? display_window_of(frame) : pixel_window{0, 0, width, height};
    const std::size_t left = window.left;
    const std::size_t top = window.top;
    // No layer where no sprite is shown: most screens enable none, and the
    // layer is three bytes a pixel of the frame.
    std::vector<sprite_pixel> sprites;
    if (options.shows_sprites && state.registers[sprite_enable_register] != 0) {
        sprites = draw_sprites(state, sprite_fetcher, width, height, left, top);
    }
    const auto shown_at = [&](const graphics_pixel& pixel, std::size_t x, std::size_t y) {
        return sprites.empty() ? pixel.color : mix(pixel, sprites[y * width + x]);
    };
    screen_picture picture{indexed_image(width, height), graphics.misses_rom || sprite_fetcher.misses_rom()};

    if (options.shows_border == false) {
        for (std::size_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                picture.image.at(x, y) = shown_at(graphics.at(x, y), x, y);
            }
        }
        return picture;
    }

    const auto& registers = state.registers;
    const std::uint8_t control_1 = registers[control_1_register];
    const std::uint8_t control_2 = registers[control_2_register];
    picture.image = indexed_image(width, height, color_value(registers[border_color_register]));
    // With the display disabled the border covers the whole frame, sprites
    // included.
    if ((control_1 & display_enable_bit) == 0) {
        return picture;
    }
    const pixel_window open =
        open_window((control_1 & twenty_five_rows_bit) != 0, (control_2 & forty_columns_bit) != 0);
    const int x_scroll = control_2 & fine_scroll_mask;
    const int y_shift = (control_1 & fine_scroll_mask) - unscrolled_y;
    // Window pixels that the scrolled picture leaves uncovered.
    const graphics_pixel uncovered{
        is_invalid(mode_of(state)) ? std::uint8_t{0} : color_value(registers[background_color_register]), false};
    for (std::size_t y = open.top; y < open.top + open.height; ++y) {
        for (std::size_t x = open.left; x < open.left + open.width; ++x) {
            const int source_x = static_cast<int>(x) - x_scroll;
            const int source_y = static_cast<int>(y) - y_shift;
            const bool is_inside = source_x >= 0 && source_y >= 0 && source_x < static_cast<int>(window_width) &&
                                   source_y < static_cast<int>(window_height);
            const graphics_pixel& shown =
                is_inside ? graphics.at(static_cast<std::size_t>(source_x), static_cast<std::size_t>(source_y))
                          : uncovered;
            const std::size_t frame_x = left + x;
            const std::size_t frame_y = top + y;
            picture.image.at(frame_x, frame_y) = shown_at(shown, frame_x, frame_y);
        }
    }
    return picture;
}

}  // namespace memlens
