#include "tests/reference/rip_reference.h"

#include <array>
#include <nlohmann/json.hpp>

#include "tests/reference/vic_rules.h"

namespace memlens::reference {

namespace {

constexpr std::uint8_t dark_grey = 11;
constexpr std::uint8_t white = 1;
constexpr std::uint8_t light_blue = 14;

std::uint8_t reg(const rip_machine& machine, unsigned address) {
    return machine.vic_registers[address - 0xd000u];
}

bool sprite_bit(const rip_machine& machine, unsigned address, unsigned sprite) {
    return ((unsigned{reg(machine, address)} >> sprite) & 1u) != 0;
}

std::uint16_t screen_of(const rip_machine& machine) {
    return screen_address(rip_bank(machine), reg(machine, 0xd018));
}

std::uint8_t attribute_of(const rip_machine& machine, unsigned sprite) {
    return static_cast<std::uint8_t>((reg(machine, 0xd027 + sprite) & 15u) |
                                     (sprite_bit(machine, 0xd01c, sprite) ? 0x80u : 0u));
}

std::vector<std::uint8_t> pad_header(const rip_machine& machine) {
    return {static_cast<std::uint8_t>(reg(machine, 0xd021) & 15u),
            static_cast<std::uint8_t>(reg(machine, 0xd025) & 15u),
            static_cast<std::uint8_t>(reg(machine, 0xd026) & 15u)};
}

// A sprite dot's colour: data at C64 address `data`, in the chip's view.
std::uint8_t sprite_dot(const rip_machine& machine, std::uint16_t data, bool is_multicolor, std::uint8_t color,
                        std::size_t x, std::size_t y) {
    if (is_multicolor) {
        const std::uint8_t byte = vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(data + y * 3 + x / 8));
        const unsigned pair = (byte >> (6 - (x % 8) / 2 * 2)) & 3u;
        const std::uint8_t colors[] = {static_cast<std::uint8_t>(reg(machine, 0xd021) & 15u),
                                       static_cast<std::uint8_t>(reg(machine, 0xd025) & 15u),
                                       static_cast<std::uint8_t>(color & 15u),
                                       static_cast<std::uint8_t>(reg(machine, 0xd026) & 15u)};
        return colors[pair];
    }
    const std::uint8_t byte = vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(data + y * 3 + x / 8));
    return ((byte >> (7 - x % 8)) & 1u) != 0 ? static_cast<std::uint8_t>(color & 15u)
                                             : static_cast<std::uint8_t>(reg(machine, 0xd021) & 15u);
}

// The block the chip's pointer n selects: the pointer read in its view.
std::uint8_t chip_pointer(const rip_machine& machine, unsigned sprite) {
    return vic_byte(machine.ram, machine.rom, sprite_pointer_address(screen_of(machine), sprite));
}

// How the bank sheet shows a block: the sprite a pointer shows it as (an
// enabled one before one that is off, the lower number first), else the
// mode of most enabled sprites (hires on a tie) in the colour of the first
// enabled sprite of that mode.
struct block_look {
    bool is_multicolor = false;
    std::uint8_t color = 0;
};

block_look register_look(const rip_machine& machine, unsigned block) {
    for (const bool wants_enabled : {true, false}) {
        for (unsigned n = 0; n < 8; ++n) {
            if (chip_pointer(machine, n) == block && sprite_bit(machine, 0xd015, n) == wants_enabled) {
                return {sprite_bit(machine, 0xd01c, n), static_cast<std::uint8_t>(reg(machine, 0xd027 + n) & 15u)};
            }
        }
    }
    unsigned enabled = 0;
    unsigned multicolor = 0;
    for (unsigned n = 0; n < 8; ++n) {
        enabled += sprite_bit(machine, 0xd015, n) ? 1u : 0u;
        multicolor += sprite_bit(machine, 0xd015, n) && sprite_bit(machine, 0xd01c, n) ? 1u : 0u;
    }
    const bool is_multicolor = multicolor * 2 > enabled;
    for (unsigned n = 0; n < 8; ++n) {
        if (sprite_bit(machine, 0xd015, n) && sprite_bit(machine, 0xd01c, n) == is_multicolor) {
            return {is_multicolor, static_cast<std::uint8_t>(reg(machine, 0xd027 + n) & 15u)};
        }
    }
    return {false, static_cast<std::uint8_t>(reg(machine, 0xd027) & 15u)};
}

}  // namespace

