#include "machine/vic_ii.h"

#include <algorithm>
#include <utility>

#include "c64/vic_geometry.h"
#include "c64/vic_registers.h"

namespace memlens {

namespace {

// $d011's bit 7: the raster's bit 8.
constexpr std::uint8_t raster_high_bit = 0x80;
// $d018: the bitmap's half of the bank, and the character set's 2 KiB.
constexpr std::uint8_t bitmap_base_bit = 0x08;
constexpr std::uint8_t character_base_bits = 0x0e;
constexpr unsigned base_shift = 10;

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
constexpr std::uint8_t interrupt_bits = 0x0f;
constexpr std::uint8_t irq_bit = 0x80;
// The bits of a register that have no latch behind them and read 1.
constexpr std::uint8_t interrupt_unused_bits = 0x70;
constexpr std::uint8_t mask_unused_bits = 0xf0;
constexpr std::uint8_t control_2_unused_bits = 0xc0;
constexpr std::uint8_t pointers_unused_bits = 0x01;
constexpr std::uint8_t color_unused_bits = 0xf0;
constexpr std::uint8_t unused_register_value = 0xff;

// The raster lines in which a bad line may come, and the line whose DEN
// allows them for the frame.
constexpr unsigned first_bad_line = 0x30;
constexpr unsigned last_bad_line = 0xf7;

// The border's compares: lines for RSEL 1 and 0, sprite X coordinates for
// CSEL 1 and 0.
constexpr unsigned top_line_25_rows = 51;
constexpr unsigned bottom_line_25_rows = 251;
constexpr unsigned top_line_24_rows = 55;
constexpr unsigned bottom_line_24_rows = 247;
constexpr unsigned left_x_40_columns = 0x18;
constexpr unsigned right_x_40_columns = 0x158;
constexpr unsigned left_x_38_columns = 0x1f;
constexpr unsigned right_x_38_columns = 0x14f;

// The idle state's fetch, and the extended-colour mode's two address lines
// held low.
constexpr std::uint16_t idle_address = 0x3fff;
constexpr std::uint16_t extended_address_mask = 0x39ff;
constexpr std::uint16_t matrix_index_mask = 0x3ff;
constexpr unsigned sprite_dots = sprite_width;
constexpr unsigned sprite_bytes = 63;
constexpr std::uint8_t sprite_counter_mask = 0x3f;
// MCBASE at the sprite's end: 21 rows of 3 bytes.
constexpr std::uint8_t sprite_end_base = 63;
constexpr unsigned pixels_per_cycle = 8;
constexpr unsigned last_row = 7;
// The cycles the CPU may go on using the bus after BA went low.
constexpr unsigned cpu_release_cycles = 3;
// The colour of the 8565's and 8562's first pixel after a colour write.
constexpr std::uint8_t grey_dot_color = 0x0f;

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
    const unsigned y_scroll = start.registers[control_1_register] & fine_scroll_mask;
    const unsigned counted = start.raster_cycle > row_counter_cycle ? 1 : 0;
    return static_cast<std::uint8_t>((start.raster_line + 8 - y_scroll + counted) & last_row);
}

}  // namespace

