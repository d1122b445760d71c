// A CIA 6526 as the C64 has two: the ports, timers A and B, the time-of-day
// clock and the interrupt control, moved on one Φ2 cycle at a time. CIA1
// drives the CPU's IRQ line and reads the keyboard; CIA2 drives NMI and
// selects the VIC-II's bank on port A.
//
// A cycle is the reads and writes made in it followed by one tick(); a read
// sees the chip as the previous tick left it. The timers keep the chip's
// delays that a program can time:
// - a count reaches the counter two ticks after it was let in: a timer
//   started by a write counts first in the tick of the second cycle after
//   the write, and a stopped one still counts in the two ticks after the
//   write that stopped it; timer B, counting timer A's underflows, counts
//   two ticks after each;
// - a load (force load, the high latch byte written to a stopped timer)
//   reaches the counter in the tick of the write's cycle, in place of a
//   count;
// - a timer whose counter is 0 when a count arrives underflows: it reloads
//   from the latch (so a continuous timer's period is latch + 1 cycles),
//   sets its flag in the same tick, and in one-shot mode stops at once;
// - the interrupt line asserts one tick after the tick that set an enabled
//   flag (or after the write of the mask that enabled a set flag); a mask
//   write that disables the flags first cancels it, but a line that has
//   asserted stays so until the ICR is read, however the mask changes.
// The time-of-day clock (cia_time_of_day.h) moves on with the mains
// frequency from the state stored; its registers read and write the time,
// or the alarm with CRB bit 7, and the time reaching the alarm (by a tenth
// or a write) sets the alarm flag. The serial register keeps what is written; nothing shifts.
// The timers' outputs on PB6 and PB7 are not driven.
#pragma once

#include <array>
#include <cstdint>

#include "machine/cia_time_of_day.h"

namespace memlens {

// A CIA as a snapshot holds it.
struct cia_state {
    std::uint8_t port_a = 0;         // PRA, the output latch
    std::uint8_t port_b = 0;         // PRB
    std::uint8_t direction_a = 0;    // DDRA: a set bit is an output
    std::uint8_t direction_b = 0;    // DDRB
    std::uint16_t timer_a = 0xffff;  // counters
    std::uint16_t timer_b = 0xffff;
    std::uint16_t latch_a = 0xffff;
    std::uint16_t latch_b = 0xffff;
    std::uint8_t control_a = 0;        // CRA
    std::uint8_t control_b = 0;        // CRB
    std::uint8_t interrupt_mask = 0;   // IMR, bits 0-4
    std::uint8_t interrupt_flags = 0;  // IFR, bits 0-4 and 7
    // 1/10 s, seconds, minutes, hours (BCD, bit 7 of hours PM).
    std::array<std::uint8_t, 4> time_of_day{};
    std::array<std::uint8_t, 4> alarm{};
    // The time as a read gives it while latched, whether it is latched (the
    // hours read, the tenths not yet) or stopped (the hours written, the
    // tenths not yet), the cycles to the next mains tick (0: not known) and
    // the ticks counted towards the next tenth.
    std::array<std::uint8_t, 4> time_of_day_latch{};
    bool is_time_of_day_latched = false;
    bool is_time_of_day_stopped = false;
    std::uint32_t cycles_to_mains_tick = 0;
    std::uint8_t mains_ticks = 0;
    std::uint8_t serial_data = 0;  // SDR
    // VICE's timer state words (start, one-shot, force load and the load,
    // count and one-shot pipelines), 0 when not known.
    std::uint16_t timer_a_state = 0;
    std::uint16_t timer_b_state = 0;
    // The interrupt line as it stood.
    bool is_interrupt_asserted = false;
};

class cia_6526 {
public:
    // Resumes `start`. A nonzero timer state word says which counts are
    // already on their way (its last two count stages, 0x040 and 0x800) and
    // whether a load is (0x080, 0x200); a zero one is read as a timer that
    // has run, or stood, as its control register says for a long time. An
    // enabled flag set while the line was not yet asserted asserts it after
    // the first tick.
    // `mains` drives the time-of-day clock.
    explicit cia_6526(const cia_state& start, const mains_supply& mains = {});

    // Register 0-15 (the chip sees only the low four address bits). A read
    // has the chip's side effects: reading the ICR clears the flags and
    // releases the interrupt line.
    std::uint8_t read(std::uint8_t reg);
    // The same value without the side effects.
    std::uint8_t peek(std::uint8_t reg) const;
    void write(std::uint8_t reg, std::uint8_t value);