bool bank_sheet_is_neutral(const rip_machine& machine) {
    if ((reg(machine, 0xd015)) == 0) {
        return true;
    }
    const unsigned background = reg(machine, 0xd021) & 15u;
    for (unsigned block = 0; block < 256; ++block) {
        const block_look look = register_look(machine, block);
        const unsigned colors[] = {background, reg(machine, 0xd025) & 15u, look.color, reg(machine, 0xd026) & 15u};
        for (unsigned i = 0; i < 63; ++i) {
            const std::uint8_t byte =
                vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(rip_bank(machine) + block * 64 + i));
            for (unsigned bit = 0; bit < 8; ++bit) {
                const unsigned value = look.is_multicolor ? (byte >> (bit / 2 * 2)) & 3u : ((byte >> bit) & 1u) * 2u;
                if (value != 0 && colors[value] == background) {
                    return true;
                }
            }
        }
    }
    return false;
}

std::uint16_t rip_bank(const rip_machine& machine) {
    return vic_bank(port_a_pins(machine.port_a, machine.port_a_direction));
}

std::string mode_name(std::uint8_t d011, std::uint8_t d016) {
    const bool ecm = (d011 & 0x40) != 0;
    const bool bmm = (d011 & 0x20) != 0;
    const bool mcm = (d016 & 0x10) != 0;
    const std::string base = bmm ? (mcm ? "multicolor bitmap" : "hires bitmap") : (mcm ? "multicolor text" : "");
    if (ecm) {
        return bmm || mcm ? "invalid " + base : "extended color text";
    }
    return bmm || mcm ? base : "standard text";
}

bool has_font(std::uint8_t d011, std::uint8_t d016) {
    // Every mode without the bitmap bit is a text mode; the multicolour bit
    // does not change that.
    static_cast<void>(d016);
    return (d011 & 0x20) == 0;
}

std::optional<std::vector<std::uint8_t>> expected_character_set_file(const rip_machine& machine) {
    const std::uint16_t font = character_set_address(rip_bank(machine), reg(machine, 0xd018));
    if (is_character_rom_address(font) && machine.rom.empty()) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> file = {static_cast<std::uint8_t>(font & 0xff), static_cast<std::uint8_t>(font >> 8)};
    for (unsigned i = 0; i < 2048; ++i) {
        file.push_back(vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(font + i)));
    }
    return file;
}

std::vector<std::uint8_t> expected_sprites_file(const rip_machine& machine) {
    std::vector<std::uint8_t> file = pad_header(machine);
    const std::uint16_t bank = rip_bank(machine);
    for (unsigned n = 0; n < 8; ++n) {
        const std::uint8_t pointer = machine.ram[sprite_pointer_address(screen_of(machine), n)];
        const std::uint16_t data = sprite_address(bank, pointer);
        for (unsigned i = 0; i < 63; ++i) {
            file.push_back(machine.ram[static_cast<std::uint16_t>(data + i)]);
        }
        file.push_back(attribute_of(machine, n));
    }
    return file;
}

std::vector<std::uint8_t> expected_bank_sprites_file(const rip_machine& machine) {
    std::vector<std::uint8_t> file = pad_header(machine);
    const std::uint16_t bank = rip_bank(machine);
    for (unsigned block = 0; block < 256; ++block) {
        for (unsigned i = 0; i < 63; ++i) {
            file.push_back(vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(bank + block * 64 + i)));
        }
        const block_look look = register_look(machine, block);
        file.push_back(static_cast<std::uint8_t>(look.color | (look.is_multicolor ? 0x80u : 0u)));
    }
    return file;
}

