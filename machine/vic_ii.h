// The VIC-II as the running machine has it: the raster and its interrupt,
// the bad lines and sprite DMA that take the CPU's cycles (BA), and the
// picture drawn cycle by cycle into VICE's visible frame, each line with
// the registers of its time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "c64/vic_model.h"
#include "machine/frame_replay.h"
#include "machine/replay_state.h"
#include "machine/vic_graphics_dot.h"
#include "machine/vic_schedule.h"
#include "picture/indexed_image.h"

namespace memlens {

// What the chip reads from: the 16 KiB bank that CIA2 selects, with the
// character ROM at $1000-$1fff of banks 0 and 2, and the colour RAM.
class vic_bus {
public:
    virtual ~vic_bus() = default;
    // `address` counts from the bank's start; only its 14 low bits count.
    virtual std::uint8_t fetch(std::uint16_t address) = 0;
    // The byte that fetch(address) would read, without the fetch: nothing
    // of the bus changes (the chip's bookkeeping reads so).
    virtual std::uint8_t peek(std::uint16_t address) const = 0;
    // The low four bits of colour RAM cell `index` (0-1023).
    virtual std::uint8_t color_ram(std::uint16_t index) = 0;
    // The CPU address of the bank's first byte.
    virtual std::uint16_t bank_address() = 0;
};

class vic_ii {
public:
    // Resumes the chip at the snapshot's raster position; `bus` must outlive
    // it. x64 stores no row counter: in the display state it follows from
    // the line's distance to the row's bad line (raster - YSCROLL, one more
    // after cycle 57), in the idle state it is 7, where a row ends.
    vic_ii(const vic_record_state& start, vic_bus& bus);

    // One cycle, Φ1 and Φ2: the chip's fetches, the raster counter, the
    // raster compare, BA, and the 8 pixels of the cycle.
    void tick();

    // BA low: the CPU must not read in the coming cycle.
    bool is_ba_low() const;
    bool is_irq_asserted() const;

    // Register 0-63 (the CPU's address & $3f); $2f-$3f read $ff.
    std::uint8_t read(std::uint8_t reg);
    // Takes effect as the chip takes it; every write is kept with the
    // raster position it landed at. A write lands in the cycle about to run,
    // before tick() runs it: a mode, scroll or memory write shows from that
    // cycle's column on, a colour write from the next cycle's 8 pixels on
    // (on the 8565 and 8562 that group's first pixel shows colour 15 where
    // it shows the changed register).
    void write(std::uint8_t reg, std::uint8_t value);

    unsigned raster_line() const;
    // 0 to cycles_per_line - 1, as VICE counts them.
    unsigned raster_cycle() const;
    // Whether the last tick was the first cycle of line 0: cycle 0 as VICE
    // counts, in which the raster register still reads the last line; it
    // reads 0, and line 0's raster compare is made, one cycle later.
    bool has_begun_frame() const;

    // The frame drawn since the last frame began, visible_frame_of the
    // chip's standard in size; rows not yet drawn hold the previous frame.
    // Frame row y is raster line first_raster_line + y (modulo the lines of
    // the frame); frame x is sprite X + 8.
    const indexed_image& frame() const;
    // Every distinct sprite image shown since the last frame began: a
    // sprite counts as shown on a line when some of its 24 (48) pixels of
    // that line fall on the frame outside the border. An image shown twice
    // in a frame (a multiplexed sprite) is one entry, from the first line of
    // its first showing to the last of its last. While has_begun_frame() is
    // true this is still the frame that just ended (its last cycle
    // included); the next tick empties it.
    const std::vector<sprite_in_frame>& sprites_shown() const;
    // Every write since the last frame began. While has_begun_frame() is
    // true these are the frame that just ended, followed by the writes that
    // landed in the new frame's cycles 0 and 1 so far; the next tick keeps
    // only those.
    const std::vector<register_write>& writes() const;

private:
    // A sprite's sequencer: its DMA and display switches, its counters, the
    // 24 bits of the line and how far they are drawn.
    struct sprite_unit {
        std::uint8_t mc = 0;
        std::uint8_t mc_base = 0;
        bool expansion_flip_flop = true;
        bool is_dma_on = false;
        bool is_displayed = false;
        std::uint8_t pointer = 0;
        std::uint32_t data = 0;
        // Pixels of the line drawn since X matched; none left at the
        // line's pixel count.
        unsigned drawn_pixels = 0;
        bool is_drawing = false;
        bool is_wide = false;
        bool is_multicolor = false;
        // Some pixel of this line fell on the frame outside the border.
        bool is_seen_this_line = false;
    };

