// The picture the VIC-II shows for one instant of its registers, colour RAM
// and memory: the display window in the mode the registers select, the
// sprites, and the border. Pure: state in, palette indices out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/c64_memory.h"
#include "common/vic_memory.h"
#include "common/vic_model.h"
#include "image/indexed_image.h"

namespace memlens {

// The 40 x 25 display window. The frame around it is the one VICE shows of
// the chip's standard (visible_frame_of): 384 x 272 with the window at
// (32, 35) for PAL and PAL-N, 384 x 247 with it at (32, 23) for NTSC.
constexpr std::size_t window_width = 40 * 8;
constexpr std::size_t window_height = 25 * 8;
// The sprite position that puts a sprite's top-left pixel on the display
// window's top-left pixel.
constexpr unsigned sprite_window_x = 24;
constexpr unsigned sprite_window_y = 50;

// What the chip draws from. The registers are taken as the chip holds them;
// colour values count with their low four bits only.
struct vic_state {
    // $d000-$d03f.
    std::array<std::uint8_t, vic_register_count> registers{};
    // One value a cell; the first 1000 are the screen's.
    std::array<std::uint8_t, color_ram_size> color_ram{};
    vic_memory memory;
};

struct screen_options {
    // The frame drawn when shows_border is set.
    visible_frame frame = visible_frame_of(video_standard::pal);
    // true: the frame, with the border, fine scroll, the 38-column and
    // 24-row modes and the display enable bit applied. false: the bare
    // 320 x 200 picture as the screen memory lays it out, without any of
    // them (sprites stand where they would stand in the display window).
    bool shows_border = true;
    bool shows_sprites = true;
};

struct screen_picture {
    indexed_image image;
    // A fetch needed the character ROM, which the memory view does not hold:
    // text cells that needed it are drawn as blocks of their colour (a space
    // as background), every other such fetch read 0.
    bool misses_rom = false;
};

screen_picture render_screen(const vic_state& state, const screen_options& options);

}  // namespace memlens
