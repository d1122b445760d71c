#include "machine/vic_ii.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "c64/vic_geometry.h"
#include "c64/vic_registers.h"
#include "machine/vic_bank_view.h"

namespace memlens {

// The pieces of a cycle marked [[gnu::always_inline]] are each called once
// a cycle from tick(): inlined there, the calls and their register saves no
// longer cost about a seventh of the replay's instructions.

namespace {

// $d011's bit 7: the raster's bit 8.
constexpr std::uint8_t raster_high_bit = 0x80;
// $d018: the bitmap's half of the bank, and the character set's 2 KiB.
constexpr std::uint8_t bitmap_base_bit = 0x08;
constexpr std::uint8_t character_base_bits = 0x0e;
constexpr unsigned base_shift = 10;
constexpr std::uint8_t matrix_base_bits = 0xf0;
constexpr unsigned matrix_base_shift = 6;

constexpr std::size_t light_pen_x_register = 0x13;
constexpr std::size_t light_pen_y_register = 0x14;
constexpr std::size_t interrupt_latch_register = 0x19;
constexpr std::size_t sprite_sprite_collision_register = 0x1e;
constexpr std::size_t sprite_background_collision_register = 0x1f;
constexpr std::size_t color_register_count = 15;  // $d020-$d02e
constexpr std::size_t first_unused_register = border_color_register + color_register_count;

// $d019 and $d01a: raster, sprite-background and sprite-sprite, and the
// bit that tells an asserted IRQ.
constexpr std::uint8_t raster_interrupt = 0x01;
constexpr std::uint8_t sprite_background_interrupt = 0x02;
constexpr std::uint8_t sprite_sprite_interrupt = 0x04;
constexpr std::uint8_t light_pen_interrupt = 0x08;
// The X a light pen held low at a frame's start latches, on the 63- and
// 65-cycle lines.
constexpr unsigned light_pen_frame_start_x = 0xd1;
constexpr unsigned light_pen_frame_start_x_65 = 0xd5;
constexpr std::uint8_t interrupt_bits = 0x0f;
constexpr std::uint8_t irq_bit = 0x80;
// The bits of a register that have no latch behind them and read 1.
constexpr std::uint8_t interrupt_unused_bits = 0x70;
constexpr std::uint8_t mask_unused_bits = 0xf0;
constexpr std::uint8_t control_2_unused_bits = 0xc0;
constexpr std::uint8_t pointers_unused_bits = 0x01;
constexpr std::uint8_t color_unused_bits = 0xf0;
constexpr std::uint8_t unused_register_value = 0xff;

// The raster lines in which a bad line may come: DEN in line $30 allows
// them for the frame, up to line $f7.
constexpr unsigned first_bad_line = 0x30;
constexpr unsigned last_bad_line = 0xf7;

// The vertical border's compares, for RSEL 1 and 0.
constexpr unsigned top_line_25_rows = 51;
constexpr unsigned bottom_line_25_rows = 251;
constexpr unsigned top_line_24_rows = 55;
constexpr unsigned bottom_line_24_rows = 247;
// The cycles in which the main border can be open on a line.
constexpr unsigned first_open_cycle = 16;
constexpr unsigned last_open_cycle = 56;

// The idle state's fetch, the extended-colour mode's two address lines
// held low, and the refresh's page.
constexpr std::uint16_t idle_address = 0x3fff;
constexpr std::uint16_t extended_address_mask = 0x39ff;
constexpr std::uint16_t refresh_page = 0x3f00;
constexpr unsigned refreshes_per_line = 5;
constexpr unsigned first_refresh_cycle = 10;
constexpr std::uint16_t matrix_index_mask = 0x3ff;
constexpr std::uint8_t sprite_counter_mask = 0x3f;
// The crunch's MC: bits of MCBASE AND MC where the mask is 101010, of
// MCBASE OR MC where it is 010101.
constexpr std::uint8_t crunch_and_bits = 0x2a;
constexpr std::uint8_t crunch_or_bits = 0x15;
// The cycles in which the side border's compares are made.
constexpr std::uint32_t side_border_jobs =
    job_border_left_40 | job_border_left_38 | job_border_right_40 | job_border_right_38;
constexpr unsigned pixels_per_cycle = 8;
constexpr unsigned last_row = 7;
// The cycles BA is low before the chip has the bus in Φ2: the CPU may go on
// writing for three of them; counted down from one more, the first cycle
// counting too.
constexpr unsigned cpu_release_cycles = 3 + 1;
// Sprite X coordinates match in groups of 8 before the exact pixel.
constexpr unsigned sprite_x_group_mask = 0x1f8;
constexpr unsigned sprite_x_group_shift = 3;
// The frame's first column in the line's pixels, counted from the first
// pixel of cycle 0: 13 cycles, so that sprite X 24 stands at frame x 32.
constexpr unsigned frame_first_pixel = 8 * 13;

// The pixels' colour sources: 0-15 a colour; from $20 a colour register.
constexpr std::uint8_t source_border = 0x20;
constexpr std::uint8_t source_background = 0x21;
constexpr std::uint8_t source_sprite_multicolor_0 = 0x25;
constexpr std::uint8_t source_sprite_multicolor_1 = 0x26;
constexpr std::uint8_t source_sprite_color = 0x27;
// The colour of the 8565's and 8562's first pixel after a colour write.
constexpr std::uint8_t grey_dot_color = 0x0f;

// The background colour registers $d021-$d023 as colour sources.
constexpr std::uint8_t from_background = source_background;
constexpr std::uint8_t from_background_1 = source_background + 1;
constexpr std::uint8_t from_background_2 = source_background + 2;

// $d011's ECM and BMM, and $d016's MCM, as the mode index's bits 4, 3, 2.
constexpr std::uint8_t mode_bits_of_11(std::uint8_t control_1) {
    return static_cast<std::uint8_t>((control_1 & (extended_color_bit | bitmap_mode_bit)) >> 2);
}
constexpr std::uint8_t mode_bits_of_16(std::uint8_t control_2) {
    return static_cast<std::uint8_t>((control_2 & multicolor_mode_bit) >> 2);
}
constexpr std::uint8_t bitmap_mode_index_bit = bitmap_mode_bit >> 2;
constexpr std::uint8_t multicolor_cell_bit = 0x08;

// Bit 7 - i of a byte as byte i of a word (0 or $ff), and as bit i of a
// byte: a group's eight pixels as the shifter gives them, first pixel first.
constexpr std::array<std::uint64_t, 256> set_bit_bytes = [] {
    std::array<std::uint64_t, 256> words{};
    for (unsigned value = 0; value < 256; ++value) {
        for (unsigned i = 0; i < 8; ++i) {
            if (((value >> (7 - i)) & 1u) != 0) {
                words[value] |= std::uint64_t{0xff} << (8 * i);
            }
        }
    }
    return words;
}();
constexpr std::array<std::uint8_t, 256> reversed_bits = [] {
    std::array<std::uint8_t, 256> bytes{};
    for (unsigned value = 0; value < 256; ++value) {
        for (unsigned i = 0; i < 8; ++i) {
            bytes[value] = static_cast<std::uint8_t>(bytes[value] | (((value >> (7 - i)) & 1u) << i));
        }
    }
    return bytes;
}();

constexpr std::uint64_t repeated_byte(std::uint8_t value) {
    return value * std::uint64_t{0x0101010101010101};
}
// The bytes of `when_set` where `mask`'s are $ff, of `when_clear` elsewhere.
constexpr std::uint64_t choose_bytes(std::uint64_t when_clear, std::uint64_t when_set, std::uint64_t mask) {
    return when_clear ^ ((when_clear ^ when_set) & mask);
}
// Byte i of `word` to bytes[i], and back.
void store_bytes(std::uint64_t word, std::uint8_t* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(bytes, &word, sizeof word);
    } else {
        for (unsigned i = 0; i < 8; ++i) {
            bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
    }
}
std::uint64_t load_bytes(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, bytes, sizeof word);
    } else {
        for (unsigned i = 0; i < 8; ++i) {
            word |= std::uint64_t{bytes[i]} << (8 * i);
        }
    }
    return word;
}

constexpr std::uint8_t bit_of(unsigned n) {
    return static_cast<std::uint8_t>(1u << n);
}

bool is_set(std::uint8_t value, std::uint8_t bit) {
    return (value & bit) != 0;
}

std::uint8_t row_counter_of(const vic_record_state& start) {
    if (start.rc.has_value()) {
        return *start.rc & last_row;
    }
    if (start.is_idle) {
        return last_row;
    }
    // Display state: RC counts the lines since the row's bad line, whose
    // line & 7 is YSCROLL; cycle 57 has counted this line already.
    constexpr unsigned row_counter_cycle = 57;
    const unsigned y_scroll = start.registers[control_1_register] & fine_scroll_mask;
    const unsigned counted = start.raster_cycle > row_counter_cycle ? 1 : 0;
    return static_cast<std::uint8_t>((start.raster_line + 8 - y_scroll + counted) & last_row);
}

}  // namespace

