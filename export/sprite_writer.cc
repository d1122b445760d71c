/*
 * Writes a load address and then eight records of 64 bytes, each taken from its own sprite's place
 * in RAM. The output_file is created between print_opening and print_opened, which start and end
 * the same console line. Counting from 0, record n starts at offset 2 + 64 * n, so the last one
 * covers offsets 450 to 513.
 */
#include "export/sprite_writer.h"

#include <array>
#include <string_view>

#include "driver/console.h"
#include "driver/output_file.h"
#include "export/c64_blocks.h"
#include "export/file_opening.h"

namespace memlens {

namespace {

constexpr std::size_t sprite_data_size = 63;  // 24 x 21 pixels, one bit each
constexpr std::size_t sprite_filler_size = 1;
constexpr std::size_t sprite_count = 8;
constexpr std::size_t sprite_file_size =
    load_address_size + sprite_count * (sprite_data_size + sprite_filler_size);
static_assert(sprite_file_size == 514);

constexpr auto sprite_load_address = load_address(0x2000);
// Each record is padded to 64 bytes with 0, never with the byte that
// follows the sprite in RAM.
constexpr std::array<std::uint8_t, sprite_filler_size> sprite_filler{0};

// The blank after the 8 separates it from "writing done.", since the loop ends no line.
constexpr std::array<std::string_view, sprite_count> sprite_pieces = {
    ", sprite 1", ", sprite 2", ", sprite 3", ", sprite 4",
    ", sprite 5", ", sprite 6", ", sprite 7", ", sprite 8 ",
};

}  // namespace

void write_sprites(const std::string& name, const video_state& video, const machine_state& machine) {
    console& out = the_console();
    print_opening("Opening sprites ", name);
    output_file file(name);
    print_opened();
    out.print_text(" writing sprites:");
    out.print_text(" load address");
    file.write(sprite_load_address);
    // Indexed from 0 like the pieces, so entry 0 belongs to ", sprite 1".
    const auto sprite_memory = video.sprite_memory();
    for (std::size_t i = 0; i < sprite_count; ++i) {
        out.print_text(sprite_pieces[i]);
        file.write(ram_block(machine, sprite_memory[i], sprite_data_size));
        file.write(sprite_filler);
    }
    out.print_text("writing done.");
    out.end_line();
    file.close();
}

}  // namespace memlens