vic_ii::vic_ii(const vic_record_state& start, vic_bus& bus)
    : schedule_(schedule_of(start.model)),
      view_(visible_frame_of(standard_of(start.model))),
      bus_(bus),
      registers_(start.registers),
      raster_compare_(static_cast<std::uint16_t>(start.raster_compare & 0x1ff)),
      interrupt_latch_(start.interrupt_latch & interrupt_bits),
      interrupt_mask_(start.interrupt_mask & interrupt_bits),
      sprite_sprite_collisions_(start.registers[sprite_sprite_collision_register]),
      sprite_background_collisions_(start.registers[sprite_background_collision_register]),
      line_(start.raster_line % schedule_.timing.lines),
      cycle_(start.raster_cycle % schedule_.timing.cycles_per_line),
      allows_bad_lines_(start.allows_bad_lines),
      is_idle_(start.is_idle),
      vc_(start.vc & matrix_index_mask),
      vc_base_(start.vc_base & matrix_index_mask),
      rc_(row_counter_of(start)),
      frame_(view_.width, view_.height) {
    std::copy_n(registers_.begin() + border_color_register, color_register_count, drawn_colors_.begin());
    shows_grey_dot_ = start.model == vic_model::mos8565 || start.model == vic_model::mos8562;
    if (is_idle_ == false && cycle_ > first_graphics_fetch_cycle) {
        vmli_ = std::min(cycle_ - first_graphics_fetch_cycle, text_columns);
    }
    // The snapshot holds no line buffer: the row's matrix data stand in.
    for (unsigned i = 0; i < text_columns; ++i) {
        const auto index = static_cast<std::uint16_t>((vc_base_ + i) & matrix_index_mask);
        line_codes_[i] = bus_.fetch(static_cast<std::uint16_t>(matrix_base() | index));
        line_colors_[i] = bus_.color_ram(index) & 0x0f;
    }
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        sprite_unit& sprite = sprites_[n];
        sprite.mc = start.sprites[n].mc & sprite_counter_mask;
        sprite.mc_base = start.sprites[n].mc_base & sprite_counter_mask;
        sprite.expansion_flip_flop = start.sprites[n].expansion_flip_flop;
        sprite.is_dma_on = is_set(start.sprite_dma, bit_of(n));
        sprite.is_displayed = sprite.is_dma_on;
    }
    const std::uint8_t control_1 = registers_[control_1_register];
    const bool is_25_rows = is_set(control_1, twenty_five_rows_bit);
    const unsigned top = is_25_rows ? top_line_25_rows : top_line_24_rows;
    const unsigned bottom = is_25_rows ? bottom_line_25_rows : bottom_line_24_rows;
    const unsigned y = raster_y();
    is_vertical_border_ = !(is_set(control_1, display_enable_bit) && y >= top && y < bottom);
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

const std::vector<sprite_in_frame>& vic_ii::sprites_shown() const {
    return sprites_shown_;
}

const std::vector<register_write>& vic_ii::writes() const {
    return writes_;
}

bool vic_ii::is_irq_asserted() const {
    return (interrupt_latch_ & interrupt_mask_ & interrupt_bits) != 0;
}

unsigned vic_ii::raster_y() const {
    // The raster register turns to 0 one cycle into line 0.
    if (line_ == 0 && cycle_ == 0) {
        return schedule_.timing.lines - 1;
    }
    return line_;
}

bool vic_ii::allows_bad_lines_now() const {
    return allows_bad_lines_ ||
           (raster_y() == first_bad_line && is_set(registers_[control_1_register], display_enable_bit));
}

bool vic_ii::is_bad_line() const {
    const unsigned y = raster_y();
    return allows_bad_lines_now() && y >= first_bad_line && y <= last_bad_line &&
           (y & fine_scroll_mask) == (registers_[control_1_register] & fine_scroll_mask);
}

bool vic_ii::would_switch_dma_on(unsigned n) const {
    return sprites_[n].is_dma_on == false && is_set(registers_[sprite_enable_register], bit_of(n)) &&
           registers_[2 * n + 1] == (raster_y() & 0xff);
}

std::uint16_t vic_ii::matrix_base() const {
    return static_cast<std::uint16_t>((registers_[memory_pointers_register] >> 4) << base_shift);
}