vic_ii::vic_ii(const vic_record_state& start, vic_bus& bus)
    : schedule_(schedule_of(start.model)),
      view_(visible_frame_of(standard_of(start.model))),
      bus_(bus),
      bank_view_(bus.bank_view()),
      registers_(start.registers),
      raster_compare_(static_cast<std::uint16_t>(start.raster_compare & 0x1ff)),
      interrupt_latch_(start.interrupt_latch & interrupt_bits),
      interrupt_mask_(start.interrupt_mask & interrupt_bits),
      sprite_sprite_collisions_(start.registers[sprite_sprite_collision_register]),
      sprite_background_collisions_(start.registers[sprite_background_collision_register]),
      line_(start.raster_line % schedule_.timing.lines),
      cycle_(start.raster_cycle % schedule_.timing.cycles_per_line),
      allows_bad_lines_(start.allows_bad_lines),
      is_bad_line_(start.is_bad_line),
      is_idle_(start.is_idle),
      vc_(start.vc & matrix_index_mask),
      vc_base_(start.vc_base & matrix_index_mask),
      rc_(row_counter_of(start)),
      frame_(view_.width, view_.height) {
    const frame_timing& timing = schedule_.timing;
    // The pixels leave one cycle after they were drawn: cycle 1's are the
    // line's first, and the frame's columns stand at whole groups of them.
    const auto frame_column_of = [this](unsigned line_pixel) {
        return line_pixel >= frame_first_pixel && line_pixel < frame_first_pixel + view_.width
                   ? static_cast<std::int16_t>(line_pixel - frame_first_pixel)
                   : no_frame_column;
    };
    for (unsigned c = 0; c < timing.cycles_per_line; ++c) {
        const unsigned leaving_pixel = pixels_per_cycle * ((c + timing.cycles_per_line - 1) % timing.cycles_per_line);
        frame_columns_[c].leaving = c == 0 ? no_frame_column : frame_column_of(leaving_pixel);
        frame_columns_[c].is_drawn_on_frame = frame_column_of(leaving_pixel + pixels_per_cycle) != no_frame_column;
    }
    frame_row_ = frame_row_of(line_);
    // A routine cycle: the tick from it runs neither the line's end nor the
    // start of the next (cycles 0 and 1) nor the side border's compares.
    constexpr std::uint32_t sprite_check_jobs =
        job_update_mc_base | job_check_sprite_dma | job_check_sprite_expansion | job_check_sprite_display;
    for (unsigned c = 1; c + 1 < timing.cycles_per_line; ++c) {
        const std::uint32_t ending = schedule_.cycles[c].jobs;
        const std::uint32_t next = schedule_.cycles[c + 1].jobs;
        if ((next & side_border_jobs) != 0) {
            continue;
        }
        std::uint8_t transition = routine;
        if ((ending & (job_sprite_pointer | job_sprite_data)) != 0) {
            transition |= routine_sprite_fetch;
        }
        if ((ending & job_check_sprite_display) != 0) {
            transition |= routine_sprite_display;
        }
        if ((next & sprite_check_jobs) != 0) {
            transition |= routine_sprite_checks;
        }
        if ((next & (job_update_vc | job_update_rc)) != 0) {
            transition |= routine_sequencer;
        }
        routine_cycles_[c] = transition;
        routine_groups_[c] =
            static_cast<std::uint8_t>((schedule_.cycles[c].x & sprite_x_group_mask) >> sprite_x_group_shift);
    }
    // Φ1 of the snapshot's cycle has run, its pixels not yet: the next tick
    // draws them.
    previous_cycle_ = cycle_;
    for (std::size_t i = border_color_register; i < first_unused_register; ++i) {
        registers_[i] &= 0x0f;
    }
    is_raster_matched_ = raster_y() == raster_compare_;
    control_1_before_ = registers_[control_1_register];
    if (is_idle_ == false && cycle_ >= first_graphics_fetch_cycle) {
        vmli_ = std::min(cycle_ + 1 - first_graphics_fetch_cycle, text_columns);
    }
    // The refresh counter starts the frame at $ff and counts down five
    // times a line.
    unsigned refreshes = refreshes_per_line * line_;
    if (cycle_ >= first_refresh_cycle) {
        refreshes += std::min(cycle_ + 1 - first_refresh_cycle, refreshes_per_line);
    }
    refresh_counter_ = static_cast<std::uint8_t>(0xff - refreshes);
    // The snapshot holds no line buffer: the row's matrix data stand in.
    const std::uint16_t matrix = matrix_base();
    for (unsigned i = 0; i < text_columns; ++i) {
        const auto index = static_cast<std::uint16_t>((vc_base_ + i) & matrix_index_mask);
        line_codes_[i] = bus_.peek(static_cast<std::uint16_t>(matrix | index));
        line_colors_[i] = bus_.color_ram(index) & 0x0f;
    }
    sprite_dma_ = start.sprite_dma;
    sprite_display_ = start.sprite_dma;
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        sprite_unit& sprite = sprites_[n];
        sprite.mc = start.sprites[n].mc & sprite_counter_mask;
        sprite.mc_base = start.sprites[n].mc_base & sprite_counter_mask;
        sprite.expansion_flip_flop = start.sprites[n].expansion_flip_flop;
        sprite.x = registers_[2 * n] | (is_set(registers_[sprite_x_msb_register], bit_of(n)) ? 0x100u : 0u);
        pipe_.sprite_x[n] = sprite.x;
        // The snapshot holds no shifter's pointer: the matrix's stands in.
        pipe_.sprite_shifter_pointers[n] = bus_.peek(static_cast<std::uint16_t>(matrix | sprite_pointers_offset | n));
        pipe_.sprite_drawn_pointers[n] = pipe_.sprite_shifter_pointers[n];
    }
    take_pending_sprites();
    pipe_.sprite_priority = registers_[sprite_priority_register];
    pipe_.sprite_multicolor = registers_[sprite_multicolor_register];
    pipe_.sprite_wide = registers_[sprite_x_expand_register];
    pipe_.xscroll = registers_[control_2_register] & fine_scroll_mask;
    pipe_.mode_11 = mode_bits_of_11(registers_[control_1_register]);
    pipe_.mode_16 = mode_bits_of_16(registers_[control_2_register]);
    pipe_.mode_16_before = pipe_.mode_16;
    for (std::uint8_t i = 0; i < 16; ++i) {
        pipe_.colors[i] = i;
    }
    for (std::size_t i = border_color_register; i < first_unused_register; ++i) {
        pipe_.colors[i] = registers_[i];
    }
    pipe_.border_colors = repeated_byte(pipe_.colors[source_border]);
    pipe_.sources.fill(source_border);
    update_graphics_sources();
    pipe_.pending.fill(source_border);

    const std::uint8_t control_1 = registers_[control_1_register];
    const bool is_25_rows = is_set(control_1, twenty_five_rows_bit);
    const unsigned top = is_25_rows ? top_line_25_rows : top_line_24_rows;
    const unsigned bottom = is_25_rows ? bottom_line_25_rows : bottom_line_24_rows;
    const unsigned y = raster_y();
    is_vertical_border_ = !(is_set(control_1, display_enable_bit) && y >= top && y < bottom);
    sets_vertical_border_ = is_vertical_border_;
    is_main_border_ = is_vertical_border_ || cycle_ < first_open_cycle || cycle_ > last_open_cycle;
    if (start.latches.has_value()) {
        const vic_record_state::sequencer_latches& latches = *start.latches;
        is_vertical_border_ = latches.is_vertical_border;
        sets_vertical_border_ = latches.sets_vertical_border;
        is_main_border_ = latches.is_main_border;
        sprite_display_ = latches.sprite_display;
        take_pending_sprites();
        vmli_ = std::min(latches.vmli, text_columns);
        line_codes_ = latches.matrix_codes;
        line_colors_ = latches.matrix_colors;
        is_light_pen_low_ = latches.is_light_pen_low;
        has_light_pen_latched_ = latches.has_light_pen_latched;
    }
    pipe_.is_border = is_main_border_;
    update_ba(schedule_.cycles[cycle_]);
    cpu_release_cycles_ = is_ba_low_ ? 0 : cpu_release_cycles;
}

std::uint8_t* vic_ii::frame_row_of(unsigned line) {
    const frame_timing& timing = schedule_.timing;
    const std::size_t row = (line + timing.lines - view_.first_raster_line) % timing.lines;
    return row < view_.height ? &frame_.pixels[row * view_.width] : nullptr;
}

unsigned vic_ii::raster_line() const {
    return line_;
}

unsigned vic_ii::raster_cycle() const {
    return cycle_;
}

bool vic_ii::has_begun_frame() const {
    return has_begun_frame_;
}

const indexed_image& vic_ii::frame() const {
    return frame_;
}

std::uint16_t vic_ii::matrix_base() const {
    return static_cast<std::uint16_t>((registers_[memory_pointers_register] & matrix_base_bits) << matrix_base_shift);
}

bool vic_ii::is_display_enabled() const {
    return is_set(registers_[control_1_register], display_enable_bit);
}

std::uint8_t vic_ii::read(std::uint8_t reg) {
    const std::size_t index = reg & (vic_register_count - 1);
    const unsigned y = raster_y();
    switch (index) {
    case control_1_register:
        return static_cast<std::uint8_t>((registers_[index] & 0x7fu) | ((y >> 1) & raster_high_bit));
    case raster_register:
        return static_cast<std::uint8_t>(y & 0xff);
    case control_2_register:
        return registers_[index] | control_2_unused_bits;
    case memory_pointers_register:
        return registers_[index] | pointers_unused_bits;
    case interrupt_latch_register:
        return static_cast<std::uint8_t>(interrupt_latch_ | interrupt_unused_bits |
                                         ((interrupt_latch_ & interrupt_mask_) != 0 ? irq_bit : 0));
    case interrupt_enable_register:
        return interrupt_mask_ | mask_unused_bits;
    case sprite_sprite_collision_register:
        // The register clears once the next cycle's pixels are drawn.
        cleared_collisions_ = index;
        pending_work_ |= work_collision_read;
        return sprite_sprite_collisions_;
    case sprite_background_collision_register:
        cleared_collisions_ = index;
        pending_work_ |= work_collision_read;
        return sprite_background_collisions_;
    default:
        break;
    }
    if (index >= first_unused_register) {
        return unused_register_value;
    }
    if (index >= border_color_register) {
        return registers_[index] | color_unused_bits;
    }
    return registers_[index];
}

