// What the VIC-II does in each cycle of a raster line, per chip model:
// its two fetches (Φ1 and Φ2), the checks of its sequencer and border unit,
// when BA is low for the sprites, and the sprite X coordinate its pixel
// pipeline stands at. Cycles are numbered from 0 as VICE counts them (one
// less than the chip documentation's numbers). The video matrix and
// graphics fetches stand at the same cycles on every model; the sprite
// fetches and checks move with the line's length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "c64/vic_model.h"

namespace memlens {

// What a cycle does, as bits of vic_cycle::jobs.
enum vic_job : std::uint32_t {
    // Φ1: a graphics fetch (display or idle state).
    job_fetch_graphics = 1u << 0,
    // Φ1: sprite `sprite`'s pointer; Φ2: its first data byte.
    job_sprite_pointer = 1u << 1,
    // Φ1 and Φ2: sprite `sprite`'s second and third data bytes.
    job_sprite_data = 1u << 2,
    // Φ1: a DRAM refresh.
    job_refresh = 1u << 3,
    // Φ2: a video matrix fetch on a bad line; the graphics pipeline takes
    // a column in the cycle after.
    job_fetch_matrix = 1u << 4,
    // BA low on a bad line.
    job_bad_line_ba = 1u << 5,
    // VC <- VCBASE, VMLI <- 0, and RC <- 0 on a bad line.
    job_update_vc = 1u << 6,
    // RC counts, or the row ends and the sequencer goes idle.
    job_update_rc = 1u << 7,
    job_check_sprite_dma = 1u << 8,
    job_check_sprite_expansion = 1u << 9,
    job_check_sprite_display = 1u << 10,
    job_update_mc_base = 1u << 11,
    // A $d017 write in this cycle crunches the sprite.
    job_check_sprite_crunch = 1u << 12,
    // The border's compares: left and right, for CSEL 1 (40 columns) and 0.
    job_border_left_40 = 1u << 13,
    job_border_left_38 = 1u << 14,
    job_border_right_40 = 1u << 15,
    job_border_right_38 = 1u << 16,
};

struct vic_cycle {
    std::uint32_t jobs = 0;
    // The sprite of a job_sprite_pointer or job_sprite_data cycle.
    std::uint8_t sprite = 0;
    // The sprites whose DMA holds BA low in this cycle.
    std::uint8_t sprite_ba = 0;
    // The sprite X coordinate of the cycle's first pixel, a multiple of 8.
    std::uint16_t x = 0;
};

// The longest line's cycles (the 6567R8's, the 8562's and the 6572's 65).
constexpr std::size_t most_cycles_per_line = 65;

struct vic_schedule {
    frame_timing timing;
    // One entry a cycle of the line (timing.cycles_per_line of them), kept
    // in place: the chip looks one up every cycle.
    std::array<vic_cycle, most_cycles_per_line> cycles{};
    // The 6569 family (and the old NTSC chips) take a colour write one
    // pixel late and a mode write in the middle of the 8 pixels; the 8565
    // and 8562 take both at once, and show a grey dot where a colour
    // register changed.
    bool has_color_latency = true;
    // The 6569R1 and 6567R56A set the light pen's interrupt only for a line
    // held low at the frame's start.
    bool has_old_light_pen_interrupt = false;
    // The cycle of sprite n's pointer fetch.
    std::array<unsigned, 8> sprite_pointer_cycles{};
};

// The cycles of a bad line's matrix fetches, and of the graphics fetches,
// one column a cycle.
constexpr unsigned first_matrix_fetch_cycle = 14;
constexpr unsigned first_graphics_fetch_cycle = 15;
constexpr unsigned text_columns = 40;

vic_schedule schedule_of(vic_model model);

}  // namespace memlens
