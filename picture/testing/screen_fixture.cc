#include "picture/testing/screen_fixture.h"

#include "picture/png_encode.h"
#include "picture/testing/decoded_png.h"

namespace memlens::testing {

namespace {

constexpr std::uint16_t screen_offset = 0x0400;
constexpr std::uint16_t data_offset = 0x2000;

}  // namespace

screen_fixture::screen_fixture() {
    vic(0xd011) = 0x1b;
    vic(0xd016) = 0x08;
    vic(0xd018) = 0x18;
}

void screen_fixture::cell(std::size_t cell, std::uint8_t code, std::uint8_t color) {
    in_bank(static_cast<std::uint16_t>(screen_offset + cell)) = code;
    color_ram.at(cell) = color;
}

void screen_fixture::character_row(std::uint8_t code, std::size_t row, std::uint8_t bits) {
    in_bank(static_cast<std::uint16_t>(data_offset + std::size_t{code} * 8 + row)) = bits;
}

void screen_fixture::bitmap_row(std::size_t cell, std::size_t row, std::uint8_t bits) {
    in_bank(static_cast<std::uint16_t>(data_offset + cell * 8 + row)) = bits;
}

void screen_fixture::sprite(std::size_t n, unsigned x, std::uint8_t y, std::uint8_t pointer,
                            const std::vector<std::uint32_t>& rows) {
    const auto bit = static_cast<std::uint8_t>(1u << n);
    vic(0xd015) |= bit;
    vic(static_cast<unsigned>(0xd000 + 2 * n)) = static_cast<std::uint8_t>(x & 0xff);
    vic(static_cast<unsigned>(0xd001 + 2 * n)) = y;
    if (x > 0xff) {
        vic(0xd010) |= bit;
    } else {
        vic(0xd010) &= static_cast<std::uint8_t>(~bit);
    }
    in_bank(static_cast<std::uint16_t>(screen_offset + 0x3f8 + n)) = pointer;
    for (std::size_t row = 0; row < 21; ++row) {
        const std::uint32_t dots = row < rows.size() ? rows[row] : 0;
        for (std::size_t i = 0; i < 3; ++i) {
            in_bank(static_cast<std::uint16_t>(std::size_t{pointer} * 64 + row * 3 + i)) =
                static_cast<std::uint8_t>(dots >> (16 - 8 * i));
        }
    }
}

vic_instant screen_fixture::state() const {
    return vic_instant{
        registers, color_ram,
        vic_memory(std::span<const std::uint8_t, c64_ram_size>(ram), bank, rom.has_value() ? &*rom : nullptr)};
}

screen_picture screen_fixture::render(const screen_options& options) const {
    return render_screen(state(), options);
}

indexed_image screen_fixture::drawn(const screen_options& options) const {
    return c64_picture(encode_png(render(options).image));
}

}  // namespace memlens::testing
