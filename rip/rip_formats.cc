#include "rip/rip_formats.h"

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

}  // namespace memlens
