/*
 * Builds the expected output files in memory by appending pieces to a byte vector. A builder puts
 * the load address first, then blocks copied out of the machine's RAM. The picture builders close
 * with colour data, the sprite builder puts a filler byte behind each block. The helpers append at
 * the end, so the order of the calls is the layout of the file.
 */
#include "tests/support/expected_files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace memlens::testing {

namespace {

constexpr std::size_t bitmap_length = 8000;
constexpr std::size_t screen_length = 1000;
constexpr std::size_t font_length = 2048;
constexpr std::size_t sprite_length = 63;
constexpr std::size_t border_register = 0x20;
constexpr std::size_t background_register = 0x21;

// The low byte comes first, so 0x6000 is stored as 00 60.
void put_load_address(bytes& file, std::uint16_t address) {
    file.push_back(static_cast<std::uint8_t>(address & 0xff));
    file.push_back(static_cast<std::uint8_t>(address >> 8));
}

// A block that would leave the 64 KiB is a mistake in the test's own
// addresses, not something the program could be expected to write.
void put_ram(bytes& file, const c64_machine& machine, std::uint16_t address, std::size_t length) {
    // The sum is taken in std::size_t because 16 bits would wrap: 0xffff + 63 is 65598 here and is
    // refused, while 0xe000 + 8000 is 65344 and passes.
    const std::size_t end = std::size_t{address} + length;
    if (end > machine.ram.size()) {
        // ADD_FAILURE does not stop the test. The caller goes on building, and the file is shorter
        // by this block.
        ADD_FAILURE() << "expected block at " << address << " of " << length << " bytes leaves the RAM";
        return;
    }
    file.insert(file.end(), machine.ram.begin() + address, machine.ram.begin() + static_cast<std::ptrdiff_t>(end));
}

// The Koala file ends with the background colour, the others with the
// border colour.
void put_colors(bytes& file, const c64_machine& machine, bool has_color_ram, std::size_t last_register) {
    if (has_color_ram) {
        file.insert(file.end(), machine.color_ram.begin(), machine.color_ram.end());
    }
    file.push_back(machine.vic_registers[last_register]);
}

bytes bitmap_file(const c64_machine& machine, std::uint16_t bitmap, std::uint16_t screen, bool has_color_ram) {
    bytes file;
    put_load_address(file, 0x6000);
    put_ram(file, machine, bitmap, bitmap_length);
    put_ram(file, machine, screen, screen_length);
    // The one flag decides both the colour RAM and the closing register. Koala comes to 2 + 8000 +
    // 1000 + 1000 + 1 = 10003 bytes, hires to 9003.
    put_colors(file, machine, has_color_ram, has_color_ram ? background_register : border_register);
    return file;
}

}  // namespace

bytes koala_file(const c64_machine& machine, std::uint16_t bitmap, std::uint16_t screen) {
    return bitmap_file(machine, bitmap, screen, true);
}

bytes hires_file(const c64_machine& machine, std::uint16_t bitmap, std::uint16_t screen) {
    return bitmap_file(machine, bitmap, screen, false);
}

bytes petscii_file(const c64_machine& machine, std::optional<std::uint16_t> font, std::uint16_t screen) {
    bytes file;
    put_load_address(file, 0x3000);
    if (font.has_value()) {
        put_ram(file, machine, *font, font_length);
    }
    put_ram(file, machine, screen, screen_length);
    put_colors(file, machine, true, border_register);
    return file;
}

bytes sprite_file(const c64_machine& machine, const std::array<std::uint16_t, 8>& sprites) {
    bytes file;
    put_load_address(file, 0x2000);
    for (const std::uint16_t sprite : sprites) {
        put_ram(file, machine, sprite, sprite_length);
        // The filler rounds a sprite up to 64 bytes, so eight of them give 2 + 8 * 64 = 514 bytes.
        file.push_back(0);
    }
    return file;
}

std::set<std::string> names_in(const std::string& directory) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_FALSE(error) << "cannot list " << directory << ": " << error.message();
    return names;
}

}  // namespace memlens::testing