    unsigned raster_y() const;
    bool is_bad_line() const;
    bool allows_bad_lines_now() const;
    bool would_switch_dma_on(unsigned n) const;
    std::uint16_t matrix_base() const;

    void begin_cycle();
    void check_raster_compare();
    void update_sprites_before_fetches();
    void update_row_counter();
    void fetch_matrix();
    void fetch_graphics();
    void fetch_sprite(unsigned n);
    void draw_pixel(unsigned position, unsigned x, long frame_x, std::size_t frame_row, bool is_row_visible);
    graphics_dot next_graphics_dot();
    // Moves the graphics on by a pixel that nothing shows.
    void skip_graphics_dot();
    void compare_border(unsigned x);
    void check_vertical_border();
    void set_raster_compare(std::uint16_t line);
    void record_seen_sprites();
    void set_collisions(std::uint8_t sprite_sprite, std::uint8_t sprite_background);

    vic_schedule schedule_;
    visible_frame view_;
    vic_bus& bus_;
    std::array<std::uint8_t, vic_register_count> registers_{};
    // The colour registers $d020-$d02e as the pixels of this cycle use
    // them: a write shows from the next 8 pixels on.
    std::array<std::uint8_t, 15> drawn_colors_{};
    // The colour registers whose value changed for this cycle's pixels, bit
    // n for $d020 + n: the 8565 and 8562 show the first pixel drawn with
    // one of them in colour 15 (the grey dot).
    std::uint16_t changed_colors_ = 0;
    bool shows_grey_dot_ = false;
    std::uint16_t raster_compare_ = 0;
    std::uint8_t interrupt_latch_ = 0;
    std::uint8_t interrupt_mask_ = 0;
    std::uint8_t sprite_sprite_collisions_ = 0;
    std::uint8_t sprite_background_collisions_ = 0;

    unsigned line_ = 0;
    unsigned cycle_ = 0;
    bool has_begun_frame_ = false;

    bool allows_bad_lines_ = false;
    bool is_idle_ = true;
    std::uint16_t vc_ = 0;
    std::uint16_t vc_base_ = 0;
    std::uint8_t rc_ = 0;
    unsigned vmli_ = 0;
    // The cycles, this one included, that a bad line has held BA low.
    unsigned bad_line_ba_cycles_ = 0;
    std::array<std::uint8_t, text_columns> line_codes_{};
    std::array<std::uint8_t, text_columns> line_colors_{};
    // The graphics fetch of this cycle, until the pixel at XSCROLL moves it
    // into the shifter.
    graphics_fetch fetched_{};
    bool has_fetched_ = false;
    graphics_fetch shifter_{};
    // Pixels of the shifter drawn; 8: empty, background shows.
    unsigned shifter_position_ = 8;

    std::array<sprite_unit, 8> sprites_{};

    bool is_main_border_ = true;
    // The sprites displayed or drawing in the cycle being drawn: the others'
    // pixels pass over their units.
    std::uint8_t sprites_in_play_ = 0;
    bool is_vertical_border_ = true;

    indexed_image frame_;
    std::vector<sprite_in_frame> sprites_shown_;
    std::vector<register_write> writes_;
    // The writes at the end of writes_ that landed in line 0's cycles 0 and
    // 1: the frame that begins there keeps them.
    std::size_t frame_start_writes_ = 0;
};

}  // namespace memlens
