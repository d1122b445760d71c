/*
 * Writes the PETSCII screen file block by block, printing each block's text just before its bytes.
 * The output_file must be created between print_opening and print_opened, because the first leaves
 * the console line open and the second ends it. The order of the writes is the order of the bytes
 * in the file.
 */
#include "export/petscii_writer.h"

#include "driver/console.h"
#include "driver/output_file.h"
#include "export/c64_blocks.h"
#include "export/file_opening.h"

namespace memlens {

namespace {

constexpr std::size_t screen_file_size =
    load_address_size + screen_size + machine_state::color_ram_size + border_color_size;
constexpr std::size_t screen_file_with_font_size = screen_file_size + font_size;
static_assert(screen_file_size == 2003);
static_assert(screen_file_with_font_size == 4051);

constexpr auto petscii_load_address = load_address(0x3000);

}  // namespace

void write_petscii(const std::string& name, const video_state& video, const machine_state& machine) {
    console& out = the_console();
    print_opening("Opening file ", name);
    output_file file(name);
    print_opened();
    out.print_text(" writing petscii ($3000):");
    out.print_text(" load address");
    file.write(petscii_load_address);
    // One flag decides both text and bytes, so the report agrees with the file's length: the font
    // makes up 4051 - 2003 = 2048 bytes.
    if (video.has_custom_font) {
        out.print_text(", font");
        file.write(ram_block(machine, video.addr_font, font_size));
    } else {
        out.print_text(", skipping original font");
    }
    out.print_text(", screen");
    file.write(ram_block(machine, video.addr_screen, screen_size));
    out.print_text(", colram");
    file.write(machine.color_ram);
    out.print_text(", border color");
    out.end_line();
    file.write(std::span(&video.reg_d020, border_color_size));
    out.print_text("writing done.");
    out.end_line();
    file.close();
}

}  // namespace memlens