    // One Φ2 cycle: the timers count, underflows set their flags, the
    // time-of-day clock takes the mains. A cycle in which nothing but a
    // running timer's count and the mains' phase moves is only counted
    // here, and passed on at once before the next one that does more or
    // before the next access. Returns whether the tick ran in full: only
    // such a tick (and a read) changes the interrupt line.
    bool tick() {
        if (quiet_ticks_ != 0) {
            --quiet_ticks_;
            return false;
        }
        tick_in_full();
        return true;
    }
    // How many of the next ticks pass quietly, and `count` of them (at most
    // that many) passed at once, as that many calls of tick() would: a
    // machine with more than one chip to move counts a run of quiet cycles
    // once for all of them.
    std::uint32_t quiet_ticks() const { return quiet_ticks_; }
    void pass_quiet_ticks(std::uint32_t count) { quiet_ticks_ -= count; }

    // How many reads of port A found bit 6 or 7 an input: on CIA2 these are
    // the serial bus's CLK and DATA lines, which a program polls to wait for
    // a drive.
    std::uint64_t serial_line_reads() const { return serial_line_reads_; }

    // IRQ for CIA1, NMI for CIA2.
    bool is_interrupt_asserted() const { return is_interrupt_asserted_; }

    // The levels of the port pins: an output bit drives its latch, an input
    // bit reads the level from outside (see set_port_*_input).
    std::uint8_t port_a_pins() const { return pins(port_a_, direction_a_, input_a_); }
    std::uint8_t port_b_pins() const { return pins(port_b_, direction_b_, input_b_); }

    // What drives the pins from outside; all 1 (pull-ups, no key pressed, no
    // joystick) unless set.
    void set_port_a_input(std::uint8_t levels);
    void set_port_b_input(std::uint8_t levels);

private:
    static std::uint8_t pins(std::uint8_t latch, std::uint8_t direction, std::uint8_t input) {
        return static_cast<std::uint8_t>((latch & direction) | (input & ~direction));
    }

    // One of the two interval timers.
    struct interval_timer {
        std::uint16_t counter = 0;
        std::uint16_t latch = 0;
        // CRA or CRB, the force-load strobe never kept.
        std::uint8_t control = 0;
        // Counts on their way to the counter: bit 0 let in by the last
        // tick, bit 1 by the one before, which the next tick applies.
        std::uint8_t counts_in_flight = 0;
        bool is_load_due = false;
        // Counting Φ2 with both stages full, so that each quiet tick takes
        // one off the counter.
        bool counts_quietly = false;
    };

    // The owed ticks applied, then the next one run in full; the quiet
    // ticks that may follow it counted.
    void tick_in_full();
    // Applies the ticks owed: the counts of the timers that count quietly
    // and the mains' phase.
    void settle();
    // How many ticks from now on would move nothing but the counts of the
    // timers that count quietly (each down to 0, not through it) and the
    // mains' phase.
    std::uint32_t count_quiet_ticks();
    // The quiet ticks passed since the state was last brought up to date.
    std::uint32_t owed_ticks() const { return quiet_ticks_when_settled_ - quiet_ticks_; }
    // The counter as the ticks owed leave it.
    std::uint16_t counter_now(const interval_timer& timer) const {
        return timer.counts_quietly ? static_cast<std::uint16_t>(timer.counter - owed_ticks()) : timer.counter;
    }

    // Moves `timer` on one tick; `is_count_input` says whether its source
    // (Φ2, or timer A's underflow) gave a count in this tick. Returns
    // whether the timer underflowed.
    static bool tick_timer(interval_timer& timer, bool is_count_input);
    static interval_timer timer_of(std::uint16_t counter, std::uint16_t latch, std::uint8_t control,
                                   std::uint16_t state_word, bool counts_phi2);
    static void write_control(interval_timer& timer, std::uint8_t value);
    static void write_latch_high(interval_timer& timer, std::uint8_t value);
    // Sets the ICR flag bits `flags`; an enabled one asserts the line after
    // the next tick.
    void set_flags(std::uint8_t flags);
    std::uint8_t interrupt_control_value() const;

    interval_timer timer_a_;
    interval_timer timer_b_;
    std::uint8_t port_a_ = 0;
    std::uint8_t port_b_ = 0;
    std::uint8_t direction_a_ = 0;
    std::uint8_t direction_b_ = 0;
    std::uint8_t input_a_ = 0xff;
    std::uint8_t input_b_ = 0xff;
    std::uint8_t interrupt_mask_ = 0;
    std::uint8_t interrupt_flags_ = 0;
    // An enabled flag was set; the next tick asserts the line.
    bool is_interrupt_due_ = false;
    bool is_interrupt_asserted_ = false;
    cia_time_of_day time_of_day_;
    std::uint8_t serial_data_ = 0;
    std::uint64_t serial_line_reads_ = 0;
    // The quiet ticks still allowed before a tick must run in full, and
    // how many were allowed when the state was last brought up to date:
    // the quiet ticks passed since are the difference, so that a quiet
    // tick is one decrement.
    std::uint32_t quiet_ticks_ = 0;
    std::uint32_t quiet_ticks_when_settled_ = 0;
};

}  // namespace memlens
