// The VIC-II as the running machine has it, cycle by cycle as x64sc has
// it: the raster and its interrupts, the sequencer with its bad lines and
// idle state, sprite DMA and BA with its lead-in, the border unit's
// flip-flops, the light pen, and the pixel pipeline that draws VICE's
// visible frame pixel by pixel, a register write showing at the pixel its
// delay reaches. The chip records nothing for its users: what a frame
// showed is collected outside it (frame_record) from its outputs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "c64/vic_model.h"
#include "image/indexed_image.h"
#include "machine/replay_state.h"
#include "machine/vic_schedule.h"

namespace memlens {

struct vic_bank_view;

// What the chip reads from: the 16 KiB bank that CIA2 selects, with the
// character ROM at $1000-$1fff of banks 0 and 2, and the colour RAM.
class vic_bus {
public:
    virtual ~vic_bus() = default;
    // `address` counts from the bank's start; only its 14 low bits count.
    virtual std::uint8_t fetch(std::uint16_t address) = 0;
    // A fetch in Φ2 (the matrix and sprite data on the cycles the CPU
    // gives up): the same byte, but the byte the CPU sees on an open bus
    // stays Φ1's.
    virtual std::uint8_t fetch_phi2(std::uint16_t address) { return fetch(address); }
    // The byte that fetch(address) would read, without the fetch: nothing
    // of the bus changes (the chip's bookkeeping reads so).
    virtual std::uint8_t peek(std::uint16_t address) const = 0;
    // The low four bits of colour RAM cell `index` (0-1023).
    virtual std::uint8_t color_ram(std::uint16_t index) = 0;
    // The CPU address of the bank's first byte.
    virtual std::uint16_t bank_address() const = 0;
    // Whether `address` of the bank reads the character ROM.
    virtual bool is_character_rom(std::uint16_t address) const {
        (void)address;
        return false;
    }
    // What the colour RAM's four data lines read while the CPU still holds
    // the bus in the first cycles of a bad line: the low nybble of the byte
    // the CPU's bus carries (taken as the RAM byte at the CPU's program counter).
    virtual std::uint8_t cpu_bus_nybble() { return 0x0f; }
    // A bus whose fetch and fetch_phi2 are the view's gives the view: the
    // chip then fetches through it without a call.
    virtual vic_bank_view* bank_view() { return nullptr; }
};

class vic_ii {
public:
    // Resumes the chip at the snapshot's raster position, whose first half
    // (Φ1) and the chip's own work of its second half have run, as VICE
    // stores it: the CPU's access of that cycle comes next. `bus` must
    // outlive it. x64 stores no row counter: in the display state it
    // follows from the line's distance to the row's bad line (raster -
    // YSCROLL, one more after cycle 57), in the idle state it is 7, where a
    // row ends.
    vic_ii(const vic_record_state& start, vic_bus& bus);
    // The chip draws into its own frame through pointers of its own.
    vic_ii(const vic_ii&) = delete;
    vic_ii& operator=(const vic_ii&) = delete;

    // Ends the cycle the chip stands at (its sprite fetches in Φ2, after
    // the CPU's access) and runs the next one up to the CPU's access: its
    // Φ1 fetch, the border, the 8 pixels of the pixel pipeline, then the
    // raster counter and compare, the sequencer, BA and the matrix fetch.
    void tick();

    // BA low in the cycle the chip stands at: the CPU must not read in it.
    bool is_ba_low() const { return is_ba_low_; }
    bool is_irq_asserted() const {
        // A source latched in this cycle drives the IRQ line from the next.
        return (interrupt_latch_ & ~fresh_interrupts_ & interrupt_mask_) != 0;
    }

    // Register 0-63 (the CPU's address & $3f); $2f-$3f read $ff. A read of
    // a collision register clears it once the next cycle's pixels are drawn.
    std::uint8_t read(std::uint8_t reg);
    // The CPU's write in the cycle the chip stands at. The chip takes it as
    // its pipeline does: a fetch, BA or a compare from the next cycle on; a
    // mode bit within the pixels of the next cycle's group (the pixels
    // leave one cycle after they are drawn); XSCROLL from the column
    // fetched in this very cycle on, which the shifter takes two cycles
    // later; a colour register as the pixels that leave two cycles on are
    // resolved (the 6569 family one pixel later; the 8565 and 8562 show
    // colour 15 at that group's first pixel where it shows the changed
    // register); a sprite's X with the next cycle's pixels.
    void write(std::uint8_t reg, std::uint8_t value);

