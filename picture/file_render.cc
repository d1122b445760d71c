#include "picture/file_render.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace memlens {

namespace {

// The parts go where a C64 program would show them from: bank 1, which
// sees no ROM, screen matrix at $0400 and bitmap or character set at $2000
// of the bank ($d018 = $18). The PETSCII screen without its character set
// stays in bank 0, where the chip sees the ROM at $1000 and $1800.
constexpr std::uint16_t ram_bank = 0x4000;
constexpr std::uint16_t rom_bank = 0x0000;
constexpr std::uint16_t screen_offset = 0x0400;
constexpr std::uint16_t data_offset = 0x2000;
constexpr std::uint8_t screen_and_data_pointers = 0x18;
constexpr std::uint8_t screen_and_upper_rom_pointers = 0x14;  // $1000
constexpr std::uint8_t screen_and_lower_rom_pointers = 0x16;  // $1800

// $d011 and $d016: display on, 25 rows, 40 columns, unscrolled.
constexpr std::uint8_t text_control_1 = 0x1b;
constexpr std::uint8_t bitmap_control_1 = 0x3b;
constexpr std::uint8_t hires_control_2 = 0x08;
constexpr std::uint8_t multicolor_control_2 = 0x18;

constexpr std::uint8_t dark_grey = 11;
constexpr std::uint8_t white = 1;
constexpr std::uint8_t black = 0;

// A C64 set up to show one file's parts.
class staged_screen {
public:
    staged_screen(std::uint16_t bank, const character_rom* rom)
        : ram_(c64_ram_size),
          state_{{}, {}, vic_memory(std::span<const std::uint8_t, c64_ram_size>(ram_), bank, rom)},
          bank_(bank) {}

    staged_screen(const staged_screen&) = delete;
    staged_screen& operator=(const staged_screen&) = delete;

    // Copies the `part` of `file` to `offset` in the bank.
    void place(std::span<const std::uint8_t> file, const c64_file_format& format, file_part part,
               std::uint16_t offset) {
        const std::span<const std::uint8_t> bytes = part_bytes(file, format, part);
        std::copy(bytes.begin(), bytes.end(), ram_.begin() + bank_ + offset);
    }

    void place_color_ram(std::span<const std::uint8_t> file, const c64_file_format& format) {
        const std::span<const std::uint8_t> bytes = part_bytes(file, format, file_part::color_ram);
        std::copy(bytes.begin(), bytes.end(), state_.color_ram.begin());
    }

    std::uint8_t& vic(unsigned c64_register) { return state_.registers.at(c64_register - 0xd000); }

    screen_picture render() const { return render_screen(state_, {.shows_border = false, .shows_sprites = false}); }

private:
    std::vector<std::uint8_t> ram_;
    vic_instant state_;
    std::uint16_t bank_;
};

std::uint8_t part_byte(std::span<const std::uint8_t> file, const c64_file_format& format, file_part part) {
    return part_bytes(file, format, part)[0];
}

}  // namespace

indexed_image render_koala(std::span<const std::uint8_t> file) {
    assert(file.size() == format_size(koala_format));
    staged_screen screen(ram_bank, nullptr);
    screen.place(file, koala_format, file_part::bitmap, data_offset);
    screen.place(file, koala_format, file_part::screen_matrix, screen_offset);
    screen.place_color_ram(file, koala_format);
    screen.vic(0xd011) = bitmap_control_1;
    screen.vic(0xd016) = multicolor_control_2;
    screen.vic(0xd018) = screen_and_data_pointers;
    screen.vic(0xd021) = part_byte(file, koala_format, file_part::background_color);
    return screen.render().image;
}

indexed_image render_hires(std::span<const std::uint8_t> file) {
    assert(file.size() == format_size(hires_format));
    staged_screen screen(ram_bank, nullptr);
    screen.place(file, hires_format, file_part::bitmap, data_offset);
    screen.place(file, hires_format, file_part::screen_matrix, screen_offset);
    screen.vic(0xd011) = bitmap_control_1;
    screen.vic(0xd016) = hires_control_2;
    screen.vic(0xd018) = screen_and_data_pointers;
    return screen.render().image;
}

screen_picture render_petscii(std::span<const std::uint8_t> file, const c64_file_format& format,
                              const character_rom* rom, const petscii_picture_options& options) {
    assert(file.size() == format_size(format));
    const bool has_character_set = has_part(format, file_part::character_set);
    staged_screen screen(has_character_set ? ram_bank : rom_bank, rom);
    screen.place(file, format, file_part::screen_matrix, screen_offset);
    screen.place_color_ram(file, format);
    if (has_character_set) {
        screen.place(file, format, file_part::character_set, data_offset);
        screen.vic(0xd018) = screen_and_data_pointers;
    } else {
        screen.vic(0xd018) =
            options.rom_half == rom_half::upper_case ? screen_and_upper_rom_pointers : screen_and_lower_rom_pointers;
    }
    screen.vic(0xd011) = text_control_1;
    screen.vic(0xd016) = options.is_multicolor ? multicolor_control_2 : hires_control_2;
    screen.vic(0xd021) = options.background;
    screen.vic(0xd022) = options.multicolor_1;
    screen.vic(0xd023) = options.multicolor_2;
    return screen.render();
}

indexed_image render_sprite_set(std::span<const std::uint8_t> file, std::uint8_t background) {
    assert(file.size() == format_size(sprite_set_format));
    const std::uint8_t paper = background & 0x0f;
    const std::uint8_t ink = paper == white ? black : white;
    indexed_image image(sprite_set_width, sprite_set_height, dark_grey);
    for (std::size_t n = 0; n < sprite_count; ++n) {
        const std::span<const std::uint8_t> sprite =
            file.subspan(part_offset(sprite_set_format, file_part::sprite, n), sprite_data_size);
        const std::size_t left = 1 + n * (sprite_width + 1);
        for (std::size_t y = 0; y < sprite_height; ++y) {
            for (std::size_t x = 0; x < sprite_width; ++x) {
                const std::uint8_t byte = sprite[y * sprite_row_bytes + x / 8];
                const bool is_set = (byte & (0x80u >> (x % 8))) != 0;
                image.at(left + x, 1 + y) = is_set ? ink : paper;
            }
        }
    }
    return image;
}

}  // namespace memlens