void vic_ii::write(std::uint8_t reg, std::uint8_t value) {
    const std::size_t index = reg & (vic_register_count - 1);
    phi2_bus_ = value;
    if (index < sprite_x_msb_register && index % 2 == 0) {
        registers_[index] = value;
        const unsigned n = static_cast<unsigned>(index / 2);
        sprites_[n].x = value | (is_set(registers_[sprite_x_msb_register], bit_of(n)) ? 0x100u : 0u);
        pending_work_ |= work_sprite_x;
        return;
    }
    switch (index) {
    case sprite_x_msb_register:
        registers_[index] = value;
        for (unsigned n = 0; n < sprites_.size(); ++n) {
            sprites_[n].x = registers_[2 * n] | (is_set(value, bit_of(n)) ? 0x100u : 0u);
        }
        pending_work_ |= work_sprite_x;
        return;
    case control_1_register:
        registers_[index] = value;
        pending_work_ |= work_line_compares | work_mode_change;
        raster_compare_ = static_cast<std::uint16_t>((raster_compare_ & 0xff) | ((value & raster_high_bit) << 1));
        return;
    case raster_register:
        registers_[index] = value;
        pending_work_ |= work_line_compares;
        raster_compare_ = static_cast<std::uint16_t>((raster_compare_ & 0x100) | value);
        return;
    case sprite_y_expand_register:
        store_crunch(value);
        registers_[index] = value;
        return;
    case interrupt_latch_register:
        interrupt_latch_ = static_cast<std::uint8_t>(interrupt_latch_ & ~value & interrupt_bits);
        return;
    case interrupt_enable_register:
        interrupt_mask_ = value & interrupt_bits;
        return;
    case light_pen_x_register:
    case light_pen_y_register:
    case sprite_sprite_collision_register:
    case sprite_background_collision_register:
        // Latches of the chip, which the CPU only reads.
        return;
    default:
        break;
    }
    if (index >= first_unused_register) {
        return;
    }
    if (index == control_2_register) {
        pending_work_ |= work_mode_change;
    }
    if (index == sprite_priority_register || index == sprite_multicolor_register || index == sprite_x_expand_register) {
        pending_work_ |= work_sprite_modes;
    }
    if (index >= border_color_register) {
        registers_[index] = value & 0x0f;
        written_color_ = static_cast<std::uint8_t>(index);
        pending_work_ |= work_color_write;
        written_value_ = value & 0x0f;
        return;
    }
    registers_[index] = value;
}

void vic_ii::latch_light_pen(bool is_frame_start) {
    if (has_light_pen_latched_) {
        return;
    }
    has_light_pen_latched_ = true;
    const unsigned y = raster_y();
    // Not in the frame's last line but for its first cycle.
    if (y == schedule_.timing.lines - 1 && cycle_ > 0) {
        return;
    }
    unsigned x = schedule_.cycles[cycle_].x / 2 + light_pen_extra_x_;
    // The 6569R1 and 6567R56A set the interrupt only for a line held low
    // at the frame's start; the others for every latch.
    const bool is_old_chip = schedule_.has_old_light_pen_interrupt;
    if (is_frame_start) {
        x = schedule_.timing.cycles_per_line == 65 ? light_pen_frame_start_x_65 : light_pen_frame_start_x;
        if (is_old_chip) {
            interrupt_latch_ |= light_pen_interrupt;
        }
    }
    registers_[light_pen_x_register] = static_cast<std::uint8_t>(x);
    registers_[light_pen_y_register] = static_cast<std::uint8_t>(y);
    light_pen_extra_x_ = 0;
    if (is_old_chip == false) {
        interrupt_latch_ |= light_pen_interrupt;
    }
}

void vic_ii::store_crunch(std::uint8_t value) {
    // Clearing a sprite's Y expansion while its flip-flop is clear sets the
    // flip-flop; in the crunch cycle MC takes a mix of MC and MCBASE, which
    // MCBASE takes over in the next cycle.
    const bool is_crunch_cycle = (schedule_.cycles[cycle_].jobs & job_check_sprite_crunch) != 0;
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        sprite_unit& sprite = sprites_[n];
        if (is_set(value, bit_of(n)) || sprite.expansion_flip_flop) {
            continue;
        }
        if (is_crunch_cycle) {
            sprite.mc = static_cast<std::uint8_t>((crunch_and_bits & (sprite.mc_base & sprite.mc)) |
                                                  (crunch_or_bits & (sprite.mc_base | sprite.mc)));
        }
        sprite.expansion_flip_flop = true;
    }
}

template <bool is_routine>
[[gnu::always_inline]] inline void vic_ii::run_cycle() {
    const frame_timing& timing = schedule_.timing;
    const std::uint8_t latch_before = interrupt_latch_;
    // The end of this cycle's Φ2, after the CPU's access: the sprite fetches.
    const vic_cycle& ending = schedule_.cycles[cycle_];
    if ((ending.jobs & (job_sprite_pointer | job_sprite_data)) != 0) {
        fetch_sprite_phi2(ending);
    }
    if (is_routine == false && cycle_ == timing.cycles_per_line - 1) {
        end_sprite_line();
    }
    cycle_ += 1;
    if (is_routine == false && cycle_ == timing.cycles_per_line) {
        cycle_ = 0;
        line_ = (line_ + 1) % timing.lines;
        frame_row_ = frame_row_of(line_);
    }
    const vic_cycle& cycle = schedule_.cycles[cycle_];
    // Φ1 of the next cycle: its fetch, the side border, and its pixels.
    fetch_phi1(cycle);
    if (is_routine == false && (cycle.jobs & side_border_jobs) != 0) {
        check_side_border(cycle);
    }
    const bool could_collide_sprites = sprite_sprite_collisions_ == 0;
    const bool could_collide_background = sprite_background_collisions_ == 0;
    draw_cycle();
    // Only sprites' pixels collide, and only a read clears a register.
    if (pipe_.has_sprite_pixels || (pending_work_ & work_collision_read) != 0) {
        if (cleared_collisions_ == sprite_sprite_collision_register) {
            sprite_sprite_collisions_ = 0;
        } else if (cleared_collisions_ == sprite_background_collision_register) {
            sprite_background_collisions_ = 0;
        }
        cleared_collisions_ = 0;
        take_work(work_collision_read);
        if (could_collide_sprites && sprite_sprite_collisions_ != 0) {
            interrupt_latch_ |= sprite_sprite_interrupt;
        }
        if (could_collide_background && sprite_background_collisions_ != 0) {
            interrupt_latch_ |= sprite_background_interrupt;
        }
    }
    // Φ2, before the CPU's access.
    run_phi2<is_routine, true>(cycle);
    if (take_work(work_light_pen)) {
        latch_light_pen(false);
    }
    fresh_interrupts_ = static_cast<std::uint8_t>(interrupt_latch_ & ~latch_before);
    has_begun_frame_ = is_routine == false && line_ == 0 && cycle_ == 0;
}

void vic_ii::tick() {
    const std::uint8_t transition = routine_cycles_[cycle_];
    if (transition == 0) {
        run_cycle<false>();
    } else if (is_quiet_routine_tick(transition)) {
        run_quiet_cycle(transition);
    } else {
        run_cycle<true>();
    }
}

[[gnu::always_inline]] inline bool vic_ii::is_quiet_routine_tick(std::uint8_t transition) const {
    const pipeline& p = pipe_;
    if ((transition & routine_sprite_display) != 0) {
        return (pending_work_ | static_cast<unsigned>(p.has_sprite_pixels)) == 0 &&
               is_quiet_group(schedule_.cycles[cycle_]);
    }
    // is_quiet_group, knowing that no sprite becomes pending in the group
    // and that the border's flip-flop has not changed since the last group
    // (only a side border compare changes it, and the group drawn with it
    // takes it over).
    return (pending_work_ | static_cast<unsigned>(p.has_sprite_pixels) | p.sprite_active | p.spanning |
            p.pending_at_group[routine_groups_[cycle_]]) == 0;
}

[[gnu::always_inline]] inline void vic_ii::run_quiet_cycle(std::uint8_t transition) {
    // The run_cycle<true> of a quiet group with no work pending: no sprite
    // job, flag or pixel, so the sprite unit stands; no compare, collision
    // or light pen, so the interrupt latch stands. `transition` tells the
    // jobs of the two cycles (routine_cycles_).
    const vic_cycle& ending = schedule_.cycles[cycle_];
    constexpr std::uint8_t any_job =
        routine_sprite_fetch | routine_sprite_display | routine_sprite_checks | routine_sequencer;
    if ((transition & any_job) == 0) {
        // The line's middle: a graphics or refresh fetch and the pixels.
        cycle_ += 1;
        const vic_cycle& cycle = schedule_.cycles[cycle_];
        fetch_phi1(cycle);
        draw_quiet_group(ending);
        previous_cycle_ = cycle_;
        end_phi2(cycle);
    } else {
        if ((transition & routine_sprite_fetch) != 0) {
            fetch_sprite_phi2(ending);
        }
        cycle_ += 1;
        const vic_cycle& cycle = schedule_.cycles[cycle_];
        fetch_phi1(cycle);
        if ((transition & routine_sprite_display) != 0) {
            take_pending_sprites();
        }
        if ((transition & routine_sprite_fetch) != 0) {
            run_sprite_fetch_jobs(ending);
        }
        draw_quiet_group(ending);
        previous_cycle_ = cycle_;
        if ((transition & routine_sprite_checks) != 0) {
            update_sprites(cycle);
        }
        if ((transition & routine_sequencer) != 0) {
            update_sequencer(cycle);
        }
        end_phi2(cycle);
    }
    fresh_interrupts_ = 0;
    has_begun_frame_ = false;
}