bool vic_ii::is_ba_low() const {
    if (is_bad_line() && cycle_ >= bad_line_ba_first_cycle && cycle_ <= bad_line_ba_last_cycle) {
        return true;
    }
    const unsigned cycles = schedule_.timing.cycles_per_line;
    const bool is_dma_check =
        cycle_ == schedule_.sprite_dma_check_cycle || cycle_ == schedule_.sprite_dma_check_cycle + 1;
    bool has_dma = is_dma_check;
    for (const sprite_unit& sprite : sprites_) {
        has_dma = has_dma || sprite.is_dma_on;
    }
    if (has_dma == false) {
        return false;
    }
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        // Three cycles of lead-in, the pointer fetch's cycle and the next.
        const unsigned first = (schedule_.sprite_fetch_cycles[n] + cycles - 3) % cycles;
        const bool is_in_window = (cycle_ + cycles - first) % cycles <= 4;
        // The DMA switch of this cycle's first half counts for its BA.
        if (is_in_window && (sprites_[n].is_dma_on || (is_dma_check && would_switch_dma_on(n)))) {
            return true;
        }
    }
    return false;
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
        return static_cast<std::uint8_t>(interrupt_latch_ | interrupt_unused_bits | (is_irq_asserted() ? irq_bit : 0));
    case interrupt_enable_register:
        return interrupt_mask_ | mask_unused_bits;
    case sprite_sprite_collision_register:
        return std::exchange(sprite_sprite_collisions_, std::uint8_t{0});
    case sprite_background_collision_register:
        return std::exchange(sprite_background_collisions_, std::uint8_t{0});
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
    writes_.push_back({.line = line_, .cycle = cycle_, .reg = static_cast<std::uint8_t>(index), .value = value});
    if (line_ == 0 && cycle_ <= 1) {
        frame_start_writes_ += 1;
    }
    switch (index) {
    case control_1_register:
        registers_[index] = value;
        set_raster_compare(static_cast<std::uint16_t>((raster_compare_ & 0xff) | ((value & raster_high_bit) << 1)));
        return;
    case raster_register:
        registers_[index] = value;
        set_raster_compare(static_cast<std::uint16_t>((raster_compare_ & 0x100) | value));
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
    if (index < first_unused_register) {
        registers_[index] = value;
    }
}

void vic_ii::set_raster_compare(std::uint16_t line) {
    if (line == raster_compare_) {
        return;
    }
    raster_compare_ = line;
    // The compare matches from now on: that is the change the latch sees.
    if (line == raster_y()) {
        interrupt_latch_ |= raster_interrupt;
    }
}

void vic_ii::tick() {
    if (has_begun_frame_) {
        sprites_shown_.clear();
        // The writes of the frame's cycles 0 and 1 came after the frame that
        // ended: they are the new frame's first.
        writes_.erase(writes_.begin(), writes_.end() - static_cast<std::ptrdiff_t>(frame_start_writes_));
    }
    if (line_ == 0 && cycle_ == 1) {
        frame_start_writes_ = 0;
    }
    const frame_timing& timing = schedule_.timing;
    begin_cycle();
    const bool is_bad_line_ba = is_bad_line() && cycle_ >= bad_line_ba_first_cycle && cycle_ <= bad_line_ba_last_cycle;
    bad_line_ba_cycles_ = is_bad_line_ba ? bad_line_ba_cycles_ + 1 : 0;
    // The graphics fetch of the first half uses the column that the matrix
    // fetch of the cycle before brought; this cycle's matrix fetch, in the
    // second half, brings the next.
    if (cycle_ >= first_graphics_fetch_cycle && cycle_ < first_graphics_fetch_cycle + text_columns) {
        fetch_graphics();
    }
    if (is_bad_line() && cycle_ >= first_matrix_fetch_cycle && cycle_ < first_matrix_fetch_cycle + text_columns) {
        fetch_matrix();
    }
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        if (cycle_ == schedule_.sprite_fetch_cycles[n]) {
            fetch_sprite(n);
        }
    }
    const std::size_t frame_row = (line_ + timing.lines - view_.first_raster_line) % timing.lines;
    const bool is_row_visible = frame_row < view_.height;
    const unsigned line_pixels = pixels_per_cycle * timing.cycles_per_line;
    // The frame's first column is sprite X - 8, window_left columns left of
    // the window's first, which stands at sprite X 24.
    const long first_frame_x = static_cast<long>(pixels_per_cycle * cycle_) -
                               static_cast<long>(pixels_per_cycle * x_origin_cycle) +
                               static_cast<long>(view_.window_left) - static_cast<long>(sprite_window_x);
    // Most cycles of a frame show no sprite: their pixels pass over the
    // sprites' units.
    sprites_in_play_ = 0;
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        if (sprites_[n].is_displayed || sprites_[n].is_drawing) {
            sprites_in_play_ = static_cast<std::uint8_t>(sprites_in_play_ | bit_of(n));
        }
    }
    for (unsigned p = 0; p < pixels_per_cycle; ++p) {
        const unsigned x = (pixels_per_cycle * (cycle_ + timing.cycles_per_line - x_origin_cycle) + p) % line_pixels;
        draw_pixel(p, x, first_frame_x + p, frame_row, is_row_visible);
    }
    if (cycle_ == timing.cycles_per_line - 1) {
        record_seen_sprites();
    }
    has_fetched_ = false;
    changed_colors_ = 0;
    for (std::size_t i = 0; i < color_register_count; ++i) {
        const std::uint8_t color = registers_[border_color_register + i] & 0x0f;
        if (color != (drawn_colors_[i] & 0x0f)) {
            changed_colors_ |= static_cast<std::uint16_t>(1u << i);
        }
        drawn_colors_[i] = registers_[border_color_register + i];
    }
    has_begun_frame_ = line_ == 0 && cycle_ == 0;
    cycle_ += 1;
    if (cycle_ == timing.cycles_per_line) {
        cycle_ = 0;
        line_ = (line_ + 1) % timing.lines;
    }
}

