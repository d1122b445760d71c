#include "export/sprite_set_layout.h"

#include <array>
#include <string_view>

#include "export/ram_block.h"

namespace memlens {

namespace {

constexpr auto sprite_load_address = load_address_bytes(sprite_set_format);
// Each record is padded to 64 bytes with 0, never with the byte that follows
// the sprite in RAM.
constexpr std::array<std::uint8_t, sprite_filler_size> sprite_filler{0};

// Meant: the last piece ends with a blank, and "writing done." then joins
// the line behind it.
constexpr std::array<std::string_view, sprite_count> sprite_pieces = {
    ", sprite 1", ", sprite 2", ", sprite 3", ", sprite 4", ", sprite 5", ", sprite 6", ", sprite 7", ", sprite 8 ",
};

}  // namespace

file_layout sprite_set_layout(const machine_state& machine, const video_state& video) {
    file_layout layout{
        &sprite_set_format, "Opening sprites ", " writing sprites:", {{" load address", sprite_load_address}}};
    for (std::size_t i = 0; i < sprite_count; ++i) {
        layout.parts.push_back({sprite_pieces[i], ram_block(machine, video.value_sprite_memory[i], sprite_data_size)});
        layout.parts.push_back({{}, sprite_filler});
    }
    return layout;
}

}  // namespace memlens
