// The time-of-day clock of a CIA 6526: hours (1-12 with a PM bit), minutes,
// seconds and tenths in BCD, moved on by the mains frequency that the
// power supply feeds the chip's TOD pin (50 Hz PAL, 60 Hz NTSC) through a
// divider of 5 or 6 (CRA bit 7 says which the program expects); an alarm
// that sets the ICR's flag when the time reaches it. Reading the hours
// latches the time until the tenths are read; writing the hours stops the
// clock until the tenths are written.
#pragma once

#include <array>
#include <cstdint>

#include "c64/vic_model.h"

namespace memlens {

struct time_of_day_state {
    // 1/10 s, seconds, minutes, hours, as the registers hold them.
    std::array<std::uint8_t, 4> time{};
    std::array<std::uint8_t, 4> alarm{};
    // What a read gives while the time is latched.
    std::array<std::uint8_t, 4> latch{};
    bool is_latched = false;
    bool is_stopped = false;
    // Cycles until the next mains tick; 0 when not known (a whole period).
    std::uint32_t cycles_to_tick = 0;
    // The mains ticks counted towards the next tenth (0-7).
    std::uint8_t ticks = 0;
};

// The mains that drives the pin, in cycles of the CPU clock.
struct mains_supply {
    unsigned clock_hz = 985248;
    unsigned frequency_hz = 50;
};

// The mains of the machine whose VIC-II is `model`, at VICE's clock.
constexpr mains_supply mains_of(vic_model model) {
    return {.clock_hz = cpu_clock_hz(standard_of(model)), .frequency_hz = mains_frequency_hz(standard_of(model))};
}

class cia_time_of_day {
public:
    cia_time_of_day(const time_of_day_state& start, const mains_supply& mains);

    // One Φ2 cycle. `expects_50_hz` is CRA bit 7: a tenth is 5 mains ticks,
    // else 6. Returns whether the time moved on to the alarm.
    bool tick(bool expects_50_hz);
    // How many ticks from now on only move the mains' phase on (the next
    // one after them may tick the clock), and those ticks at once.
    std::uint32_t quiet_ticks() const { return (mains_.clock_hz - phase_ - 1) / mains_.frequency_hz; }
    void pass_quiet_ticks(std::uint32_t ticks) { phase_ += ticks * mains_.frequency_hz; }

    // Register 0-3 (tenths to hours), with the latch's side effects.
    std::uint8_t read(unsigned index);
    std::uint8_t peek(unsigned index) const;
    // Writes the time, or the alarm with `writes_alarm` (CRB bit 7).
    // Returns whether the write changed a register and left the time equal
    // to the alarm.
    bool write(unsigned index, std::uint8_t value, bool writes_alarm);

private:
    void advance_tenth();

    std::array<std::uint8_t, 4> time_;
    std::array<std::uint8_t, 4> alarm_;
    std::array<std::uint8_t, 4> latch_;
    bool is_latched_;
    bool is_stopped_;
    std::uint8_t ticks_;
    mains_supply mains_;
    // The mains' phase in units of 1 / (clock_hz * frequency_hz) s: it grows
    // by frequency_hz a cycle and ticks at clock_hz, so that the ticks keep
    // the mains frequency exactly, whatever the remainder of the division.
    std::uint32_t phase_ = 0;
};

}  // namespace memlens
