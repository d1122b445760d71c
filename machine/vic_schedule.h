// The cycles of a raster line at which the VIC-II does each of its jobs,
// per chip model, numbered from 0 as VICE counts them (one less than the
// chip documentation's numbers). The video matrix and graphics fetches
// stand at the same cycles on every model; the sprite fetches and checks
// move with the line's length.
#pragma once

#include <array>

#include "c64/vic_model.h"

namespace memlens {

struct vic_schedule {
    frame_timing timing;
    // The cycle of sprite n's pointer fetch; its three data fetches follow
    // in that cycle and the next, and BA is low from three cycles before it
    // to the one after it.
    std::array<unsigned, 8> sprite_fetch_cycles{};
    // Two cycles in a row that switch sprite DMA on.
    unsigned sprite_dma_check_cycle = 0;
    // MC <- MCBASE and the sprites' display switch.
    unsigned sprite_display_cycle = 0;
};

// BA low on a bad line, three cycles ahead of the first matrix fetch up to
// the last one.
constexpr unsigned bad_line_ba_first_cycle = 11;
constexpr unsigned bad_line_ba_last_cycle = 53;
// VC <- VCBASE, VMLI <- 0, and RC <- 0 on a bad line.
constexpr unsigned row_start_cycle = 13;
// The matrix fetches of a bad line, one column a cycle.
constexpr unsigned first_matrix_fetch_cycle = 14;
// The graphics fetches, one column a cycle; column n in cycle 15 + n.
constexpr unsigned first_graphics_fetch_cycle = 15;
constexpr unsigned text_columns = 40;
// The sprites' MCBASE steps: +2 in the first, +1 in the second.
constexpr unsigned sprite_base_first_cycle = 14;
constexpr unsigned sprite_base_second_cycle = 15;
// RC == 7 ends a text row; RC counts on in display state.
constexpr unsigned row_counter_cycle = 57;
// The vertical border's compare of the line, besides the one at the left
// border's edge.
constexpr unsigned vertical_border_cycle = 62;
// The 8 pixels drawn in cycle c are the sprite X coordinates from
// 8 * (c - this) on.
constexpr unsigned x_origin_cycle = 12;

constexpr vic_schedule schedule_of(vic_model model) {
    switch (model) {
    case vic_model::mos6567r8:
    case vic_model::mos8562:
    case vic_model::mos6572:
        return {.timing = timing_of(model),
                .sprite_fetch_cycles = {58, 60, 62, 64, 1, 3, 5, 7},
                .sprite_dma_check_cycle = 55,
                .sprite_display_cycle = 58};
    case vic_model::mos6567r56a:
        return {.timing = timing_of(model),
                .sprite_fetch_cycles = {58, 60, 62, 0, 2, 4, 6, 8},
                .sprite_dma_check_cycle = 55,
                .sprite_display_cycle = 57};
    case vic_model::mos6569r3:
    case vic_model::mos8565:
    case vic_model::mos6569r1:
        break;
    }
    return {.timing = timing_of(model),
            .sprite_fetch_cycles = {57, 59, 61, 0, 2, 4, 6, 8},
            .sprite_dma_check_cycle = 54,
            .sprite_display_cycle = 57};
}

}  // namespace memlens