std::uint8_t character_set_sheet_pixel(const rip_machine& machine, std::size_t x, std::size_t y) {
    if (x % 9 == 0 || y % 9 == 0) {
        return dark_grey;
    }
    const unsigned code = static_cast<unsigned>((y / 9) * 16 + x / 9);
    const std::size_t column = x % 9 - 1;
    const std::size_t row = y % 9 - 1;
    // The colour the screen pairs most often with the code.
    std::array<unsigned, 16> counts{};
    const std::uint16_t screen = screen_of(machine);
    for (unsigned cell = 0; cell < 1000; ++cell) {
        if (vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(screen + cell)) == code) {
            counts[machine.color_ram[cell] & 15u] += 1;
        }
    }
    unsigned color = light_blue;
    unsigned best = 0;
    for (unsigned c = 0; c < 16; ++c) {
        if (counts[c] > best) {
            best = counts[c];
            color = c;
        }
    }
    const std::uint8_t d011 = reg(machine, 0xd011);
    const std::uint8_t d016 = reg(machine, 0xd016);
    const bool ecm = (d011 & 0x40) != 0;
    const bool mcm = (d016 & 0x10) != 0;
    const unsigned glyph = ecm && !mcm ? code & 0x3f : code;
    const std::uint16_t font = character_set_address(rip_bank(machine), reg(machine, 0xd018));
    const std::uint8_t bits = vic_byte(machine.ram, machine.rom, static_cast<std::uint16_t>(font + glyph * 8 + row));
    const auto background = [&](unsigned n) {
        return static_cast<std::uint8_t>(reg(machine, 0xd021 + n) & 15u);
    };
    if (mcm && (color & 8u) != 0) {
        const unsigned pair = (bits >> (6 - column / 2 * 2)) & 3u;
        return pair == 3 ? static_cast<std::uint8_t>(color & 7u) : background(pair);
    }
    const bool is_set = ((bits >> (7 - column)) & 1u) != 0;
    if (mcm) {
        return is_set ? static_cast<std::uint8_t>(color & 7u) : background(0);
    }
    if (ecm) {
        return is_set ? static_cast<std::uint8_t>(color) : background(code >> 6);
    }
    return is_set ? static_cast<std::uint8_t>(color) : background(0);
}

std::uint8_t sprite_strip_pixel(const rip_machine& machine, std::size_t x, std::size_t y) {
    if (x % 25 == 0 || y % 22 == 0) {
        return dark_grey;
    }
    const unsigned n = static_cast<unsigned>(x / 25);
    // A sprite that is off is drawn faded: a checkerboard of its dots and
    // the background.
    if (sprite_bit(machine, 0xd015, n) == false && (x % 25 - 1 + y - 1) % 2 == 1) {
        return static_cast<std::uint8_t>(reg(machine, 0xd021) & 15u);
    }
    const std::uint16_t data = sprite_address(rip_bank(machine), chip_pointer(machine, n));
    return sprite_dot(machine, data, sprite_bit(machine, 0xd01c, n), reg(machine, 0xd027 + n), x % 25 - 1, y - 1);
}

std::uint8_t bank_sheet_pixel(const rip_machine& machine, bool is_neutral, std::size_t x, std::size_t y) {
    const auto is_framed = [&](std::size_t column, std::size_t row) {
        for (unsigned n = 0; n < 8; ++n) {
            if (chip_pointer(machine, n) == row * 16 + column) {
                return true;
            }
        }
        return false;
    };
    const bool is_line_x = x % 25 == 0;
    const bool is_line_y = y % 22 == 0;
    if (is_line_x || is_line_y) {
        // A line is white when a framed cell touches it along its length.
        for (std::size_t column = 0; column < 16; ++column) {
            for (std::size_t row = 0; row < 16; ++row) {
                const std::size_t left = column * 25;
                const std::size_t top = row * 22;
                const bool on_frame = x >= left && x <= left + 25 && y >= top && y <= top + 22 &&
                                      (x == left || x == left + 25 || y == top || y == top + 22);
                if (on_frame && is_framed(column, row)) {
                    return white;
                }
            }
        }
        return dark_grey;
    }
    const unsigned block = static_cast<unsigned>((y / 22) * 16 + x / 25);
    const block_look look = register_look(machine, block);
    const std::size_t dot_x = x % 25 - 1;
    const std::size_t dot_y = y % 22 - 1;
    const std::uint8_t byte = vic_byte(
        machine.ram, machine.rom, static_cast<std::uint16_t>(rip_bank(machine) + block * 64 + dot_y * 3 + dot_x / 8));
    const unsigned value =
        look.is_multicolor ? (byte >> (6 - (dot_x % 8) / 2 * 2)) & 3u : ((byte >> (7 - dot_x % 8)) & 1u) * 2u;
    if (is_neutral) {
        constexpr std::uint8_t neutral[] = {0, 12, 1, 15};
        return neutral[value];
    }
    const std::uint8_t colors[] = {static_cast<std::uint8_t>(reg(machine, 0xd021) & 15u),
                                   static_cast<std::uint8_t>(reg(machine, 0xd025) & 15u), look.color,
                                   static_cast<std::uint8_t>(reg(machine, 0xd026) & 15u)};
    return colors[value];
}