void vic_ii::begin_cycle() {
    const bool is_line_start = line_ == 0 ? cycle_ == 1 : cycle_ == 0;
    if (is_line_start) {
        check_raster_compare();
    }
    if (line_ == 0 && cycle_ == 1) {
        // Outside the bad lines the chip starts the matrix over, and a new
        // frame's bad lines wait for DEN in line $30.
        vc_base_ = 0;
        allows_bad_lines_ = false;
    }
    allows_bad_lines_ = allows_bad_lines_now();
    if (is_bad_line()) {
        is_idle_ = false;
    }
    if (cycle_ == row_start_cycle) {
        vc_ = vc_base_;
        vmli_ = 0;
        if (is_bad_line()) {
            rc_ = 0;
        }
    }
    update_sprites_before_fetches();
    if (cycle_ == row_counter_cycle) {
        update_row_counter();
    }
    if (cycle_ == vertical_border_cycle) {
        check_vertical_border();
    }
}

void vic_ii::check_raster_compare() {
    if (raster_y() == raster_compare_) {
        interrupt_latch_ |= raster_interrupt;
    }
}

void vic_ii::update_sprites_before_fetches() {
    const std::uint8_t tall = registers_[sprite_y_expand_register];
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        sprite_unit& sprite = sprites_[n];
        const bool is_tall = is_set(tall, bit_of(n));
        if (is_tall == false) {
            sprite.expansion_flip_flop = true;
        }
        if (cycle_ == sprite_base_first_cycle && sprite.expansion_flip_flop) {
            sprite.mc_base = (sprite.mc_base + 2) & sprite_counter_mask;
        }
        if (cycle_ == sprite_base_second_cycle) {
            if (sprite.expansion_flip_flop) {
                sprite.mc_base = (sprite.mc_base + 1) & sprite_counter_mask;
            }
            if (sprite.mc_base == sprite_end_base) {
                sprite.is_dma_on = false;
            }
        }
        if (cycle_ == schedule_.sprite_dma_check_cycle && is_tall) {
            sprite.expansion_flip_flop = !sprite.expansion_flip_flop;
        }
        if ((cycle_ == schedule_.sprite_dma_check_cycle || cycle_ == schedule_.sprite_dma_check_cycle + 1) &&
            would_switch_dma_on(n)) {
            sprite.is_dma_on = true;
            sprite.mc_base = 0;
            if (is_tall) {
                sprite.expansion_flip_flop = false;
            }
        }
        if (cycle_ == schedule_.sprite_display_cycle) {
            sprite.mc = sprite.mc_base;
            if (sprite.is_dma_on == false) {
                sprite.is_displayed = false;
            } else if (registers_[2 * n + 1] == (raster_y() & 0xff)) {
                sprite.is_displayed = true;
            }
        }
    }
}

