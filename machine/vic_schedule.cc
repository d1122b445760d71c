#include "machine/vic_schedule.h"

namespace memlens {

namespace {

// Whether every model's line fits the schedule's table.
constexpr bool fits_every_line() {
    for (unsigned byte = 0;; ++byte) {
        const std::optional<vic_model> model = vic_model_of_byte(static_cast<std::uint8_t>(byte));
        if (model.has_value() == false) {
            return true;
        }
        if (timing_of(*model).cycles_per_line > most_cycles_per_line) {
            return false;
        }
    }
}
static_assert(fits_every_line());

// The line's layouts: the 6569 and 8565 (63 cycles), the 6567R8, 8562 and
// 6572 (65), and the 6567R56A (64). Where each check stands, and the
// sprite X coordinate of cycle 0's pixels.
struct line_layout {
    std::array<unsigned, 8> sprite_pointer_cycles;
    unsigned first_sprite_dma_check;
    unsigned sprite_expansion_check;
    unsigned sprite_display_check;
    unsigned row_counter_update;
    unsigned x_of_cycle_0;
    // The 6567R8's line: its X counter stands still for a cycle near the
    // line's end, where the extra cycles were added.
    bool repeats_x = false;
};

constexpr line_layout pal_layout{.sprite_pointer_cycles = {57, 59, 61, 0, 2, 4, 6, 8},
                                 .first_sprite_dma_check = 54,
                                 .sprite_expansion_check = 55,
                                 .sprite_display_check = 57,
                                 .row_counter_update = 57,
                                 .x_of_cycle_0 = 0x190};
constexpr line_layout ntsc_layout{.sprite_pointer_cycles = {58, 60, 62, 64, 1, 3, 5, 7},
                                  .first_sprite_dma_check = 55,
                                  .sprite_expansion_check = 55,
                                  .sprite_display_check = 58,
                                  .row_counter_update = 57,
                                  .x_of_cycle_0 = 0x198,
                                  .repeats_x = true};
constexpr line_layout old_ntsc_layout{.sprite_pointer_cycles = {58, 60, 62, 0, 2, 4, 6, 8},
                                      .first_sprite_dma_check = 55,
                                      .sprite_expansion_check = 55,
                                      .sprite_display_check = 57,
                                      .row_counter_update = 57,
                                      .x_of_cycle_0 = 0x198};

// The X counter runs over 9 bits on the NTSC chips and wraps at the line's
// 504 pixels on the PAL ones.
constexpr unsigned pal_x_count = 0x1f8;
constexpr unsigned ntsc_x_count = 0x200;
// The 6567R8's cycle whose X repeats the one before it.
constexpr unsigned ntsc_repeated_x_cycle = 61;
constexpr unsigned ntsc_repeated_x = 0x180;

constexpr unsigned refresh_first_cycle = 10;
constexpr unsigned refresh_count = 5;
constexpr unsigned bad_line_ba_first_cycle = 11;
constexpr unsigned bad_line_ba_last_cycle = 53;
constexpr unsigned update_vc_cycle = 13;
constexpr unsigned sprite_crunch_cycle = 14;
constexpr unsigned update_mc_base_cycle = 15;
constexpr unsigned border_left_40_cycle = 16;
constexpr unsigned border_left_38_cycle = 17;
constexpr unsigned border_right_38_cycle = 55;
constexpr unsigned border_right_40_cycle = 56;
// BA goes low three cycles before a sprite's pointer fetch and rises after
// its last data fetch.
constexpr unsigned sprite_ba_lead = 3;
constexpr unsigned sprite_ba_cycles = 5;
constexpr unsigned pixels_per_cycle = 8;

const line_layout& layout_of(vic_model model) {
    switch (model) {
    case vic_model::mos6567r8:
    case vic_model::mos8562:
    case vic_model::mos6572:
        return ntsc_layout;
    case vic_model::mos6567r56a:
        return old_ntsc_layout;
    case vic_model::mos6569r3:
    case vic_model::mos8565:
    case vic_model::mos6569r1:
        break;
    }
    return pal_layout;
}

unsigned x_of(const line_layout& layout, unsigned cycle, unsigned cycles) {
    if (layout.repeats_x && cycle >= ntsc_repeated_x_cycle) {
        return ntsc_repeated_x +
               pixels_per_cycle * (cycle - ntsc_repeated_x_cycle - (cycle > ntsc_repeated_x_cycle ? 1 : 0));
    }
    const unsigned count = cycles == timing_of(vic_model::mos6569r3).cycles_per_line ? pal_x_count : ntsc_x_count;
    return (layout.x_of_cycle_0 + pixels_per_cycle * cycle) % count;
}

}  // namespace

vic_schedule schedule_of(vic_model model) {
    const line_layout& layout = layout_of(model);
    vic_schedule schedule{
        .timing = timing_of(model),
        .cycles = {},
        .has_color_latency = model != vic_model::mos8565 && model != vic_model::mos8562,
        .has_old_light_pen_interrupt = model == vic_model::mos6569r1 || model == vic_model::mos6567r56a,
        .sprite_pointer_cycles = layout.sprite_pointer_cycles};
    const unsigned cycles = schedule.timing.cycles_per_line;
    for (unsigned c = 0; c < cycles; ++c) {
        vic_cycle& cycle = schedule.cycles[c];
        cycle.x = static_cast<std::uint16_t>(x_of(layout, c, cycles));
        const auto set = [&](bool is_due, vic_job job) {
            if (is_due) {
                cycle.jobs |= job;
            }
        };
        set(c >= first_graphics_fetch_cycle && c < first_graphics_fetch_cycle + text_columns, job_fetch_graphics);
        set(c >= first_matrix_fetch_cycle && c < first_matrix_fetch_cycle + text_columns, job_fetch_matrix);
        set(c >= refresh_first_cycle && c < refresh_first_cycle + refresh_count, job_refresh);
        set(c >= bad_line_ba_first_cycle && c <= bad_line_ba_last_cycle, job_bad_line_ba);
        set(c == update_vc_cycle, job_update_vc);
        set(c == layout.row_counter_update, job_update_rc);
        set(c == layout.first_sprite_dma_check || c == layout.first_sprite_dma_check + 1, job_check_sprite_dma);
        set(c == layout.sprite_expansion_check, job_check_sprite_expansion);
        set(c == layout.sprite_display_check, job_check_sprite_display);
        set(c == update_mc_base_cycle, job_update_mc_base);
        set(c == sprite_crunch_cycle, job_check_sprite_crunch);
        set(c == border_left_40_cycle, job_border_left_40);
        set(c == border_left_38_cycle, job_border_left_38);
        set(c == border_right_40_cycle, job_border_right_40);
        set(c == border_right_38_cycle, job_border_right_38);
    }
    for (unsigned n = 0; n < layout.sprite_pointer_cycles.size(); ++n) {
        const unsigned pointer = layout.sprite_pointer_cycles[n];
        vic_cycle& first = schedule.cycles[pointer];
        first.jobs |= job_sprite_pointer;
        first.sprite = static_cast<std::uint8_t>(n);
        vic_cycle& second = schedule.cycles[(pointer + 1) % cycles];
        second.jobs |= job_sprite_data;
        second.sprite = static_cast<std::uint8_t>(n);
        for (unsigned i = 0; i < sprite_ba_cycles; ++i) {
            vic_cycle& low = schedule.cycles[(pointer + cycles - sprite_ba_lead + i) % cycles];
            low.sprite_ba = static_cast<std::uint8_t>(low.sprite_ba | (1u << n));
        }
    }
    return schedule;
}

}  // namespace memlens