[[gnu::always_inline]] inline std::uint8_t vic_ii::fetch(std::uint16_t address) {
    return bank_view_ != nullptr ? bank_view_->fetch(address) : bus_.fetch(address);
}

[[gnu::always_inline]] inline std::uint8_t vic_ii::fetch_phi2(std::uint16_t address) {
    return bank_view_ != nullptr ? bank_view_->fetch_phi2(address) : bus_.fetch_phi2(address);
}

[[gnu::always_inline]] inline void vic_ii::fetch_sprite_phi2(const vic_cycle& cycle) {
    const auto fetch_byte = [this](sprite_unit& sprite, unsigned n) {
        std::uint8_t value = phi2_bus_;
        if (is_set(sprite_dma_, bit_of(n))) {
            if (cpu_release_cycles_ == 0) {
                value = fetch_phi2(static_cast<std::uint16_t>(sprite.pointer * sprite_block_size + sprite.mc));
            }
            sprite.mc = (sprite.mc + 1) & sprite_counter_mask;
        }
        return std::uint32_t{value};
    };
    if ((cycle.jobs & job_sprite_pointer) != 0) {
        sprite_unit& sprite = sprites_[cycle.sprite];
        sprite.data = (sprite.data & 0x00ffff) | (fetch_byte(sprite, cycle.sprite) << 16);
    }
    if ((cycle.jobs & job_sprite_data) != 0) {
        sprite_unit& sprite = sprites_[cycle.sprite];
        sprite.data = (sprite.data & 0xffff00) | fetch_byte(sprite, cycle.sprite);
    }
}

[[gnu::always_inline]] inline void vic_ii::fetch_phi1(const vic_cycle& cycle) {
    if ((cycle.jobs & job_fetch_graphics) != 0) {
        graphics_fetched_ = is_idle_ ? fetch_idle_graphics() : fetch_graphics();
        return;
    }
    if ((cycle.jobs & job_sprite_pointer) != 0) {
        sprite_unit& sprite = sprites_[cycle.sprite];
        sprite.pointer = fetch(static_cast<std::uint16_t>(matrix_base() | sprite_pointers_offset | cycle.sprite));
        return;
    }
    if ((cycle.jobs & job_sprite_data) != 0) {
        sprite_unit& sprite = sprites_[cycle.sprite];
        std::uint8_t value = 0;
        if (is_set(sprite_dma_, bit_of(cycle.sprite))) {
            value = fetch(static_cast<std::uint16_t>(sprite.pointer * sprite_block_size + sprite.mc));
            sprite.mc = (sprite.mc + 1) & sprite_counter_mask;
        } else {
            value = fetch(idle_address);
        }
        sprite.data = (sprite.data & 0xff00ff) | (std::uint32_t{value} << 8);
        return;
    }
    if ((cycle.jobs & job_refresh) != 0) {
        fetch(static_cast<std::uint16_t>(refresh_page | refresh_counter_));
        refresh_counter_ = static_cast<std::uint8_t>(refresh_counter_ - 1);
        return;
    }
    fetch(idle_address);
}

[[gnu::always_inline]] inline std::uint16_t vic_ii::graphics_address(std::uint8_t control_1) const {
    const std::uint8_t pointers = registers_[memory_pointers_register];
    std::uint16_t address = 0;
    if (is_set(control_1, bitmap_mode_bit)) {
        address = static_cast<std::uint16_t>(((pointers & bitmap_base_bit) << base_shift) | (vc_ << 3) | rc_);
    } else {
        address = static_cast<std::uint16_t>(((pointers & character_base_bits) << base_shift) |
                                             (line_codes_[std::min(vmli_, text_columns - 1)] << 3) | rc_);
    }
    if (is_set(control_1, extended_color_bit)) {
        address &= extended_address_mask;
    }
    return address;
}

[[gnu::always_inline]] inline std::uint8_t vic_ii::fetch_graphics() {
    const std::uint8_t control_1 = registers_[control_1_register];
    std::uint16_t address = 0;
    if (schedule_.has_color_latency) {
        // The 6569 takes BMM for the address from the cycle before or this
        // one, whichever set it; and when the mode moves the fetch from RAM
        // to the character ROM, the address's low byte still comes from the
        // old mode.
        address = graphics_address(static_cast<std::uint8_t>(control_1 | (control_1_before_ & bitmap_mode_bit)));
        if (((control_1 ^ control_1_before_) & bitmap_mode_bit) != 0) {
            const std::uint16_t from = graphics_address(control_1_before_);
            const std::uint16_t to = graphics_address(control_1);
            if (bus_.is_character_rom(from) == false && bus_.is_character_rom(to)) {
                address = static_cast<std::uint16_t>((from & 0xff) | (to & 0x3f00));
            }
        }
    } else {
        address = graphics_address(control_1_before_);
    }
    const std::uint8_t value = fetch(address);
    fetched_code_ = line_codes_[std::min(vmli_, text_columns - 1)];
    fetched_color_ = line_colors_[std::min(vmli_, text_columns - 1)];
    vmli_ = std::min(vmli_ + 1, text_columns);
    vc_ = (vc_ + 1) & matrix_index_mask;
    return value;
}

[[gnu::always_inline]] inline std::uint8_t vic_ii::fetch_idle_graphics() {
    const std::uint8_t control_1 = schedule_.has_color_latency ? registers_[control_1_register] : control_1_before_;
    return fetch(is_set(control_1, extended_color_bit) ? extended_address_mask : idle_address);
}

void vic_ii::fetch_matrix() {
    if (vmli_ >= text_columns) {
        return;
    }
    // For three cycles after BA goes low the CPU still holds the bus: the
    // chip reads $ff as the codes, and the colour RAM's lines the CPU's
    // data bus (the FLI bug's left columns).
    if (cpu_release_cycles_ != 0) {
        line_codes_[vmli_] = 0xff;
        line_colors_[vmli_] = bus_.cpu_bus_nybble() & 0x0f;
        return;
    }
    line_codes_[vmli_] = fetch_phi2(static_cast<std::uint16_t>(matrix_base() | vc_));
    line_colors_[vmli_] = bus_.color_ram(vc_) & 0x0f;
}

void vic_ii::check_side_border(const vic_cycle& cycle) {
    const bool is_40_columns = is_set(registers_[control_2_register], forty_columns_bit);
    const std::uint32_t left = is_40_columns ? job_border_left_40 : job_border_left_38;
    const std::uint32_t right = is_40_columns ? job_border_right_40 : job_border_right_38;
    if ((cycle.jobs & left) != 0) {
        const bool is_25_rows = is_set(registers_[control_1_register], twenty_five_rows_bit);
        if (raster_y() == (is_25_rows ? bottom_line_25_rows : bottom_line_24_rows)) {
            sets_vertical_border_ = true;
        }
        is_vertical_border_ = sets_vertical_border_;
        if (is_vertical_border_ == false) {
            is_main_border_ = false;
        }
    }
    if ((cycle.jobs & right) != 0) {
        is_main_border_ = true;
    }
}

template <bool is_routine, bool may_have_work>
[[gnu::always_inline]] inline void vic_ii::run_phi2(const vic_cycle& cycle) {
    if (is_routine == false && cycle_ == 0) {
        start_line();
    }
    if (is_routine == false && line_ == 0 && cycle_ == 1) {
        // Outside the bad lines the chip starts the matrix over, and a new
        // frame's bad lines wait for DEN in line $30.
        vc_base_ = 0;
        vc_ = 0;
        allows_bad_lines_ = false;
        refresh_counter_ = 0xff;
        has_light_pen_latched_ = false;
        if (is_light_pen_low_) {
            light_pen_extra_x_ = schedule_.has_color_latency ? 2 : 1;
            latch_light_pen(true);
        }
    }
    const bool rechecks_compares =
        (is_routine == false && cycle_ <= 1) || (may_have_work && (pending_work_ & work_line_compares) != 0);
    if (rechecks_compares) {
        check_raster_compare();
        check_vertical_border();
    }
    if (is_routine == false && cycle_ == 0) {
        is_vertical_border_ = sets_vertical_border_;
    }
    constexpr std::uint32_t sprite_jobs =
        job_update_mc_base | job_check_sprite_dma | job_check_sprite_expansion | job_check_sprite_display;
    if ((cycle.jobs & sprite_jobs) != 0) {
        update_sprites(cycle);
    }
    if (rechecks_compares) {
        update_bad_line();
        take_work(work_line_compares);
        // A bad line begun now ends the idle state (update_sequencer does
        // so too; without a new compare the cycle before has done it).
        if (is_routine && allows_bad_lines_ && is_bad_line_) {
            is_idle_ = false;
        }
    }
    if (is_routine == false || (cycle.jobs & (job_update_vc | job_update_rc)) != 0) {
        update_sequencer(cycle);
    }
    end_phi2(cycle);
}