void vic_ii::update_row_counter() {
    if (rc_ == last_row) {
        vc_base_ = vc_;
        is_idle_ = true;
    }
    if (is_bad_line()) {
        is_idle_ = false;
    }
    if (is_idle_ == false) {
        rc_ = (rc_ + 1) & last_row;
    }
}

void vic_ii::fetch_matrix() {
    if (vmli_ >= text_columns) {
        return;
    }
    // For three cycles after BA goes low the CPU still holds the bus: a bad
    // line that begins late reads $ff as its first codes (the left columns
    // of an FLI picture). The colour nybble comes from the colour RAM's own
    // lines all the same.
    const bool has_bus = bad_line_ba_cycles_ > cpu_release_cycles;
    line_codes_[vmli_] = has_bus ? bus_.fetch(static_cast<std::uint16_t>(matrix_base() | vc_)) : std::uint8_t{0xff};
    line_colors_[vmli_] = bus_.color_ram(vc_) & 0x0f;
}

void vic_ii::fetch_graphics() {
    const std::uint8_t control_1 = registers_[control_1_register];
    graphics_fetch fetch{.mode = mode_of(control_1, registers_[control_2_register])};
    std::uint16_t address = idle_address;
    if (is_idle_ == false && vmli_ < text_columns) {
        fetch.code = line_codes_[vmli_];
        fetch.color = line_colors_[vmli_];
        const std::uint8_t pointers = registers_[memory_pointers_register];
        if (is_set(control_1, bitmap_mode_bit)) {
            address = static_cast<std::uint16_t>(((pointers & bitmap_base_bit) << base_shift) | (vc_ << 3) | rc_);
        } else {
            address =
                static_cast<std::uint16_t>(((pointers & character_base_bits) << base_shift) | (fetch.code << 3) | rc_);
        }
        vc_ = (vc_ + 1) & matrix_index_mask;
        vmli_ += 1;
    }
    if (is_set(control_1, extended_color_bit)) {
        address &= extended_address_mask;
    }
    fetch.bits = bus_.fetch(address);
    fetched_ = fetch;
    has_fetched_ = true;
}

void vic_ii::fetch_sprite(unsigned n) {
    sprite_unit& sprite = sprites_[n];
    sprite.pointer = bus_.fetch(static_cast<std::uint16_t>(matrix_base() | sprite_pointers_offset | n));
    if (sprite.is_dma_on == false) {
        return;
    }
    sprite.data = 0;
    for (unsigned i = 0; i < 3; ++i) {
        const auto address = static_cast<std::uint16_t>(sprite.pointer * sprite_block_size + sprite.mc);
        sprite.data = (sprite.data << 8) | bus_.fetch(address);
        sprite.mc = (sprite.mc + 1) & sprite_counter_mask;
    }
}

graphics_dot vic_ii::next_graphics_dot() {
    if (shifter_position_ >= pixels_per_cycle) {
        // Nothing fetched shows the background; black in the invalid modes.
        const display_mode mode = mode_of(registers_[control_1_register], registers_[control_2_register]);
        if (is_invalid(mode)) {
            return {};
        }
        return {.color = static_cast<std::uint8_t>(drawn_colors_[1] & 0x0f), .background = 0};
    }
    const std::array<std::uint8_t, 4> backgrounds = {
        static_cast<std::uint8_t>(drawn_colors_[1] & 0x0f), static_cast<std::uint8_t>(drawn_colors_[2] & 0x0f),
        static_cast<std::uint8_t>(drawn_colors_[3] & 0x0f), static_cast<std::uint8_t>(drawn_colors_[4] & 0x0f)};
    const graphics_dot dot = graphics_dot_of(shifter_, shifter_position_, backgrounds);
    shifter_position_ += 1;
    return dot;
}

void vic_ii::skip_graphics_dot() {
    if (shifter_position_ < pixels_per_cycle) {
        shifter_position_ += 1;
    }
}

