#include "machine/cia_time_of_day.h"

namespace memlens {

namespace {

constexpr unsigned tenths = 0;
constexpr unsigned seconds = 1;
constexpr unsigned minutes = 2;
constexpr unsigned hours = 3;
// The bits each register keeps: 1/10 s 0-9, seconds and minutes 00-59,
// hours 1-12 with bit 7 PM.
constexpr std::array<std::uint8_t, 4> kept_bits = {0x0f, 0x7f, 0x7f, 0x9f};
constexpr std::uint8_t pm_bit = 0x80;
// The divider counts in three bits.
constexpr std::uint8_t tick_count_bits = 7;

// Moves a BCD pair on by one: the low digit counts 0-9 in four bits, the
// high digit in `high_bits`, back to 0 at `limit` (its tens digit).
std::uint8_t next_bcd(std::uint8_t value, unsigned limit, std::uint8_t high_bits, bool& carry) {
    unsigned low = (value & 0x0fu) + 1;
    unsigned high = (value >> 4) & high_bits;
    carry = false;
    if (low == 10) {
        low = 0;
        high = (high + 1) & high_bits;
        if (high == limit) {
            high = 0;
            carry = true;
        }
    }
    return static_cast<std::uint8_t>((high << 4) | low);
}

}  // namespace

cia_time_of_day::cia_time_of_day(const time_of_day_state& start, const mains_supply& mains)
    : time_(start.time),
      alarm_(start.alarm),
      latch_(start.latch),
      is_latched_(start.is_latched),
      is_stopped_(start.is_stopped),
      ticks_(start.ticks & tick_count_bits),
      mains_(mains) {
    // The stored countdown puts the next tick that many cycles away; none
    // known, a whole period.
    const std::uint64_t away = std::uint64_t{start.cycles_to_tick} * mains.frequency_hz;
    if (start.cycles_to_tick != 0 && away <= mains.clock_hz) {
        phase_ = static_cast<std::uint32_t>(mains.clock_hz - away);
    }
}

bool cia_time_of_day::tick(bool expects_50_hz) {
    phase_ += mains_.frequency_hz;
    if (phase_ < mains_.clock_hz) {
        return false;
    }
    phase_ -= mains_.clock_hz;
    if (is_stopped_) {
        return false;
    }
    ticks_ = static_cast<std::uint8_t>((ticks_ + 1) & tick_count_bits);
    if (ticks_ != (expects_50_hz ? 5 : 6)) {
        return false;
    }
    ticks_ = 0;
    advance_tenth();
    return time_ == alarm_;
}

void cia_time_of_day::advance_tenth() {
    const unsigned tenth = (time_[tenths] & 0x0fu) + 1;
    time_[tenths] = static_cast<std::uint8_t>(tenth == 10 ? 0 : tenth & 0x0fu);
    if (tenth != 10) {
        return;
    }
    bool carry = false;
    time_[seconds] = next_bcd(time_[seconds], 6, 0x07, carry);
    if (carry == false) {
        return;
    }
    time_[minutes] = next_bcd(time_[minutes], 6, 0x07, carry);
    if (carry == false) {
        return;
    }
    // Hours 1-12: 11 goes to 12 and turns AM to PM and back, 12 to 1.
    std::uint8_t pm = time_[hours] & pm_bit;
    unsigned low = (time_[hours] & 0x0fu) + 1;
    unsigned high = (time_[hours] >> 4) & 1u;
    if (high == 1) {
        if (low == 2) {
            pm ^= pm_bit;
        }
        if (low == 3) {
            low = 1;
            high = 0;
        }
    } else if (low == 10) {
        low = 0;
        high = 1;
    }
    time_[hours] = static_cast<std::uint8_t>(pm | (high << 4) | (low & 0x0fu));
}

std::uint8_t cia_time_of_day::read(unsigned index) {
    if (is_latched_ == false) {
        latch_ = time_;
    }
    if (index == tenths) {
        is_latched_ = false;
    } else if (index == hours) {
        is_latched_ = true;
    }
    return latch_[index];
}

std::uint8_t cia_time_of_day::peek(unsigned index) const {
    return is_latched_ ? latch_[index] : time_[index];
}

bool cia_time_of_day::write(unsigned index, std::uint8_t value, bool writes_alarm) {
    std::uint8_t kept = value & kept_bits[index];
    if (writes_alarm) {
        const bool changed = alarm_[index] != kept;
        alarm_[index] = kept;
        return changed && time_ == alarm_;
    }
    if (index == hours && (kept & 0x1f) == 0x12) {
        // Writing 12 o'clock turns AM to PM and back, as the chip does.
        kept ^= pm_bit;
    }
    if (index == tenths) {
        if (is_stopped_) {
            ticks_ = 0;
        }
        is_stopped_ = false;
    } else if (index == hours) {
        is_stopped_ = true;
    }
    const bool changed = time_[index] != kept;
    time_[index] = kept;
    return changed && time_ == alarm_;
}

}  // namespace memlens