[[gnu::always_inline]] inline void vic_ii::end_phi2(const vic_cycle& cycle) {
    update_ba(cycle);
    if (is_bad_line_ && (cycle.jobs & job_fetch_matrix) != 0) {
        fetch_matrix();
    }
    phi2_bus_ = 0xff;
    control_1_before_ = registers_[control_1_register];
}

[[gnu::always_inline]] inline void vic_ii::start_line() {
    // The line that just ended: DEN in its last cycle still allows the bad
    // lines when it was line $30, and none come after line $f7.
    const unsigned lines = schedule_.timing.lines;
    const unsigned ended = (line_ + lines - 1) % lines;
    if (ended == first_bad_line && allows_bad_lines_ == false && is_display_enabled()) {
        allows_bad_lines_ = true;
    }
    if (ended == last_bad_line) {
        allows_bad_lines_ = false;
    }
    is_bad_line_ = false;
}

[[gnu::always_inline]] inline void vic_ii::check_raster_compare() {
    // The latch sees the compare go from no match to a match.
    if (raster_y() == raster_compare_) {
        if (is_raster_matched_ == false) {
            interrupt_latch_ |= raster_interrupt;
        }
        is_raster_matched_ = true;
    } else {
        is_raster_matched_ = false;
    }
}

[[gnu::always_inline]] inline void vic_ii::check_vertical_border() {
    const std::uint8_t control_1 = registers_[control_1_register];
    const bool is_25_rows = is_set(control_1, twenty_five_rows_bit);
    const unsigned y = raster_y();
    if (y == (is_25_rows ? top_line_25_rows : top_line_24_rows) && is_set(control_1, display_enable_bit)) {
        is_vertical_border_ = false;
        sets_vertical_border_ = false;
    }
    if (y == (is_25_rows ? bottom_line_25_rows : bottom_line_24_rows)) {
        sets_vertical_border_ = true;
    }
}

void vic_ii::update_sprites(const vic_cycle& cycle) {
    const unsigned y = raster_y() & 0xff;
    const std::uint8_t enabled = registers_[sprite_enable_register];
    const std::uint8_t tall = registers_[sprite_y_expand_register];
    if ((cycle.jobs & job_update_mc_base) != 0) {
        for (unsigned n = 0; n < sprites_.size(); ++n) {
            sprite_unit& sprite = sprites_[n];
            if (sprite.expansion_flip_flop) {
                sprite.mc_base = sprite.mc;
                if (sprite.mc_base == sprite_data_bytes) {
                    sprite_dma_ = static_cast<std::uint8_t>(sprite_dma_ & ~bit_of(n));
                }
            }
        }
    }
    if ((cycle.jobs & job_check_sprite_dma) != 0) {
        for (unsigned n = 0; n < sprites_.size(); ++n) {
            const std::uint8_t bit = bit_of(n);
            if (is_set(enabled, bit) && registers_[2 * n + 1] == y && is_set(sprite_dma_, bit) == false) {
                sprite_dma_ |= bit;
                sprites_[n].mc_base = 0;
                sprites_[n].expansion_flip_flop = true;
            }
        }
    }
    if ((cycle.jobs & job_check_sprite_expansion) != 0) {
        for (unsigned n = 0; n < sprites_.size(); ++n) {
            if (is_set(sprite_dma_, bit_of(n)) && is_set(tall, bit_of(n))) {
                sprites_[n].expansion_flip_flop = !sprites_[n].expansion_flip_flop;
            }
        }
    }
    if ((cycle.jobs & job_check_sprite_display) != 0) {
        for (unsigned n = 0; n < sprites_.size(); ++n) {
            const std::uint8_t bit = bit_of(n);
            sprites_[n].mc = sprites_[n].mc_base;
            if (is_set(sprite_dma_, bit)) {
                if (is_set(enabled, bit) && registers_[2 * n + 1] == y) {
                    sprite_display_ |= bit;
                }
            } else {
                sprite_display_ = static_cast<std::uint8_t>(sprite_display_ & ~bit);
            }
        }
    }
}

[[gnu::always_inline]] inline void vic_ii::update_bad_line() {
    const unsigned y = raster_y();
    if (y == first_bad_line && allows_bad_lines_ == false) {
        allows_bad_lines_ = is_display_enabled();
    }
    if (allows_bad_lines_) {
        is_bad_line_ = (y & fine_scroll_mask) == (registers_[control_1_register] & fine_scroll_mask);
    }
}

[[gnu::always_inline]] inline void vic_ii::update_sequencer(const vic_cycle& cycle) {
    if (allows_bad_lines_ && is_bad_line_) {
        is_idle_ = false;
    }
    if ((cycle.jobs & job_update_vc) != 0) {
        vc_ = vc_base_;
        vmli_ = 0;
        if (is_bad_line_) {
            rc_ = 0;
        }
    }
    if ((cycle.jobs & job_update_rc) != 0) {
        if (rc_ == last_row) {
            is_idle_ = true;
            vc_base_ = vc_;
        }
        if (is_idle_ == false || is_bad_line_) {
            rc_ = (rc_ + 1) & last_row;
            is_idle_ = false;
        }
    }
}

[[gnu::always_inline]] inline void vic_ii::update_ba(const vic_cycle& cycle) {
    is_ba_low_ = (is_bad_line_ && (cycle.jobs & job_bad_line_ba) != 0) || (sprite_dma_ & cycle.sprite_ba) != 0;
    if (is_ba_low_) {
        if (cpu_release_cycles_ != 0) {
            cpu_release_cycles_ -= 1;
        }
    } else {
        cpu_release_cycles_ = cpu_release_cycles;
    }
}

[[gnu::always_inline]] inline std::uint8_t vic_ii::sprites_at_group(unsigned x, std::uint8_t sprites) const {
    std::uint8_t found = 0;
    for (unsigned left = sprites; left != 0; left &= left - 1) {
        const auto n = static_cast<unsigned>(std::countr_zero(left));
        if ((x & sprite_x_group_mask) == (pipe_.sprite_x[n] & sprite_x_group_mask)) {
            found |= bit_of(n);
        }
    }
    return found;
}

[[gnu::always_inline]] inline std::uint8_t vic_ii::sprites_to_start(const vic_cycle& cycle) const {
    const pipeline& p = pipe_;
    // Only a sprite pending now or from this group's fifth pixel on can
    // start here.
    const bool takes_display = (cycle.jobs & job_check_sprite_display) != 0;
    if (takes_display) {
        const auto may_start = static_cast<std::uint8_t>(p.sprite_pending | sprite_display_);
        return sprites_at_group(cycle.x, may_start);
    }
    return p.pending_at_group[(cycle.x & sprite_x_group_mask) >> sprite_x_group_shift];
}

[[gnu::always_inline]] inline void vic_ii::update_graphics_sources() {
    pipeline& p = pipe_;
    // The colour source of each pixel value (0-3), by mode (ECM BMM MCM):
    // a colour register, or a colour from the cell's bytes; value v in byte
    // v of `sources`.
    const unsigned code_low = p.vbuf & 0x0fu;
    const unsigned code_high = p.vbuf >> 4;
    const unsigned cell = p.cbuf & 0x0fu;
    constexpr unsigned background = from_background;
    const auto of = [](unsigned v0, unsigned v1, unsigned v2, unsigned v3) {
        return v0 | (v1 << 8) | (v2 << 16) | (v3 << 24);
    };
    std::uint32_t sources = 0;
    switch ((p.mode_11 | p.mode_16) >> 2) {
    case 0:  // standard text
        sources = of(background, background, cell, cell);
        break;
    case 1:  // multicolour text
        sources = of(background, from_background_1, from_background_2, p.cbuf & 0x07u);
        break;
    case 2:  // hires bitmap
        sources = of(code_low, code_low, code_high, code_high);
        break;
    case 3:  // multicolour bitmap
        sources = of(background, code_high, code_low, cell);
        break;
    case 4: {  // extended-colour text
        const unsigned extended = source_background + (p.vbuf >> 6);
        sources = of(extended, extended, cell, cell);
        break;
    }
    default:  // the invalid modes: black
        break;
    }
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p.graphics_sources.data(), &sources, sizeof sources);
    } else {
        for (unsigned v = 0; v < 4; ++v) {
            p.graphics_sources[v] = static_cast<std::uint8_t>(sources >> (8 * v));
        }
    }
    // Bit pairs in the multicolour bitmap and in multicolour text cells.
    p.is_pair_cell = is_set(p.mode_11, bitmap_mode_index_bit) || is_set(p.cbuf, multicolor_cell_bit);
}