void vic_ii::compare_border(unsigned x) {
    const bool is_40_columns = is_set(registers_[control_2_register], forty_columns_bit);
    if (x == (is_40_columns ? right_x_40_columns : right_x_38_columns)) {
        is_main_border_ = true;
    }
    if (x == (is_40_columns ? left_x_40_columns : left_x_38_columns)) {
        check_vertical_border();
        if (is_vertical_border_ == false) {
            is_main_border_ = false;
        }
    }
}

void vic_ii::check_vertical_border() {
    const std::uint8_t control_1 = registers_[control_1_register];
    const bool is_25_rows = is_set(control_1, twenty_five_rows_bit);
    const unsigned y = raster_y();
    if (y == (is_25_rows ? bottom_line_25_rows : bottom_line_24_rows)) {
        is_vertical_border_ = true;
    }
    if (y == (is_25_rows ? top_line_25_rows : top_line_24_rows) && is_set(control_1, display_enable_bit)) {
        is_vertical_border_ = false;
    }
}

void vic_ii::draw_pixel(unsigned position, unsigned x, long frame_x, std::size_t frame_row, bool is_row_visible) {
    if (has_fetched_ && position == (registers_[control_2_register] & fine_scroll_mask)) {
        shifter_ = fetched_;
        shifter_position_ = 0;
        has_fetched_ = false;
    }
    compare_border(x);
    const bool is_in_view = is_row_visible && frame_x >= 0 && frame_x < static_cast<long>(view_.width);
    if (sprites_in_play_ == 0 && (is_main_border_ || is_in_view == false)) {
        // No sprite to collide with, and the display does not show: the
        // graphics only move on, and the border is drawn where it is seen.
        skip_graphics_dot();
        if (is_in_view) {
            const bool is_grey_dot = shows_grey_dot_ && position == 0 && (changed_colors_ & 1u) != 0;
            frame_.at(static_cast<std::size_t>(frame_x), frame_row) =
                is_grey_dot ? grey_dot_color : static_cast<std::uint8_t>(drawn_colors_[0] & 0x0f);
        }
        return;
    }
    const graphics_dot dot = next_graphics_dot();
    const bool is_on_frame = is_in_view && is_main_border_ == false;

    std::uint8_t opaque = 0;
    int front = -1;
    std::uint8_t front_color = 0;
    std::size_t front_register = 0;
    for (unsigned n = 0; (sprites_in_play_ >> n) != 0; ++n) {
        const std::uint8_t bit = bit_of(n);
        if ((sprites_in_play_ & bit) == 0) {
            continue;
        }
        sprite_unit& sprite = sprites_[n];
        const unsigned sprite_x = registers_[2 * n] | (is_set(registers_[sprite_x_msb_register], bit) ? 0x100u : 0u);
        if (sprite.is_displayed && x == sprite_x) {
            sprite.is_drawing = true;
            sprite.drawn_pixels = 0;
            sprite.is_wide = is_set(registers_[sprite_x_expand_register], bit);
            sprite.is_multicolor = is_set(registers_[sprite_multicolor_register], bit);
        }
        if (sprite.is_drawing == false) {
            continue;
        }
        if (is_on_frame) {
            sprite.is_seen_this_line = true;
        }
        const unsigned dot_index = sprite.drawn_pixels / (sprite.is_wide ? 2u : 1u);
        unsigned value = 0;
        if (sprite.is_multicolor) {
            value = (sprite.data >> (sprite_dots - 2 - (dot_index & ~1u))) & 3u;
        } else {
            value = ((sprite.data >> (sprite_dots - 1 - dot_index)) & 1u) != 0 ? 2u : 0u;
        }
        sprite.drawn_pixels += 1;
        if (sprite.drawn_pixels == sprite_dots * (sprite.is_wide ? 2u : 1u)) {
            sprite.is_drawing = false;
        }
        if (value == 0) {
            continue;
        }
        opaque |= bit;
        if (front < 0) {
            front = static_cast<int>(n);
            const std::size_t color_index = value == 1   ? sprite_multicolor_0_register
                                            : value == 2 ? sprite_color_register + n
                                                         : sprite_multicolor_1_register;
            front_register = color_index - border_color_register;
            front_color = drawn_colors_[front_register] & 0x0f;
        }
    }
    const bool is_several = (opaque & (opaque - 1)) != 0;
    set_collisions(is_several ? opaque : std::uint8_t{0},
                   dot.is_foreground && is_main_border_ == false ? opaque : std::uint8_t{0});

    if (is_in_view == false) {
        return;
    }
    std::uint8_t color = dot.color;
    // The colour register the pixel shows, or -1 for another source.
    long source = dot.background < 0 ? -1 : 1 + dot.background;
    if (is_main_border_) {
        color = drawn_colors_[0] & 0x0f;
        source = 0;
    } else if (front >= 0) {
        const bool is_behind = is_set(registers_[sprite_priority_register], bit_of(static_cast<unsigned>(front)));
        if (!(is_behind && dot.is_foreground)) {
            color = front_color;
            source = static_cast<long>(front_register);
        }
    }
    if (shows_grey_dot_ && position == 0 && source >= 0 &&
        ((unsigned{changed_colors_} >> static_cast<unsigned>(source)) & 1u) != 0) {
        color = grey_dot_color;
    }
    frame_.at(static_cast<std::size_t>(frame_x), frame_row) = color;
}

