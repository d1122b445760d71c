#include "c64/rip_formats.h"

#include <algorithm>

#include "common/byte_fields.h"

namespace memlens {

std::vector<std::uint8_t> character_set_file_bytes(std::uint16_t address,
                                                   std::span<const std::uint8_t, 2048> character_set) {
    std::vector<std::uint8_t> file;
    file.reserve(character_set_file_size);
    for (const rip_part_size& each : rip_tables::character_set_file) {
        if (each.part == rip_part::load_address) {
            const auto load_address = le16_bytes(address);
            file.insert(file.end(), load_address.begin(), load_address.end());
        } else {
            file.insert(file.end(), character_set.begin(), character_set.end());
        }
    }
    return file;
}

std::vector<std::uint8_t> spritepad_file_bytes(const spritepad_colors& colors,
                                               std::span<const spritepad_sprite> sprites) {
    std::vector<std::uint8_t> file;
    file.reserve(spritepad_file_size(sprites.size()));
    for (const rip_part_size& each : rip_tables::spritepad_header) {
        switch (each.part) {
        case rip_part::background_color:
            file.push_back(colors.background & 0x0f);
            break;
        case rip_part::sprite_multicolor_1:
            file.push_back(colors.multicolor_1 & 0x0f);
            break;
        default:
            file.push_back(colors.multicolor_2 & 0x0f);
            break;
        }
    }
    for (const spritepad_sprite& sprite : sprites) {
        for (const rip_part_size& each : rip_tables::spritepad_sprite) {
            if (each.part == rip_part::sprite) {
                file.insert(file.end(), sprite.data.begin(), sprite.data.end());
            } else {
                file.push_back(sprite.attributes);
            }
        }
    }
    return file;
}

std::vector<std::uint8_t> charpad_file_bytes(const charpad_screen& screen) {
    std::vector<std::uint8_t> file;
    file.reserve(charpad_file_size);
    const auto add16 = [&](unsigned value) {
        const auto bytes = le16_bytes(static_cast<std::uint16_t>(value));
        file.insert(file.end(), bytes.begin(), bytes.end());
    };
    for (const rip_part_size& each : rip_tables::charpad) {
        switch (each.part) {
        case rip_part::charpad_id:
            file.insert(file.end(), {'C', 'T', 'M'});
            break;
        case rip_part::charpad_version:
            file.push_back(5);
            break;
        case rip_part::screen_color:
            file.push_back(screen.screen_color & 0x0f);
            break;
        case rip_part::character_multicolor_1:
            file.push_back(screen.multicolor_1 & 0x0f);
            break;
        case rip_part::character_multicolor_2:
            file.push_back(screen.multicolor_2 & 0x0f);
            break;
        case rip_part::character_color:
            file.push_back(screen.character_color & 0x0f);
            break;
        case rip_part::coloring_method:
            file.push_back(charpad_per_character_coloring);
            break;
        case rip_part::project_flags:
            file.push_back(static_cast<std::uint8_t>(charpad_expanded_flag |
                                                     (screen.is_multicolor ? charpad_multicolor_flag : 0)));
            break;
        case rip_part::character_count:
        case rip_part::tile_count:
            add16(255);
            break;
        case rip_part::tile_width:
        case rip_part::tile_height:
            file.push_back(1);
            break;
        case rip_part::map_width:
            add16(40);
            break;
        case rip_part::map_height:
            add16(25);
            break;
        case rip_part::character_set:
            file.insert(file.end(), screen.character_set.begin(), screen.character_set.end());
            break;
        case rip_part::character_attributes:
            for (const std::uint8_t color : screen.character_set_colors) {
                file.push_back(color & 0x0f);
            }
            break;
        case rip_part::map:
            for (const std::uint8_t code : screen.map) {
                add16(code);
            }
            break;
        default:
            break;
        }
    }
    return file;
}

std::optional<character_set_file> character_set_file_of(std::span<const std::uint8_t> file) {
    if (file.size() != character_set_file_size) {
        return std::nullopt;
    }
    character_set_file set;
    set.address = static_cast<std::uint16_t>(file[0] | (file[1] << 8));
    std::copy(file.begin() + 2, file.end(), set.character_set.begin());
    return set;
}

std::optional<charpad_screen> charpad_screen_of(std::span<const std::uint8_t> file) {
    if (file.size() != charpad_file_size) {
        return std::nullopt;
    }
    const auto at16 = [&](std::size_t offset) {
        return file[offset] | (file[offset + 1] << 8);
    };
    // The header's fields at their places (rip_tables::charpad).
    const bool is_form = file[0] == 'C' && file[1] == 'T' && file[2] == 'M' && file[3] == 5 &&
                         (file[8] == 0 || file[8] == charpad_per_character_coloring) &&
                         (file[9] & charpad_expanded_flag) != 0 && at16(10) == 255 && at16(12) == 255 &&
                         file[14] == 1 && file[15] == 1 && at16(16) == 40 && at16(18) == 25;
    if (is_form == false) {
        return std::nullopt;
    }
    charpad_screen screen;
    screen.screen_color = file[4] & 0x0f;
    screen.multicolor_1 = file[5] & 0x0f;
    screen.multicolor_2 = file[6] & 0x0f;
    screen.character_color = file[7] & 0x0f;
    screen.is_multicolor = (file[9] & charpad_multicolor_flag) != 0;
    constexpr std::size_t character_set_at = 20;
    constexpr std::size_t attributes_at = character_set_at + 2048;
    constexpr std::size_t map_at = attributes_at + 256;
    std::copy_n(file.begin() + character_set_at, screen.character_set.size(), screen.character_set.begin());
    for (std::size_t code = 0; code < screen.character_set_colors.size(); ++code) {
        screen.character_set_colors[code] =
            file[8] == charpad_per_character_coloring ? file[attributes_at + code] & 0x0f : screen.character_color;
    }
    for (std::size_t cell = 0; cell < screen.map.size(); ++cell) {
        if (file[map_at + 2 * cell + 1] != 0) {
            return std::nullopt;
        }
        screen.map[cell] = file[map_at + 2 * cell];
    }
    return screen;
}

std::optional<spritepad_file> spritepad_file_of(std::span<const std::uint8_t> file) {
    if (file.size() != spritepad_file_size(8) && file.size() != spritepad_file_size(256)) {
        return std::nullopt;
    }
    spritepad_file pad;
    pad.colors = {.background = file[0], .multicolor_1 = file[1], .multicolor_2 = file[2]};
    for (std::size_t at = spritepad_header_size; at < file.size(); at += spritepad_sprite_size) {
        spritepad_sprite sprite;
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), sprite.data.size(), sprite.data.begin());
        sprite.attributes = file[at + sprite.data.size()];
        pad.sprites.push_back(sprite);
    }
    return pad;
}

}  // namespace memlens
