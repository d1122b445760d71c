#include "export/bitmap_writer.h"

#include <string_view>

#include "driver/console.h"
#include "driver/output_file.h"
#include "export/c64_blocks.h"
#include "export/file_opening.h"

namespace memlens {

namespace {

constexpr std::size_t koala_file_size =
    load_address_size + bitmap_size + screen_size + machine_state::color_ram_size + border_color_size;
constexpr std::size_t hires_file_size = load_address_size + bitmap_size + screen_size + border_color_size;
static_assert(koala_file_size == 10003);
static_assert(hires_file_size == 9003);

// Both variants load at $6000, wherever the bitmap lay in C64 memory.
constexpr auto bitmap_load_address = load_address(0x6000);

// The two variants differ in the colour RAM block, which only the Koala file
// has, and in their last byte: the Koala file ends with the background
// colour, which Koala viewers draw for bit pair 00; the hires file, which has
// no background colour, ends with the border colour.
struct bitmap_variant {
    std::string_view heading;
    bool has_color_ram;
    std::string_view last_piece;
    std::uint8_t video_state::*last_color;
};

void write_bitmap(const std::string& name, const bitmap_variant& variant, const video_state& video,
                  const machine_state& machine) {
    console& out = the_console();
    print_opening("Opening file ", name);
    output_file file(name);
    print_opened();
    out.print_text(variant.heading);
    out.print_text(" load address");
    file.write(bitmap_load_address);
    out.print_text(", bitmap");
    file.write(ram_block(machine, video.addr_bitmap, bitmap_size));
    out.print_text(", screen");
    file.write(ram_block(machine, video.addr_screen, screen_size));
    if (variant.has_color_ram) {
        out.print_text(", colram");
        file.write(machine.color_ram);
    }
    out.print_text(variant.last_piece);
    out.end_line();
    file.write(std::span(&(video.*variant.last_color), border_color_size));
    out.print_text("writing done.");
    out.end_line();
    file.close();
}

}  // namespace

void write_koala(const std::string& name, const video_state& video, const machine_state& machine) {
    constexpr bitmap_variant koala{" writing koala-image ($6000):", true, ", background color", &video_state::reg_d021};
    write_bitmap(name, koala, video, machine);
}

void write_hires(const std::string& name, const video_state& video, const machine_state& machine) {
    constexpr bitmap_variant hires{" writing hires-image ($6000):", false, ", border color", &video_state::reg_d020};
    write_bitmap(name, hires, video, machine);
}

}  // namespace memlens