void vic_ii::set_collisions(std::uint8_t sprite_sprite, std::uint8_t sprite_background) {
    if (sprite_sprite != 0) {
        if (sprite_sprite_collisions_ == 0) {
            interrupt_latch_ |= sprite_sprite_interrupt;
        }
        sprite_sprite_collisions_ |= sprite_sprite;
    }
    if (sprite_background != 0) {
        if (sprite_background_collisions_ == 0) {
            interrupt_latch_ |= sprite_background_interrupt;
        }
        sprite_background_collisions_ |= sprite_background;
    }
}

void vic_ii::record_seen_sprites() {
    for (unsigned n = 0; n < sprites_.size(); ++n) {
        sprite_unit& sprite = sprites_[n];
        if (sprite.is_seen_this_line == false) {
            continue;
        }
        sprite.is_seen_this_line = false;
        const std::uint8_t bit = bit_of(n);
        // The image is read for the record, not fetched: the bus's last
        // byte, which the CPU reads as open bus, stays the chip's fetch.
        const auto block = static_cast<std::uint16_t>(sprite.pointer * sprite_block_size);
        sprite_in_frame shown{
            .address = static_cast<std::uint16_t>(bus_.bank_address() + block),
            .color = static_cast<std::uint8_t>(registers_[sprite_color_register + n] & 0x0f),
            .is_multicolor = sprite.is_multicolor,
            .multicolor_0 = static_cast<std::uint8_t>(registers_[sprite_multicolor_0_register] & 0x0f),
            .multicolor_1 = static_cast<std::uint8_t>(registers_[sprite_multicolor_1_register] & 0x0f),
            .is_wide = sprite.is_wide,
            .is_tall = is_set(registers_[sprite_y_expand_register], bit),
            .first_line = line_,
            .last_line = line_,
            .sprites = bit};
        for (unsigned i = 0; i < sprite_bytes; ++i) {
            shown.data[i] = bus_.peek(static_cast<std::uint16_t>(block + i));
        }
        const auto same_image = [&](const sprite_in_frame& other) {
            return other.address == shown.address && other.data == shown.data && other.color == shown.color &&
                   other.is_multicolor == shown.is_multicolor && other.multicolor_0 == shown.multicolor_0 &&
                   other.multicolor_1 == shown.multicolor_1 && other.is_wide == shown.is_wide &&
                   other.is_tall == shown.is_tall;
        };
        const auto known = std::find_if(sprites_shown_.begin(), sprites_shown_.end(), same_image);
        if (known != sprites_shown_.end()) {
            known->last_line = line_;
            known->sprites |= bit;
        } else {
            sprites_shown_.push_back(shown);
        }
    }
}

}  // namespace memlens
