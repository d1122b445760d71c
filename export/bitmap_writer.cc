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

void write_bitmap(const std::string& name, std::string_view heading, bool has_color_ram,
                  const video_state& video, const machine_state& machine) {
    console& out = the_console();
    print_opening("Opening file ", name);
    output_file file(name);
    print_opened();
    out.print_text(heading);
    out.print_text(" load address");
    file.write(bitmap_load_address);
    out.print_text(", bitmap");
    file.write(ram_block(machine, video.addr_bitmap, bitmap_size));
    out.print_text(", screen");
    file.write(ram_block(machine, video.addr_screen, screen_size));
    if (has_color_ram) {
        out.print_text(", colram");
        file.write(machine.color_ram);
    }
    out.print_text(", border color");
    out.end_line();
    file.write(std::span(&video.reg_d020, border_color_size));
    out.print_text("writing done.");
    out.end_line();
    file.close();
}

}  // namespace

void write_koala(const std::string& name, const video_state& video, const machine_state& machine) {
    write_bitmap(name, " writing koala-image ($6000):", true, video, machine);
}

void write_hires(const std::string& name, const video_state& video, const machine_state& machine) {
    write_bitmap(name, " writing hires-image ($6000):", false, video, machine);
}

}  // namespace memlens
