#include "export/image_layouts.h"

#include <array>

#include "export/ram_block.h"

namespace memlens {

namespace {

// The load addresses are constants of the formats, wherever the data lay in
// the C64's memory.
constexpr auto koala_load_address = load_address_bytes(koala_format);
constexpr auto hires_load_address = load_address_bytes(hires_format);
constexpr auto petscii_load_address = load_address_bytes(petscii_format);

std::span<const std::uint8_t> register_byte(const std::uint8_t& value) {
    return std::span<const std::uint8_t>(&value, color_register_size);
}

}  // namespace

file_layout koala_layout(const machine_state& machine, const video_state& video) {
    return {&koala_format,
            "Opening file ",
            " writing koala-image ($6000):",
            {
                {" load address", koala_load_address},
                {", bitmap", ram_block(machine, video.addr_bitmap, bitmap_size)},
                {", screen", ram_block(machine, video.addr_screen, screen_cell_count)},
                {", colram", machine.color_ram},
                // Koala viewers draw bit pair 00 with the file's last byte.
                {", background color", register_byte(video.reg_d021), true},
            }};
}

file_layout hires_layout(const machine_state& machine, const video_state& video) {
    return {&hires_format,
            "Opening file ",
            " writing hires-image ($6000):",
            {
                {" load address", hires_load_address},
                {", bitmap", ram_block(machine, video.addr_bitmap, bitmap_size)},
                {", screen", ram_block(machine, video.addr_screen, screen_cell_count)},
                // Meant: a hires picture has no background colour, and hires
                // formats carry the border's.
                {", border color", register_byte(video.reg_d020), true},
            }};
}

file_layout petscii_layout(const machine_state& machine, const video_state& video) {
    file_layout layout{video.has_custom_font ? &petscii_format : &petscii_without_character_set_format,
                       "Opening file ",
                       " writing petscii ($3000):",
                       {{" load address", petscii_load_address}}};
    if (video.has_custom_font) {
        layout.parts.push_back({", font", ram_block(machine, video.addr_font, character_set_size)});
    } else {
        // Meant: nothing in the file says that the character set is missing;
        // only its length, 2003 bytes against 4051, tells the two forms apart.
        layout.parts.push_back({", skipping original font", {}});
    }
    layout.parts.push_back({", screen", ram_block(machine, video.addr_screen, screen_cell_count)});
    layout.parts.push_back({", colram", machine.color_ram});
    // Meant: the screen file ends with the border colour, as the hires file
    // does, not with the background colour.
    layout.parts.push_back({", border color", register_byte(video.reg_d020), true});
    return layout;
}

}  // namespace memlens