    // The light pen's input (CIA1's port B bit 4, the joystick port's fire
    // line): going low latches the raster position into $d013/$d014 in the
    // next cycle, once a frame, and sets the light pen's interrupt; held low
    // at a frame's start it latches there.
    void set_light_pen_line(bool is_low) {
        if (is_low && is_light_pen_low_ == false) {
            light_pen_extra_x_ = schedule_.has_color_latency ? 2 : 1;
            pending_work_ |= work_light_pen;
        }
        is_light_pen_low_ = is_low;
    }

    unsigned raster_line() const;
    // 0 to cycles_per_line - 1, as VICE counts them.
    unsigned raster_cycle() const;
    // Whether the last tick brought the chip to the first cycle of line 0:
    // cycle 0 as VICE counts, in which the raster register still reads the
    // last line; it reads 0, and line 0's raster compare is made, one cycle
    // later. The frame that ended is drawn whole by then.
    bool has_begun_frame() const;

    // The frame drawn since the last frame began, visible_frame_of the
    // chip's standard in size; rows not yet drawn hold the previous frame.
    // Frame row y is raster line first_raster_line + y (modulo the lines of
    // the frame); frame x is sprite X + 8.
    const indexed_image& frame() const;
    // The sprites of the line that ended when the chip last reached a
    // line's first cycle: those with some of their 24 (48) pixels on the
    // visible frame outside the border, with the pointer each had and
    // whether it was drawn in multicolour and X-expanded there.
    struct line_sprites {
        unsigned line = 0;
        std::uint8_t shown = 0;
        std::array<std::uint8_t, 8> pointers{};
        std::uint8_t multicolor = 0;
        std::uint8_t wide = 0;
    };
    const line_sprites& last_line_sprites() const { return last_line_sprites_; }

    // Register `index` (0-63) as the chip holds it, without the side
    // effects of a read and without the bits a read fills in.
    std::uint8_t register_value(std::size_t index) const { return registers_[index & (vic_register_count - 1)]; }

private:
    // A sprite's sequencer: its counters, pointer, the 24 bits its DMA
    // fetched and its X coordinate as the registers hold it.
    struct sprite_unit {
        std::uint8_t mc = 0;
        std::uint8_t mc_base = 0;
        bool expansion_flip_flop = true;
        std::uint8_t pointer = 0;
        std::uint32_t data = 0;
        unsigned x = 0;
    };

    // The pixel pipeline as x64sc has it: a graphics fetch passes two
    // stages before the shifter takes it at the pixel of XSCROLL; each
    // pixel is drawn as a colour source (a register or a colour) and turned
    // into a colour one cycle later, with the colour registers of then.
    struct pipeline {
        std::uint8_t gbuf_0 = 0;
        std::uint8_t cbuf_0 = 0;
        std::uint8_t vbuf_0 = 0;
        std::uint8_t gbuf_1 = 0;
        std::uint8_t cbuf_1 = 0;
        std::uint8_t vbuf_1 = 0;
        std::uint8_t xscroll = 0;
        std::uint8_t mode_11 = 0;
        std::uint8_t mode_16 = 0;
        std::uint8_t mode_16_before = 0;
        std::uint8_t shifter = 0;
        bool is_pair_start = false;
        std::uint8_t pixel = 0;
        std::uint8_t cbuf = 0;
        std::uint8_t vbuf = 0;
        // The colour source of each pixel value (0-3) in the mode and cell
        // the shifter draws now, and whether the cell draws bit pairs.
        std::array<std::uint8_t, 4> graphics_sources{};
        bool is_pair_cell = false;

