#include "tests/reference/editor_files.h"

#include <array>
#include <map>

#include "tests/reference/vic_rules.h"

namespace memlens::reference {

namespace {

// Offsets count from the byte after the load address; -1: not in the file.
struct layout {
    const char* format;
    unsigned load;
    std::size_t length;
    long bitmap;
    long screen;
    long color;
    long background;
    bool is_multicolor;
    bool is_fli;
};

// clang-format off
constexpr layout layouts[] = {
    {"art", 0x2000, 9009, 0, 8000, -1, -1, false, false},
    {"ocp", 0x2000, 10018, 0, 8000, 9016, 9001, true, false},
    {"kla", 0x6000, 10003, 0, 8000, 9000, 10000, true, false},
    {"hir", 0x6000, 9003, 0, 8000, -1, -1, false, false},
    {"iph", 0x4000, 9002, 0, 8000, -1, -1, false, false},
    {"ipt", 0x4000, 10003, 0, 8000, 9000, 10000, true, false},
    {"dd", 0x5c00, 9218, 1024, 0, -1, -1, false, false},
    {"ish", 0x4000, 9194, 0, 8192, -1, -1, false, false},
    {"pi", 0xa000, 10242, 0, 8192, 9216, 8064, true, false},
    {"vid", 0x5800, 10050, 2048, 1024, 0, 2024, true, false},
    {"a64", 0x4000, 10242, 0, 8192, 9216, 10239, true, false},
    {"ism", 0x3c00, 10218, 1024, 9216, 0, 9215, true, false},
    {"bml", 0x3b00, 17474, 0x2500, 0x0500, 0x0100, -1, true, true},
    {"afl", 0x4000, 16385, 0x2000, 0x0000, -1, -1, false, true},
    // Drazlace: its first field, bitmap 1, which is shown with x-scroll 0.
    {"drl", 0x5800, 18242, 0x0800, 0x0400, 0x0000, 0x2740, true, false},
};
// clang-format on

std::uint8_t reg(const rip_machine& machine, unsigned address) {
    return machine.vic_registers[address - 0xd000u];
}

std::uint8_t at(std::span<const std::uint8_t> file, long offset) {
    return file[2 + static_cast<std::size_t>(offset)];
}

std::vector<std::uint8_t> art_or_ocp(const rip_machine& machine, bool is_multicolor) {
    const std::uint16_t bank = rip_bank(machine);
    const std::uint16_t bitmap = bitmap_address(bank, reg(machine, 0xd018));
    const std::uint16_t screen = screen_address(bank, reg(machine, 0xd018));
    std::vector<std::uint8_t> file(is_multicolor ? 10018 : 9009, 0);
    file[0] = 0x00;
    file[1] = 0x20;
    for (unsigned i = 0; i < 8000; ++i) {
        file[2 + i] = vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(bitmap + i));
    }
    for (unsigned i = 0; i < 1000; ++i) {
        file[2 + 8000 + i] = vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(screen + i));
    }
    file[2 + 9000] = reg(machine, 0xd020) & 15u;
    if (is_multicolor) {
        file[2 + 9001] = reg(machine, 0xd021) & 15u;
        for (unsigned i = 0; i < 1000; ++i) {
            file[2 + 9016 + i] = machine.color_ram[i] & 15u;
        }
    }
    return file;
}

