// The picture the VIC-II shows for one instant of its registers, colour RAM
// and memory: the display window in the mode the registers select, the
// sprites, and the border. Pure: state in, palette indices out.
//
// Its pixel decoding (draw_graphics, a whole cell at a time) and the running
// chip's (machine/vic_ii.cc's pixel pipeline, a dot at a time as the
// sequencer shifts) are written twice on purpose, in two shapes, as each
// other's check: the chip's frame of a snapshot that runs no raster effect
// must be this picture pixel for pixel (machine/vic_ii_real_samples_test.cc).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "c64/c64_memory.h"
#include "c64/vic_geometry.h"
#include "c64/vic_memory.h"
#include "c64/vic_model.h"
#include "image/indexed_image.h"

namespace memlens {

// The 40 x 25 display window. The frame around it is the one VICE shows of
// the chip's standard (visible_frame_of): 384 x 272 with the window at
// (32, 35) for PAL and PAL-N, 384 x 247 with it at (32, 23) for NTSC.
// (window_width, window_height and the sprites' origin: c64/vic_geometry.h.)

// What the chip draws from at one instant: its view of memory, its
// registers and the colour RAM. (The replay's VIC-II, read from the record
// with its counters, is vic_record_state; memlens's own analysis of the
// registers, video_state.) The registers are taken as the chip holds them;
// colour values count with their low four bits only.
struct vic_instant {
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

screen_picture render_screen(const vic_instant& state, const screen_options& options);

}  // namespace memlens
