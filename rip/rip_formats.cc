#include "rip/rip_formats.h"

#include "common/byte_fields.h"

namespace memlens {

std::vector<std::uint8_t> font_file_bytes(std::uint16_t address, std::span<const std::uint8_t, 2048> character_set) {
    std::vector<std::uint8_t> file;
    file.reserve(font_file_size);
    for (const rip_part_size& each : rip_tables::font) {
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

}  // namespace memlens