// CharPad 2.x's project, version 5: the header, the glyphs, their
// attributes (the colour each code shows most, the lowest of a tie; a code
// not shown takes the screen's most common colour), the map in 16 bits.
std::vector<std::uint8_t> charpad(const rip_machine& machine) {
    const std::uint16_t bank = rip_bank(machine);
    const std::uint16_t font = character_set_address(bank, reg(machine, 0xd018));
    const std::uint16_t screen = screen_address(bank, reg(machine, 0xd018));
    const bool is_multicolor = (reg(machine, 0xd016) & 0x10) != 0;
    std::map<unsigned, std::array<unsigned, 16>> by_code;
    std::array<unsigned, 16> all{};
    std::vector<std::uint8_t> codes;
    for (unsigned i = 0; i < 1000; ++i) {
        const std::uint8_t code = vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(screen + i));
        codes.push_back(code);
        by_code[code][machine.color_ram[i] & 15u] += 1;
        all[machine.color_ram[i] & 15u] += 1;
    }
    const auto most = [](const std::array<unsigned, 16>& counts) {
        unsigned best = 0;
        for (unsigned c = 1; c < 16; ++c) {
            if (counts[c] > counts[best]) {
                best = c;
            }
        }
        return static_cast<std::uint8_t>(best);
    };
    const std::uint8_t common = most(all);
    std::vector<std::uint8_t> file = {'C', 'T', 'M', 5};
    file.push_back(reg(machine, 0xd021) & 15u);
    file.push_back(is_multicolor ? reg(machine, 0xd022) & 15u : 0);
    file.push_back(is_multicolor ? reg(machine, 0xd023) & 15u : 0);
    file.push_back(common);
    file.push_back(2);                          // a colour per character
    file.push_back(is_multicolor ? 6 : 2);      // CHAREX, and MCMODE
    file.insert(file.end(), {255, 0, 255, 0});  // 256 characters, 256 tiles
    file.insert(file.end(), {1, 1});            // tiles of 1 x 1
    file.insert(file.end(), {40, 0, 25, 0});
    for (unsigned i = 0; i < 2048; ++i) {
        file.push_back(vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(font + i)));
    }
    for (unsigned code = 0; code < 256; ++code) {
        file.push_back(by_code.contains(code) ? most(by_code[code]) : common);
    }
    for (const std::uint8_t code : codes) {
        file.insert(file.end(), {code, 0});
    }
    return file;
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> expected_editor_files(const rip_machine& machine,
                                                                                     const std::string& stem) {
    const bool ecm = (reg(machine, 0xd011) & 0x40) != 0;
    const bool bmm = (reg(machine, 0xd011) & 0x20) != 0;
    const bool mcm = (reg(machine, 0xd016) & 0x10) != 0;
    if (ecm) {
        return {};
    }
    if (bmm) {
        return {{stem + (mcm ? ".ocp" : ".art"), art_or_ocp(machine, mcm)}};
    }
    const std::uint16_t font = character_set_address(rip_bank(machine), reg(machine, 0xd018));
    if (is_character_rom_address(font) && machine.rom.empty()) {
        return {};
    }
    return {{stem + ".ctm", charpad(machine)}};
}

std::optional<decoded_picture> decode_editor_file(std::span<const std::uint8_t> file) {
    if (file.size() < 2) {
        return std::nullopt;
    }
    const unsigned load = file[0] | (unsigned{file[1]} << 8);
    for (const layout& each : layouts) {
        if (each.load != load || each.length != file.size()) {
            continue;
        }
        decoded_picture picture{each.format, std::vector<std::uint8_t>(320 * 200)};
        for (unsigned y = 0; y < 200; ++y) {
            for (unsigned x = 0; x < 320; ++x) {
                const unsigned cell = (y / 8) * 40 + x / 8;
                const long screen = each.screen + (each.is_fli ? static_cast<long>((y % 8) * 0x400) : 0);
                const std::uint8_t colors = at(file, screen + cell);
                const std::uint8_t byte = at(file, each.bitmap + cell * 8 + y % 8);
                std::uint8_t color = 0;
                if (each.is_multicolor) {
                    const unsigned pair = (byte >> (6 - (x % 8) / 2 * 2)) & 3u;
                    std::uint8_t background = 0;
                    if (each.is_fli) {
                        background = at(file, 24 - y / 8 + 25 * (y % 8));
                    } else {
                        background = at(file, each.background);
                    }
                    const std::uint8_t choices[] = {background, static_cast<std::uint8_t>(colors >> 4), colors,
                                                    at(file, each.color + cell)};
                    color = choices[pair];
                } else {
                    color = ((byte >> (7 - x % 8)) & 1u) != 0 ? static_cast<std::uint8_t>(colors >> 4) : colors;
                }
                picture.pixels[y * 320 + x] = color & 15u;
            }
        }
        return picture;
    }
    return std::nullopt;
}

}  // namespace memlens::reference
