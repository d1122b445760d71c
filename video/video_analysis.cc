#include "video/video_analysis.h"

#include <array>
#include <string_view>

#include "driver/console.h"
#include "video/hex_word.h"
#include "video/video_derivation.h"

namespace memlens {

namespace {

constexpr std::array<std::string_view, 8> sprite_labels = {
    " value_sprite1_memory = ", " value_sprite2_memory = ", " value_sprite3_memory = ", " value_sprite4_memory = ",
    " value_sprite5_memory = ", " value_sprite6_memory = ", " value_sprite7_memory = ", " value_sprite8_memory = ",
};

void print_line(std::string_view label, std::uint16_t value) {
    console& out = the_console();
    out.print_text(label);
    out.print_text(hex_word(value));
    out.end_line();
}

void print_report(const video_state& video) {
    console& out = the_console();
    out.print_text("processing...");
    out.end_line();
    print_line(" addr_vicbank = ", video.addr_vicbank);
    print_line(" addr_bitmap = ", video.addr_bitmap);
    print_line(" addr_screen = ", video.addr_screen);
    print_line(" addr_font = ", video.addr_font);
    print_line(" $d011 = ", video.reg_d011);
    print_line(" $d015 = ", video.reg_d015);
    print_line(" $d016 = ", video.reg_d016);
    print_line(" $d018 = ", video.reg_d018);
    print_line(" $d020 = ", video.reg_d020);
    print_line(" $d021 = ", video.reg_d021);
    for (std::size_t i = 0; i < sprite_labels.size(); ++i) {
        print_line(sprite_labels[i], video.value_sprite_memory[i]);
    }
    out.print_text("processing done.");
    out.end_line();
    out.end_line();
}

}  // namespace

video_state analyse_video_state(const machine_state& machine) {
    const video_state video = derive_video_state(machine);
    print_report(video);
    return video;
}

}  // namespace memlens