        std::array<unsigned, 8> sprite_x{};
        std::uint8_t sprite_priority = 0;
        std::uint8_t sprite_multicolor = 0;
        std::uint8_t sprite_wide = 0;
        std::uint8_t sprite_pending = 0;
        // The pending sprites by the group of 8 pixels their X falls in
        // (X / 8), for the groups to find them at once.
        std::array<std::uint8_t, 64> pending_at_group{};
        std::uint8_t sprite_active = 0;
        std::uint8_t sprite_halted = 0;
        std::array<std::uint32_t, 8> sprite_shifter{};
        // The pointer whose block each shifter was loaded from, and the one
        // of the pixels the sprite draws on this line, taken as it starts:
        // a sprite fetched at a line's end (sprites 0-2 on the 6569) has the
        // next line's data and pointer before the line is done.
        std::array<std::uint8_t, 8> sprite_shifter_pointers{};
        std::array<std::uint8_t, 8> sprite_drawn_pointers{};
        std::array<std::uint8_t, 8> sprite_pixel{};
        std::uint8_t sprite_expansion_flops = 0;
        std::uint8_t sprite_pair_flops = 0;

        bool is_border = true;
        std::array<std::uint8_t, 8> sources{};
        // Bit i: pixel i is the graphics' foreground.
        std::uint8_t foreground = 0;
        std::array<std::uint8_t, 8> pending{};
        // Or the colours of those pixels, resolved when they were drawn.
        std::uint64_t pending_colors = 0;
        bool are_pending_resolved = false;
        std::array<std::uint8_t, 0x2f> colors{};
        // The border's colour in each byte of a group.
        std::uint64_t border_colors = 0;
        // The sprites that drew each pixel, and the pixels the border
        // covers.
        std::array<std::uint8_t, 8> sprites_at{};
        // Whether some sprite drew or spanned a pixel of this group.
        bool has_sprite_pixels = false;
        // Per sprite, the pixels of its 24 (48) that are still to come on
        // this line since its X matched, drawn or transparent; and the
        // sprites with some.
        std::array<std::uint8_t, 8> span_left{};
        std::uint8_t spanning = 0;
        std::array<bool, 8> is_border_at{};
        // The colour register written in the cycle before, taken into
        // `colors` as this cycle's pixels are resolved.
        std::uint8_t written_color = no_color_write;
        std::uint8_t written_value = 0;
    };
    static constexpr std::uint8_t no_color_write = 0xff;

    // What the next tick has to take up beyond a cycle's own jobs, as bits
    // of pending_work_: with none, and a group that nothing disturbs, a
    // routine cycle runs its short form.
    enum work : std::uint8_t {
        // The raster compare, the vertical border's compares and the
        // bad-line condition depend on the line and on $d011 and $d012
        // alone, and come out the same while those stand: they are made in
        // a line's first two cycles (the raster register turns in the
        // second of line 0) and in the cycle after a write to either
        // register.
        work_line_compares = 1u << 0,
        // The light pen's line went low.
        work_light_pen = 1u << 1,
        // A sprite X register, or $d01b, $d01c or $d01d, was written since
        // the pipeline last took them.
        work_sprite_x = 1u << 2,
        work_sprite_modes = 1u << 3,
        // A colour register was written in this cycle (written_color_).
        work_color_write = 1u << 4,
        // A collision register was read in this cycle (cleared_collisions_).
        work_collision_read = 1u << 5,
        // $d011 or $d016 was written: the pixel pipeline's mode may differ
        // from the registers' until a group begins with them the same.
        work_mode_change = 1u << 6,
    };
    // Clears `bit` of pending_work_ and says whether it was set.
    bool take_work(work bit) {
        if ((pending_work_ & bit) == 0) {
            return false;
        }
        pending_work_ = static_cast<std::uint8_t>(pending_work_ & ~bit);
        return true;
    }

    // Where the pixels of a cycle of the line stand on the frame.
    struct frame_columns {
        // The frame column of the group that leaves in this cycle (drawn in
        // the cycle before), or no_frame_column.
        std::int16_t leaving = no_frame_column;
        // Whether the group drawn in this cycle leaves on the frame's
        // columns.
        bool is_drawn_on_frame = false;
    };
    static constexpr std::int16_t no_frame_column = -1;
    // The frame's row of raster line `line`, or null for a line off it.
    std::uint8_t* frame_row_of(unsigned line);

    // The raster register turns to 0 one cycle into line 0.
    unsigned raster_y() const { return line_ == 0 && cycle_ == 0 ? schedule_.timing.lines - 1 : line_; }
    std::uint16_t matrix_base() const;
    bool is_display_enabled() const;