void vic_ii::draw_graphics(unsigned first, unsigned end) {
    pipeline& p = pipe_;
    // The shifter's state and the cell's colours in locals, the pixels
    // gathered in locals too: stores to the pixel arrays could alias them.
    std::uint8_t shifter = p.shifter;
    std::uint8_t pixel = p.pixel;
    bool is_pair_start = p.is_pair_start;
    const unsigned load_at = p.xscroll;
    const bool is_pair_mode = p.mode_16_before != 0;
    std::array<std::uint8_t, 4> colors = p.graphics_sources;
    bool is_pair_cell = p.is_pair_cell;
    std::array<std::uint8_t, 8> sources = p.sources;
    std::uint8_t foreground = 0;
    for (unsigned i = first; i < end; ++i) {
        if (i == load_at) {
            shifter = p.gbuf_1;
            is_pair_start = true;
            if (p.vbuf != p.vbuf_1 || p.cbuf != p.cbuf_1) {
                p.vbuf = p.vbuf_1;
                p.cbuf = p.cbuf_1;
                update_graphics_sources();
                colors = p.graphics_sources;
                is_pair_cell = p.is_pair_cell;
            }
        }
        // A mode switched to multicolour within a group keeps drawing
        // single bits as a pair's high bit until the group ends.
        const unsigned high = shifter >> 7;
        if (is_pair_mode == false) {
            pixel = static_cast<std::uint8_t>(high * (is_pair_cell ? 2u : 3u));
        } else if (is_pair_cell == false) {
            pixel = static_cast<std::uint8_t>(high * 3u);
        } else if (is_pair_start) {
            pixel = static_cast<std::uint8_t>(shifter >> 6);
        }
        shifter = static_cast<std::uint8_t>(shifter << 1);
        is_pair_start = !is_pair_start;
        sources[i] = colors[pixel];
        foreground = static_cast<std::uint8_t>(foreground | ((pixel >> 1) << i));
    }
    p.sources = sources;
    const auto drawn = static_cast<std::uint8_t>(((1u << end) - 1u) & ~((1u << first) - 1u));
    p.foreground = static_cast<std::uint8_t>((p.foreground & ~drawn) | foreground);
    p.shifter = shifter;
    p.pixel = pixel;
    p.is_pair_start = is_pair_start;
}

template <typename value_of_source>
[[gnu::always_inline]] inline std::uint64_t vic_ii::draw_single_bits_8(value_of_source value_of) {
    pipeline& p = pipe_;
    // Without MCM every pixel is one bit: the group's eight bits are the
    // old shifter's up to the load at XSCROLL and the new byte's from it,
    // bit 15 of `bits` the group's first pixel.
    const unsigned load_at = p.xscroll;
    p.is_pair_start = (pixels_per_cycle - load_at) % 2 == 0;
    if ((p.shifter | p.gbuf_1) == 0 && p.vbuf == p.vbuf_1 && p.cbuf == p.cbuf_1) {
        // An empty shifter and no bits to load (the border, blanking, blank
        // cells of the same colours): eight pixels of the value 0.
        p.foreground = 0;
        p.pixel = 0;
        return repeated_byte(value_of(p.graphics_sources[0]));
    }
    // The old cell's two colours, and the new one's (scalars: an array on
    // the stack would cost this hot function a stack guard).
    const std::uint8_t before_clear = value_of(p.graphics_sources[0]);
    const std::uint8_t before_set = value_of(p.graphics_sources[p.is_pair_cell ? 2 : 3]);
    const unsigned old_bits = p.shifter;
    const unsigned new_bits = p.gbuf_1;
    if (p.vbuf != p.vbuf_1 || p.cbuf != p.cbuf_1) {
        p.vbuf = p.vbuf_1;
        p.cbuf = p.cbuf_1;
        update_graphics_sources();
    }
    const unsigned after_value = p.is_pair_cell ? 2 : 3;
    const std::uint8_t after_clear = value_of(p.graphics_sources[0]);
    const std::uint8_t after_set = value_of(p.graphics_sources[after_value]);
    const unsigned old_mask = (0xffffu << (16 - load_at)) & 0xffffu;
    const unsigned bits = ((old_bits << 8) & old_mask) | (new_bits << (8 - load_at));
    // Eight shifts: the new byte's bits past the group's end are left.
    p.shifter = static_cast<std::uint8_t>(new_bits << (pixels_per_cycle - load_at));
    // The eight pixels at once, a byte each: the cells' value-0 colour or
    // their set-bit colour, the old cell's before the load, the new one's
    // from it.
    const unsigned group = (bits >> 8) & 0xffu;
    const std::uint64_t set = set_bit_bytes[group];
    const std::uint64_t loaded = ~std::uint64_t{0} << (pixels_per_cycle * load_at);
    const std::uint64_t old_cell = choose_bytes(repeated_byte(before_clear), repeated_byte(before_set), set);
    const std::uint64_t new_cell = choose_bytes(repeated_byte(after_clear), repeated_byte(after_set), set);
    p.foreground = reversed_bits[group];
    // The group's last pixel is the new byte's always: XSCROLL is at most 7.
    p.pixel = static_cast<std::uint8_t>((group & 1u) * after_value);
    return choose_bytes(old_cell, new_cell, loaded);
}

[[gnu::always_inline]] inline void vic_ii::draw_graphics_8(const vic_cycle& cycle) {
    pipeline& p = pipe_;
    const std::uint8_t control_1 = registers_[control_1_register];
    const bool has_latency = schedule_.has_color_latency;
    const std::uint8_t mode_16 = mode_bits_of_16(registers_[control_2_register]);
    const std::uint8_t mode_11 = mode_bits_of_11(control_1);
    if (mode_16 == p.mode_16 && mode_11 == p.mode_11 && mode_16 == p.mode_16_before) {
        // No mode bit changes within the group, nor until the next write.
        take_work(work_mode_change);
        if (mode_16 == 0) {
            store_bytes(draw_single_bits_8([](std::uint8_t source) { return source; }), p.sources.data());
        } else {
            draw_graphics(0, pixels_per_cycle);
        }
        return finish_graphics_8(cycle);
    }
    draw_graphics(0, 4);
    // MCM takes effect from the group's fifth pixel; ECM and BMM on the
    // 6569 rise there and fall at the seventh, on the 8565 with the group
    // after.
    if (has_latency) {
        if (mode_16 != p.mode_16 || (mode_11 & ~p.mode_11) != 0) {
            p.mode_16 = mode_16;
            p.mode_11 |= mode_11;
            update_graphics_sources();
        }
    } else if (mode_16 != p.mode_16) {
        p.mode_16 = mode_16;
        update_graphics_sources();
    }
    draw_graphics(4, 6);
    if (has_latency && (p.mode_11 & ~mode_11) != 0) {
        p.mode_11 &= mode_11;
        update_graphics_sources();
    }
    draw_graphics(6, 7);
    if (p.mode_16 != 0 && p.mode_16_before == 0) {
        p.is_pair_start = false;
    }
    p.mode_16_before = p.mode_16;
    draw_graphics(7, 8);
    if (has_latency == false && mode_11 != p.mode_11) {
        p.mode_11 = mode_11;
        update_graphics_sources();
    }
    finish_graphics_8(cycle);
}

[[gnu::always_inline]] inline bool vic_ii::is_quiet_group(const vic_cycle& cycle) const {
    const pipeline& p = pipe_;
    // The border's flip-flop changes at the group's first pixel with 40
    // columns, so that the border covers all of such a group or none of
    // it; with 38 at its last pixel.
    return (p.sprite_active | p.spanning | sprites_to_start(cycle) |
            static_cast<unsigned>(p.is_border != is_main_border_ &&
                                  is_set(registers_[control_2_register], forty_columns_bit) == false)) == 0;
}

[[gnu::always_inline]] inline void vic_ii::draw_quiet_group(const vic_cycle& cycle) {
    pipeline& p = pipe_;
    leave_pending_pixels();
    // With no colour write before they leave, the pixels' colours are
    // those of now; under the border the graphics only move on.
    const auto color_of = [&p](std::uint8_t source) {
        return p.colors[source];
    };
    std::uint64_t colors = 0;
    if (p.is_border) {
        if ((p.shifter | p.gbuf_1) == 0 && p.vbuf == p.vbuf_1 && p.cbuf == p.cbuf_1 && p.pixel == 0) {
            // Empty graphics (the pixel of a pair begun in the last group
            // too): eight pixels of the value 0, whatever the mode.
            p.is_pair_start = (pixels_per_cycle - p.xscroll) % 2 == 0;
            p.foreground = 0;
        } else if (p.mode_16 == 0) {
            draw_single_bits_8(color_of);
        } else {
            draw_graphics(0, pixels_per_cycle);
        }
        colors = p.border_colors;
    } else if (p.mode_16 == 0) {
        colors = draw_single_bits_8(color_of);
    } else {
        draw_graphics(0, pixels_per_cycle);
        for (unsigned i = 0; i < pixels_per_cycle; ++i) {
            colors |= std::uint64_t{p.colors[p.sources[i]]} << (8 * i);
        }
    }
    p.is_border = is_main_border_;
    finish_graphics_8(cycle);
    p.pending_colors = colors;
    p.are_pending_resolved = true;
    p.written_color = no_color_write;
}

[[gnu::always_inline]] inline void vic_ii::draw_cycle() {
    const vic_cycle& before = schedule_.cycles[previous_cycle_];
    // A colour written just now changes the colours these pixels leave
    // with.
    if ((pending_work_ & (work_color_write | work_mode_change)) == 0 && is_quiet_group(before)) {
        draw_no_sprites_8(before);
        draw_quiet_group(before);
        previous_cycle_ = cycle_;
        return;
    }
    draw_graphics_8(before);
    draw_sprites_8(before);
    draw_border_8();
    draw_colors_8();
    previous_cycle_ = cycle_;
}