std::string expected_rip_json(const rip_machine& machine, const rip_header& header, const std::string& input,
                              const std::vector<std::pair<std::string, std::size_t>>& files,
                              const std::vector<std::string>& notes, const rip_replay_outcome& replay,
                              const std::string& palette) {
    using json = nlohmann::ordered_json;
    const std::uint16_t bank = vic_bank(port_a_pins(machine.port_a, machine.port_a_direction));
    const std::uint8_t d018 = reg(machine, 0xd018);
    const std::uint16_t screen = screen_address(bank, d018);
    json expected = json::object();
    expected["input"] = input;
    expected["machine"] = header.machine;
    expected["format"] = header.format;
    expected["vice_version"] = header.vice_version.has_value() ? json(*header.vice_version) : json(nullptr);
    expected["chip"] = header.chip.has_value() ? json(*header.chip) : json(nullptr);
    expected["standard"] = header.standard;
    expected["drawn_frame"] = header.has_drawn_frame;
    expected["mode"] = mode_name(reg(machine, 0xd011), reg(machine, 0xd016));
    expected["addresses"]["bank"] = bank;
    expected["addresses"]["bitmap"] = bitmap_address(bank, d018);
    expected["addresses"]["screen"] = screen;
    expected["addresses"]["font"] = character_set_address(bank, d018);
    expected["border"] = reg(machine, 0xd020) & 15u;
    expected["background"] = json::array({reg(machine, 0xd021) & 15u, reg(machine, 0xd022) & 15u,
                                          reg(machine, 0xd023) & 15u, reg(machine, 0xd024) & 15u});
    expected["sprite_multicolor"] = json::array({reg(machine, 0xd025) & 15u, reg(machine, 0xd026) & 15u});
    expected["sprites"] = json::array();
    for (unsigned n = 0; n < 8; ++n) {
        const std::uint8_t pointer = machine.ram[sprite_pointer_address(screen, n)];
        json sprite = json::object();
        sprite["number"] = n + 1;
        sprite["enabled"] = sprite_bit(machine, 0xd015, n);
        sprite["x"] = reg(machine, 0xd000 + 2 * n) + (sprite_bit(machine, 0xd010, n) ? 256u : 0u);
        sprite["y"] = reg(machine, 0xd001 + 2 * n);
        sprite["color"] = reg(machine, 0xd027 + n) & 15u;
        sprite["multicolor"] = sprite_bit(machine, 0xd01c, n);
        sprite["expand_x"] = sprite_bit(machine, 0xd01d, n);
        sprite["expand_y"] = sprite_bit(machine, 0xd017, n);
        sprite["behind_foreground"] = sprite_bit(machine, 0xd01b, n);
        sprite["pointer"] = pointer;
        sprite["address"] = sprite_address(bank, pointer);
        expected["sprites"].push_back(sprite);
    }
    const bool is_neutral = bank_sheet_is_neutral(machine);
    json bank_sprites = json::object();
    bank_sprites["colors"] = is_neutral ? "neutral" : "registers";
    bank_sprites["background"] = is_neutral ? 0u : reg(machine, 0xd021) & 15u;
    bank_sprites["multicolor"] =
        is_neutral ? json::array({12, 15}) : json::array({reg(machine, 0xd025) & 15u, reg(machine, 0xd026) & 15u});
    // The colour of a block no pointer selects: block 256 is none.
    bank_sprites["color"] = is_neutral ? 1u : register_look(machine, 256).color;
    bank_sprites["multicolor_blocks"] = json::array();
    for (unsigned block = 0; block < 256; ++block) {
        if (register_look(machine, block).is_multicolor) {
            bank_sprites["multicolor_blocks"].push_back(block);
        }
    }
    expected["bank_sprites"] = bank_sprites;
    expected["replay"]["replayed"] = false;
    expected["replay"]["fallback"] = replay.fallback.empty() ? json(nullptr) : json(replay.fallback);
    expected["replay"]["chip"] = nullptr;
    expected["replay"]["standard"] = nullptr;
    expected["sprites_in_frame"] = json::array();
    // No frames replayed after it either.
    expected["animation"] = nullptr;
    expected["regions"] = json::array();
    expected["palette"] = palette;
    expected["scale"] = 1;
    expected["files"] = json::array();
    for (const auto& [name, size] : files) {
        json file = json::object();
        file["name"] = name;
        file["bytes"] = size;
        expected["files"].push_back(file);
    }
    expected["notes"] = json::array();
    for (const std::string& note : notes) {
        expected["notes"].push_back(note);
    }
    return expected.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace memlens::reference