    // A fetch of the bus, in Φ1 and in Φ2.
    std::uint8_t fetch(std::uint16_t address);
    std::uint8_t fetch_phi2(std::uint16_t address);
    void fetch_sprite_phi2(const vic_cycle& cycle);
    void fetch_phi1(const vic_cycle& cycle);
    std::uint8_t fetch_graphics();
    std::uint8_t fetch_idle_graphics();
    std::uint16_t graphics_address(std::uint8_t control_1) const;
    void fetch_matrix();
    void check_side_border(const vic_cycle& cycle);
    // The cycle's work, the checks that a routine cycle (routine_cycles_)
    // has no need of left out.
    template <bool is_routine>
    void run_cycle();
    // `may_have_work`: false where pending_work_ is known to be clear.
    template <bool is_routine, bool may_have_work>
    void run_phi2(const vic_cycle& cycle);
    void start_line();
    void check_raster_compare();
    void check_vertical_border();
    void update_sprites(const vic_cycle& cycle);
    // The bad-line condition, from the line, YSCROLL, DEN and whether the
    // frame allows bad lines.
    void update_bad_line();
    void update_sequencer(const vic_cycle& cycle);
    void update_ba(const vic_cycle& cycle);

    void draw_cycle();
    // The sprites that may start in the group of `cycle` (the cycle before
    // the one the chip stands at).
    std::uint8_t sprites_to_start(const vic_cycle& cycle) const;
    // Of `sprites`, those whose X falls in the group of 8 pixels from `x`:
    // only they can start there (a sprite pending now, or from the group's
    // fifth pixel on).
    std::uint8_t sprites_at_group(unsigned x, std::uint8_t sprites) const;
    // Whether the group of `cycle` (the cycle before the one the chip
    // stands at), with no mode change pending, is quiet: no sprite draws in
    // it, and the border covers all of it or none of it.
    bool is_quiet_group(const vic_cycle& cycle) const;
    // A quiet group, with no colour written in this cycle, drawn as its
    // colours at once (the sprite unit's jobs run apart).
    void draw_quiet_group(const vic_cycle& cycle);
    // Whether the routine tick with the jobs `transition` finds no work
    // pending and a quiet group.
    bool is_quiet_routine_tick(std::uint8_t transition) const;
    // A routine cycle with no work pending and a quiet group.
    void run_quiet_cycle(std::uint8_t transition);
    // The end of Φ2: BA, a bad line's matrix fetch, the bus and $d011 as
    // the next cycle sees them.
    void end_phi2(const vic_cycle& cycle);
    // The pixels drawn in the cycle before onto the frame, with the colour
    // written before them.
    void leave_pending_pixels();
    void update_graphics_sources();
    // The graphics' pixels first to end - 1 of the group.
    void draw_graphics(unsigned first, unsigned end);
    void draw_graphics_8(const vic_cycle& cycle);
    // draw_graphics for a whole group without MCM and without a mode
    // change: its eight pixels, each the byte `value_of` gives for its
    // colour source.
    template <typename value_of_source>
    std::uint64_t draw_single_bits_8(value_of_source value_of);
    // The pipeline's stages move on by a cycle.
    void finish_graphics_8(const vic_cycle& cycle);
    void trigger_sprites(unsigned x, std::uint8_t candidates);
    void draw_sprites(unsigned i);
    // The sprite stage of a group in which one hires sprite, not
    // X-expanded, draws with its shifter running: its eight pixels at once;
    // false, with nothing done, for any other.
    bool draw_one_plain_sprite_8();
    void draw_sprites_8(const vic_cycle& cycle);
    void draw_no_sprites_8(const vic_cycle& cycle);
    void take_sprite_multicolor(bool is_6569);
    // What the sprite fetches of `cycle` do to the pixel pipeline's sprite
    // shifters in a group that draws no sprite.
    void run_sprite_fetch_jobs(const vic_cycle& cycle);
    // The sprites' X as the registers hold them into the pipeline, at the
    // end of the cycle's pixels.
    void take_sprite_x();
    // The sprites to display on this line become pending (sprite_pending,
    // pending_at_group), and the index follows their X.
    void take_pending_sprites();
    void index_pending_sprites();
    void draw_border_8();
    void draw_colors_8();
    void end_sprite_line();
    void store_crunch(std::uint8_t value);
    void latch_light_pen(bool is_frame_start);