[[gnu::always_inline]] inline void vic_ii::finish_graphics_8(const vic_cycle& cycle) {
    pipeline& p = pipe_;
    const bool is_visible = (cycle.jobs & job_fetch_matrix) != 0;
    p.vbuf_1 = p.vbuf_0;
    p.cbuf_1 = p.cbuf_0;
    p.gbuf_1 = p.gbuf_0;
    // The border's vertical flip-flop keeps the shifter empty, and the
    // idle state has no matrix data.
    if (is_visible && is_vertical_border_ == false) {
        p.gbuf_0 = graphics_fetched_;
        p.xscroll = registers_[control_2_register] & fine_scroll_mask;
        if (is_idle_) {
            p.vbuf_0 = 0;
            p.cbuf_0 = 0;
        } else {
            p.vbuf_0 = fetched_code_;
            p.cbuf_0 = fetched_color_;
        }
    } else {
        p.gbuf_0 = 0;
    }
}

[[gnu::always_inline]] inline void vic_ii::trigger_sprites(unsigned x, std::uint8_t candidates) {
    pipeline& p = pipe_;
    const auto waiting = static_cast<std::uint8_t>(candidates & p.sprite_pending & ~p.sprite_active & ~p.sprite_halted);
    if (waiting == 0) {
        return;
    }
    for (unsigned n = 0; n < 8; ++n) {
        const std::uint8_t bit = bit_of(n);
        if (is_set(waiting, bit) && x == p.sprite_x[n]) {
            p.sprite_expansion_flops |= bit;
            p.sprite_pair_flops |= bit;
            p.sprite_active |= bit;
            p.sprite_drawn_pointers[n] = p.sprite_shifter_pointers[n];
            p.span_left[n] = static_cast<std::uint8_t>(is_set(p.sprite_wide, bit) ? 48 : 24);
            p.spanning |= bit;
        }
    }
}

[[gnu::always_inline]] inline void vic_ii::draw_sprites(unsigned i) {
    pipeline& p = pipe_;
    p.sprites_at[i] = p.spanning;
    for (unsigned spanning = p.spanning; spanning != 0; spanning &= spanning - 1) {
        const auto n = static_cast<unsigned>(std::countr_zero(spanning));
        if (--p.span_left[n] == 0) {
            p.spanning = static_cast<std::uint8_t>(p.spanning & ~bit_of(n));
        }
    }
    if (p.sprite_active == 0) {
        return;
    }
    int front = -1;
    std::uint8_t opaque = 0;
    // From sprite 7 down: the lowest number with a pixel is in front.
    for (unsigned active = p.sprite_active; active != 0;) {
        const auto n = static_cast<unsigned>(std::bit_width(active) - 1);
        const std::uint8_t bit = bit_of(n);
        active &= ~unsigned{bit};
        std::uint32_t& shifter = p.sprite_shifter[n];
        std::uint8_t& pixel = p.sprite_pixel[n];
        if (shifter == 0 && pixel == 0) {
            p.sprite_active = static_cast<std::uint8_t>(p.sprite_active & ~bit);
            continue;
        }
        if (is_set(p.sprite_halted, bit) == false) {
            if (is_set(p.sprite_expansion_flops, bit)) {
                if (is_set(p.sprite_multicolor, bit)) {
                    if (is_set(p.sprite_pair_flops, bit)) {
                        pixel = static_cast<std::uint8_t>((shifter >> 22) & 3u);
                    }
                    p.sprite_pair_flops ^= bit;
                } else if (is_set(p.sprite_pair_flops, bit) || schedule_.has_color_latency) {
                    pixel = static_cast<std::uint8_t>(((shifter >> 23) & 1u) << 1);
                } else {
                    // On the 8565, a hires pixel with the flop clear (just
                    // switched from multicolour) sets it and loads nothing:
                    // the last pixel holds.
                    p.sprite_pair_flops |= bit;
                }
                shifter = (shifter << 1) & 0xffffffu;
            }
            if (is_set(p.sprite_wide, bit)) {
                p.sprite_expansion_flops ^= bit;
            } else {
                p.sprite_expansion_flops |= bit;
            }
        }
        if (pixel != 0) {
            front = static_cast<int>(n);
            opaque |= bit;
        }
    }
    if (opaque != 0) {
        const bool is_foreground = ((unsigned{p.foreground} >> i) & 1u) != 0;
        const auto n = static_cast<unsigned>(front);
        if (!(is_foreground && is_set(p.sprite_priority, bit_of(n)))) {
            switch (p.sprite_pixel[n]) {
            case 1:
                p.sources[i] = source_sprite_multicolor_0;
                break;
            case 2:
                p.sources[i] = static_cast<std::uint8_t>(source_sprite_color + n);
                break;
            default:
                p.sources[i] = source_sprite_multicolor_1;
                break;
            }
        }
        if (is_foreground) {
            sprite_background_collisions_ |= opaque;
        }
    }
    if ((opaque & (opaque - 1)) != 0) {
        sprite_sprite_collisions_ |= opaque;
    }
}

[[gnu::always_inline]] inline void vic_ii::take_sprite_multicolor(bool is_6569) {
    pipeline& p = pipe_;
    const std::uint8_t next = registers_[sprite_multicolor_register];
    const auto toggled = static_cast<std::uint8_t>(next ^ p.sprite_multicolor);
    if (toggled == 0) {
        return;
    }
    if (is_6569) {
        p.sprite_pair_flops = static_cast<std::uint8_t>(p.sprite_pair_flops & ~toggled);
    } else {
        // The 8565 flips the flop of a changed sprite, but not between the
        // two halves of an expanded pixel; a switch to hires sets it.
        const auto flipped = static_cast<std::uint8_t>(toggled & ~p.sprite_expansion_flops);
        p.sprite_pair_flops ^= flipped;
        p.sprite_pair_flops |= static_cast<std::uint8_t>(flipped & ~next);
    }
    p.sprite_multicolor = next;
}

[[gnu::always_inline]] inline void vic_ii::draw_no_sprites_8(const vic_cycle& cycle) {
    pipeline& p = pipe_;
    if (p.has_sprite_pixels) {
        p.has_sprite_pixels = false;
        p.sprites_at.fill(0);
    }
    if ((cycle.jobs & job_check_sprite_display) != 0) {
        take_pending_sprites();
    }
    run_sprite_fetch_jobs(cycle);
    if (take_work(work_sprite_modes)) {
        take_sprite_multicolor(schedule_.has_color_latency);
        p.sprite_priority = registers_[sprite_priority_register];
        p.sprite_wide = registers_[sprite_x_expand_register];
    }
    take_sprite_x();
}

[[gnu::always_inline]] inline void vic_ii::run_sprite_fetch_jobs(const vic_cycle& cycle) {
    pipeline& p = pipe_;
    // In a group that draws no sprite, the fetches only halt the shifter of
    // the sprite whose pointer is fetched and load that of the sprite whose
    // data is.
    if ((cycle.jobs & job_sprite_pointer) != 0) {
        p.sprite_halted |= bit_of(cycle.sprite);
    }
    if ((cycle.jobs & job_sprite_data) != 0) {
        p.sprite_shifter[cycle.sprite] = sprites_[cycle.sprite].data;
        p.sprite_shifter_pointers[cycle.sprite] = sprites_[cycle.sprite].pointer;
        p.sprite_halted = static_cast<std::uint8_t>(p.sprite_halted & ~bit_of(cycle.sprite));
    }
}

[[gnu::always_inline]] inline void vic_ii::take_sprite_x() {
    if (take_work(work_sprite_x) == false) {
        return;
    }
    for (unsigned n = 0; n < 8; ++n) {
        pipe_.sprite_x[n] = sprites_[n].x;
    }
    index_pending_sprites();
}

[[gnu::always_inline]] inline void vic_ii::take_pending_sprites() {
    pipe_.sprite_pending = sprite_display_;
    index_pending_sprites();
}

void vic_ii::index_pending_sprites() {
    pipeline& p = pipe_;
    p.pending_at_group.fill(0);
    for (unsigned left = p.sprite_pending; left != 0; left &= left - 1) {
        const auto n = static_cast<unsigned>(std::countr_zero(left));
        p.pending_at_group[(p.sprite_x[n] & sprite_x_group_mask) >> sprite_x_group_shift] |= bit_of(n);
    }
}

[[gnu::always_inline]] inline bool vic_ii::draw_one_plain_sprite_8() {
    pipeline& p = pipe_;
    // One sprite drawn and spanning, hires and not X-expanded, its shifter
    // running (no trigger, fetch or register take in the group: the
    // caller's part): its eight pixels are the shifter's top eight bits.
    const std::uint8_t sprite = p.sprite_active;
    if (sprite == 0 || (sprite & (sprite - 1)) != 0 || (p.spanning & ~sprite) != 0 ||
        ((p.sprite_halted | p.sprite_multicolor | p.sprite_wide) & sprite) != 0 ||
        ((p.sprite_pair_flops & sprite) == 0 && schedule_.has_color_latency == false) ||
        (p.sprite_expansion_flops & sprite) == 0) {
        return false;
    }
    const auto n = static_cast<unsigned>(std::countr_zero(unsigned{sprite}));
    // Which pixels the sprite spans: all of the group, or those before its
    // span ends.
    std::uint8_t spanned = 0;
    if (p.spanning != 0) {
        const unsigned left = p.span_left[n];
        spanned = left >= pixels_per_cycle ? std::uint8_t{0xff} : static_cast<std::uint8_t>((1u << left) - 1u);
        if (left > pixels_per_cycle) {
            p.span_left[n] = static_cast<std::uint8_t>(left - pixels_per_cycle);
        } else {
            p.span_left[n] = 0;
            p.spanning = 0;
        }
    }
    store_bytes(set_bit_bytes[reversed_bits[spanned]] & repeated_byte(sprite), p.sprites_at.data());
    // Bit 7 - i of `bits` is pixel i; bit i of `opaque` too.
    std::uint32_t& shifter = p.sprite_shifter[n];
    if (shifter == 0 && p.sprite_pixel[n] == 0) {
        // Its pixels are done: it stops being drawn at the group's first.
        p.sprite_active = static_cast<std::uint8_t>(p.sprite_active & ~sprite);
        return true;
    }
    const unsigned bits = (shifter >> 16) & 0xffu;
    shifter = (shifter << pixels_per_cycle) & 0xffffffu;
    p.sprite_pixel[n] = static_cast<std::uint8_t>((bits & 1u) << 1);
    if (shifter == 0 && (bits & 3u) == 0) {
        // Pixels 6 and 7 clear with nothing left: the pixel path stops
        // drawing it at pixel 7.
        p.sprite_active = static_cast<std::uint8_t>(p.sprite_active & ~sprite);
    }
    const std::uint8_t opaque = reversed_bits[bits];
    if (opaque == 0) {
        return true;
    }
    // Behind the graphics' foreground with its priority bit set.
    const auto shown = static_cast<std::uint8_t>((p.sprite_priority & sprite) != 0 ? opaque & ~p.foreground : opaque);
    const std::uint64_t at = set_bit_bytes[reversed_bits[shown]];
    const std::uint64_t sources = load_bytes(p.sources.data());
    store_bytes(choose_bytes(sources, repeated_byte(static_cast<std::uint8_t>(source_sprite_color + n)), at),
                p.sources.data());
    if ((opaque & p.foreground) != 0) {
        sprite_background_collisions_ |= sprite;
    }
    return true;
}

[[gnu::always_inline]] inline void vic_ii::draw_sprites_8(const vic_cycle& cycle) {
    pipeline& p = pipe_;
    const unsigned x = cycle.x;
    const bool takes_display = (cycle.jobs & job_check_sprite_display) != 0;
    const std::uint8_t pointer_sprite = (cycle.jobs & job_sprite_pointer) != 0 ? bit_of(cycle.sprite) : 0;
    const std::uint8_t data_sprite = (cycle.jobs & job_sprite_data) != 0 ? bit_of(cycle.sprite) : 0;
    const std::uint8_t candidates = sprites_to_start(cycle);
    const bool has_latency = schedule_.has_color_latency;
    const std::uint8_t may_trigger = candidates;
    if (p.sprite_active == 0 && p.spanning == 0 && may_trigger == 0) {
        // No sprite draws in this group: only the unit's switches move on.
        draw_no_sprites_8(cycle);
        return;
    }
    p.has_sprite_pixels = true;
    constexpr std::uint32_t sprite_unit_jobs = job_sprite_pointer | job_sprite_data | job_check_sprite_display;
    if (candidates == 0 && (cycle.jobs & sprite_unit_jobs) == 0 &&
        (pending_work_ & (work_sprite_modes | work_sprite_x)) == 0 && draw_one_plain_sprite_8()) {
        return;
    }
    take_work(work_sprite_modes);
    const auto draw_pixel = [&](unsigned i) {
        if (candidates != 0 && p.sprite_pending != 0) {
            trigger_sprites(x + i, candidates);
        }
        draw_sprites(i);
    };
    draw_pixel(0);
    draw_pixel(1);
    // The DMA's last cycle ends the line's drawing of its sprite.
    p.sprite_active = static_cast<std::uint8_t>(p.sprite_active & ~data_sprite);
    draw_pixel(2);
    // The shifter stands still while its sprite's DMA runs.
    p.sprite_halted |= pointer_sprite;
    draw_pixel(3);
    if (takes_display) {
        take_pending_sprites();
    }
    if (data_sprite != 0) {
        p.sprite_shifter[cycle.sprite] = sprites_[cycle.sprite].data;
        p.sprite_shifter_pointers[cycle.sprite] = sprites_[cycle.sprite].pointer;
    }
    draw_pixel(4);
    draw_pixel(5);
    if (has_latency == false) {
        take_sprite_multicolor(false);
    }
    p.sprite_priority = registers_[sprite_priority_register];
    p.sprite_wide = registers_[sprite_x_expand_register];
    draw_pixel(6);
    if (has_latency) {
        take_sprite_multicolor(true);
    }
    p.sprite_halted = static_cast<std::uint8_t>(p.sprite_halted & ~data_sprite);
    draw_pixel(7);
    take_sprite_x();
}

[[gnu::always_inline]] inline void vic_ii::draw_border_8() {
    pipeline& p = pipe_;
    p.is_border_at.fill(false);
    if (p.is_border == false && is_main_border_ == false) {
        return;
    }
    const auto cover = [&p](unsigned count) {
        for (unsigned i = 0; i < count; ++i) {
            p.sources[i] = source_border;
            p.is_border_at[i] = true;
        }
    };
    if (p.is_border && is_main_border_) {
        cover(pixels_per_cycle);
        return;
    }
    // The flip-flop changes at the group's first pixel with 40 columns, at
    // its last with 38.
    if (is_set(registers_[control_2_register], forty_columns_bit)) {
        if (p.is_border) {
            cover(pixels_per_cycle);
        }
        p.is_border = is_main_border_;
        return;
    }
    if (p.is_border) {
        cover(pixels_per_cycle - 1);
    }
    p.is_border = is_main_border_;
    if (p.is_border) {
        p.sources[pixels_per_cycle - 1] = source_border;
        p.is_border_at[pixels_per_cycle - 1] = true;
    }
}

[[gnu::always_inline]] inline void vic_ii::leave_pending_pixels() {
    pipeline& p = pipe_;
    if (p.written_color != no_color_write) {
        p.colors[p.written_color] = p.written_value;
        p.border_colors = repeated_byte(p.colors[source_border]);
    }
    // The pixels leave one cycle after they were drawn: cycle 1's are the
    // line's first.
    const frame_columns& columns = frame_columns_[cycle_];
    if (frame_row_ == nullptr || columns.leaving == no_frame_column) {
        return;
    }
    std::uint8_t* out = frame_row_ + columns.leaving;
    if (p.are_pending_resolved) {
        store_bytes(p.pending_colors, out);
        return;
    }
    const std::uint64_t pending = load_bytes(p.pending.data());
    if ((pending >> 8) == (repeated_byte(p.pending[1]) >> 8) && p.pending[0] != p.written_color) {
        // One source for the group's last seven pixels (the border, a
        // blank cell): its colour at once.
        std::uint64_t colors = repeated_byte(p.colors[p.pending[1]]);
        const std::uint8_t first = schedule_.has_color_latency ? p.pending[0] : p.colors[p.pending[0]];
        colors = (colors & ~std::uint64_t{0xff}) | first;
        store_bytes(colors, out);
    } else if (schedule_.has_color_latency) {
        // The 6569 resolves a pixel's colour one pixel ahead: the
        // group's first pixel was resolved with the colours of before.
        out[0] = p.pending[0];
        for (unsigned i = 1; i < pixels_per_cycle; ++i) {
            out[i] = p.colors[p.pending[i]];
        }
    } else {
        for (unsigned i = 0; i < pixels_per_cycle; ++i) {
            out[i] = p.colors[p.pending[i]];
        }
        if (p.pending[0] == p.written_color) {
            out[0] = grey_dot_color;
        }
    }
}

[[gnu::always_inline]] inline void vic_ii::draw_colors_8() {
    pipeline& p = pipe_;
    leave_pending_pixels();
    p.are_pending_resolved = false;
    // The 6569's first pixel of the next group is resolved now, with the
    // colours of this cycle.
    p.pending = p.sources;
    if (schedule_.has_color_latency) {
        p.pending[0] = p.colors[p.pending[0]];
    }
    // Which sprites drew on the frame outside the border: the pixels drawn
    // now leave in the next cycle, on the same line.
    if (p.has_sprite_pixels && frame_row_ != nullptr && frame_columns_[cycle_].is_drawn_on_frame) {
        std::uint8_t seen = 0;
        for (unsigned i = 0; i < pixels_per_cycle; ++i) {
            if (p.is_border_at[i] == false) {
                seen |= p.sprites_at[i];
            }
        }
        // A sprite's modes as it is first seen on the line: the group's
        // pixels all have the same.
        const auto fresh = static_cast<std::uint8_t>(seen & ~sprites_seen_this_line_);
        for (unsigned left = fresh; left != 0; left &= left - 1) {
            const auto n = static_cast<unsigned>(std::countr_zero(left));
            seen_multicolor_[n] = is_set(p.sprite_multicolor, bit_of(n));
            seen_wide_[n] = is_set(p.sprite_wide, bit_of(n));
        }
        sprites_seen_this_line_ |= seen;
    }
    p.written_color = written_color_;
    p.written_value = written_value_;
    if (take_work(work_color_write)) {
        written_color_ = no_color_write;
    }
}

void vic_ii::end_sprite_line() {
    last_line_sprites_.line = line_;
    last_line_sprites_.shown = sprites_seen_this_line_;
    last_line_sprites_.multicolor = 0;
    last_line_sprites_.wide = 0;
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        last_line_sprites_.pointers[n] = pipe_.sprite_drawn_pointers[n];
        if (seen_multicolor_[n]) {
            last_line_sprites_.multicolor |= bit_of(n);
        }
        if (seen_wide_[n]) {
            last_line_sprites_.wide |= bit_of(n);
        }
    }
    sprites_seen_this_line_ = 0;
}

}  // namespace memlens