    vic_schedule schedule_;
    visible_frame view_;
    vic_bus& bus_;
    // bus_.bank_view().
    vic_bank_view* bank_view_;
    std::array<std::uint8_t, vic_register_count> registers_{};
    std::uint16_t raster_compare_ = 0;
    bool is_raster_matched_ = false;
    std::uint8_t pending_work_ = work_line_compares | work_mode_change;
    std::uint8_t interrupt_latch_ = 0;
    std::uint8_t interrupt_mask_ = 0;
    // The latch bits set by the last tick: they assert the IRQ line from the
    // next cycle on.
    std::uint8_t fresh_interrupts_ = 0;
    std::uint8_t sprite_sprite_collisions_ = 0;
    std::uint8_t sprite_background_collisions_ = 0;
    // The collision register read in this cycle, cleared once the next
    // cycle's pixels are drawn.
    std::size_t cleared_collisions_ = 0;

    unsigned line_ = 0;
    unsigned cycle_ = 0;
    // The cycle before: its jobs steer the pixel pipeline of this one.
    unsigned previous_cycle_ = 0;
    bool has_begun_frame_ = false;

    bool allows_bad_lines_ = false;
    bool is_bad_line_ = false;
    bool is_idle_ = true;
    std::uint16_t vc_ = 0;
    std::uint16_t vc_base_ = 0;
    std::uint8_t rc_ = 0;
    unsigned vmli_ = 0;
    std::uint8_t refresh_counter_ = 0xff;
    // $d011 as the cycle before had it, which the 8565's fetches use.
    std::uint8_t control_1_before_ = 0;
    std::array<std::uint8_t, text_columns> line_codes_{};
    std::array<std::uint8_t, text_columns> line_colors_{};
    std::uint8_t graphics_fetched_ = 0;
    std::uint8_t fetched_code_ = 0;
    std::uint8_t fetched_color_ = 0;
    bool is_ba_low_ = false;
    // The cycles of BA low left before the chip has the bus in Φ2.
    unsigned cpu_release_cycles_ = 0;
    // What Φ2 carries when no one drives it: $ff, or a byte the CPU wrote
    // to the chip in this cycle.
    std::uint8_t phi2_bus_ = 0xff;
    // The colour register the CPU wrote in this cycle, and its value.
    std::uint8_t written_color_ = no_color_write;
    std::uint8_t written_value_ = 0;

    bool is_light_pen_low_ = false;
    bool has_light_pen_latched_ = false;
    // The pixels within the cycle at which the line's change is seen.
    unsigned light_pen_extra_x_ = 0;

    std::array<sprite_unit, 8> sprites_{};
    std::uint8_t sprite_dma_ = 0;
    std::uint8_t sprite_display_ = 0;

    bool is_main_border_ = true;
    bool is_vertical_border_ = true;
    bool sets_vertical_border_ = true;

    pipeline pipe_;
    // Per sprite: some pixel of this line fell on the frame outside the
    // border.
    std::uint8_t sprites_seen_this_line_ = 0;
    std::array<bool, 8> seen_multicolor_{};
    std::array<bool, 8> seen_wide_{};

    indexed_image frame_;
    // One entry a cycle of the line (kept in place, as the schedule's).
    std::array<frame_columns, most_cycles_per_line> frame_columns_{};
    // frame_row_of(line_).
    std::uint8_t* frame_row_ = nullptr;
    // Per cycle of the line: 0 unless the tick from it to the next is
    // routine (no line's end or start, the compares of its first two
    // cycles, and no side border compare); then `routine` and the bits of
    // the jobs it has beyond the fetches, BA and the pixels.
    enum routine_bits : std::uint8_t {
        routine = 1u << 0,
        // The cycle that ends fetches sprite data in Φ2; its group loads or
        // halts a sprite's shifter.
        routine_sprite_fetch = 1u << 1,
        // Its group takes the sprites to display as pending.
        routine_sprite_display = 1u << 2,
        // The next cycle checks the sprites' DMA, expansion or counters.
        routine_sprite_checks = 1u << 3,
        // The next cycle sets VC or counts RC.
        routine_sequencer = 1u << 4,
    };
    std::array<std::uint8_t, most_cycles_per_line> routine_cycles_{};
    // Per cycle of the line: the group of 8 pixels it draws (X / 8), as
    // pending_at_group counts them.
    std::array<std::uint8_t, most_cycles_per_line> routine_groups_{};
    line_sprites last_line_sprites_;
};

}  // namespace memlens
