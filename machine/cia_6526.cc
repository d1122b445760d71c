// The CIA 6526's registers, timers and interrupt control, one tick a cycle.
#include "machine/cia_6526.h"

#include <algorithm>

namespace memlens {
namespace {

// The register numbers, as the chip decodes the low four address bits.
namespace cia_register {
constexpr std::uint8_t port_a = 0;
constexpr std::uint8_t port_b = 1;
constexpr std::uint8_t direction_a = 2;
constexpr std::uint8_t direction_b = 3;
constexpr std::uint8_t timer_a_low = 4;
constexpr std::uint8_t timer_a_high = 5;
constexpr std::uint8_t timer_b_low = 6;
constexpr std::uint8_t timer_b_high = 7;
constexpr std::uint8_t time_of_day_tenths = 8;
constexpr std::uint8_t serial_data = 12;
constexpr std::uint8_t interrupt_control = 13;
constexpr std::uint8_t control_a = 14;
constexpr std::uint8_t control_b = 15;
}  // namespace cia_register

// CRA and CRB.
constexpr std::uint8_t control_start = 0x01;
constexpr std::uint8_t control_one_shot = 0x08;
constexpr std::uint8_t control_force_load = 0x10;
// CRA: timer A counts CNT edges instead of Φ2.
constexpr std::uint8_t control_a_counts_cnt = 0x20;
// CRA: the TOD pin has 50 Hz, a tenth is 5 ticks (else 6 of 60 Hz).
constexpr std::uint8_t control_a_expects_50_hz = 0x80;
// CRB bits 6-5: Φ2, CNT edges, timer A underflows, timer A underflows
// while CNT is high.
constexpr std::uint8_t control_b_input_shift = 5;
constexpr std::uint8_t control_b_input_mask = 0x03;
constexpr std::uint8_t control_b_input_phi2 = 0;
constexpr std::uint8_t control_b_input_cnt = 1;
// CRB: the TOD registers write the alarm.
constexpr std::uint8_t control_b_writes_alarm = 0x80;

// Port A bits 6 and 7: on CIA2, the serial bus's CLK and DATA inputs.
constexpr std::uint8_t serial_input_lines = 0xc0;

// The ICR's flags.
constexpr std::uint8_t flag_timer_a = 0x01;
constexpr std::uint8_t flag_timer_b = 0x02;
constexpr std::uint8_t flag_alarm = 0x04;
constexpr std::uint8_t flag_sources = 0x1f;
constexpr std::uint8_t flag_interrupt = 0x80;
// A write to the ICR sets the mask bits it gives when bit 7 is set.
constexpr std::uint8_t mask_write_sets = 0x80;

// VICE's timer state word: the last two stages of the count pipeline and
// the two of the load pipeline.
constexpr std::uint16_t state_count_second_last = 0x040;
constexpr std::uint16_t state_count_last = 0x800;
constexpr std::uint16_t state_load_pipeline = 0x080 | 0x200;

// The two count stages: the newest enters bit 0.
constexpr std::uint8_t count_entering = 0x01;
constexpr std::uint8_t count_arriving = 0x02;

std::uint8_t low_byte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value & 0xff);
}
std::uint8_t high_byte(std::uint16_t value) {
    return static_cast<std::uint8_t>(value >> 8);
}

bool counts_timer_a_underflows(std::uint8_t control_b) {
    const unsigned input = (control_b >> control_b_input_shift) & control_b_input_mask;
    // Both timer A modes count here: CNT, which nothing drives, stands high.
    return input != control_b_input_phi2 && input != control_b_input_cnt;
}

}  // namespace

cia_6526::cia_6526(const cia_state& start, const mains_supply& mains)
    : timer_a_(timer_of(start.timer_a, start.latch_a, start.control_a, start.timer_a_state,
                        (start.control_a & control_a_counts_cnt) == 0)),
      timer_b_(timer_of(start.timer_b, start.latch_b, start.control_b, start.timer_b_state,
                        ((start.control_b >> control_b_input_shift) & control_b_input_mask) == control_b_input_phi2)),
      port_a_(start.port_a),
      port_b_(start.port_b),
      direction_a_(start.direction_a),
      direction_b_(start.direction_b),
      interrupt_mask_(start.interrupt_mask & flag_sources),
      interrupt_flags_(start.interrupt_flags & flag_sources),
      is_interrupt_due_(!start.is_interrupt_asserted && (interrupt_mask_ & interrupt_flags_) != 0),
      is_interrupt_asserted_(start.is_interrupt_asserted),
      time_of_day_({.time = start.time_of_day,
                    .alarm = start.alarm,
                    .latch = start.time_of_day_latch,
                    .is_latched = start.is_time_of_day_latched,
                    .is_stopped = start.is_time_of_day_stopped,
                    .cycles_to_tick = start.cycles_to_mains_tick,
                    .ticks = start.mains_ticks},
                   mains),
      serial_data_(start.serial_data) {}

cia_6526::interval_timer cia_6526::timer_of(std::uint16_t counter, std::uint16_t latch, std::uint8_t control,
                                            std::uint16_t state_word, bool counts_phi2) {
    interval_timer timer{.counter = counter,
                         .latch = latch,
                         .control = static_cast<std::uint8_t>(control & ~control_force_load),
                         .counts_in_flight = 0,
                         .is_load_due = (state_word & state_load_pipeline) != 0};
    if (state_word != 0) {
        if ((state_word & state_count_second_last) != 0) {
            timer.counts_in_flight |= count_entering;
        }
        if ((state_word & state_count_last) != 0) {
            timer.counts_in_flight |= count_arriving;
        }
    } else if (counts_phi2 && (control & control_start) != 0) {
        // Without the word, a started Φ2 timer has been running: both
        // stages hold a count.
        timer.counts_in_flight = count_entering | count_arriving;
    }
    return timer;
}

std::uint8_t cia_6526::read(std::uint8_t reg) {
    settle();
    const std::uint8_t value = peek(reg);
    if ((reg & 0x0f) == cia_register::port_a && (direction_a_ & serial_input_lines) != serial_input_lines) {
        serial_line_reads_ += 1;
    }
    const std::uint8_t index = reg & 0x0f;
    if (index >= cia_register::time_of_day_tenths && index < cia_register::serial_data) {
        return time_of_day_.read(index - cia_register::time_of_day_tenths);
    }
    if (index == cia_register::interrupt_control) {
        // Reading acknowledges: the flags clear and the line lets go, and an
        // assertion still on its way is cancelled with them.
        interrupt_flags_ = 0;
        is_interrupt_due_ = false;
        is_interrupt_asserted_ = false;
    }
    return value;
}

std::uint8_t cia_6526::peek(std::uint8_t reg) const {
    const std::uint8_t index = reg & 0x0f;
    switch (index) {
    case cia_register::port_a:
        return port_a_pins();
    case cia_register::port_b:
        return port_b_pins();
    case cia_register::direction_a:
        return direction_a_;
    case cia_register::direction_b:
        return direction_b_;
    case cia_register::timer_a_low:
        return low_byte(counter_now(timer_a_));
    case cia_register::timer_a_high:
        return high_byte(counter_now(timer_a_));
    case cia_register::timer_b_low:
        return low_byte(counter_now(timer_b_));
    case cia_register::timer_b_high:
        return high_byte(counter_now(timer_b_));
    case cia_register::serial_data:
        return serial_data_;
    case cia_register::interrupt_control:
        return interrupt_control_value();
    case cia_register::control_a:
        return timer_a_.control;
    case cia_register::control_b:
        return timer_b_.control;
    default:
        return time_of_day_.peek(index - cia_register::time_of_day_tenths);
    }
}

void cia_6526::write(std::uint8_t reg, std::uint8_t value) {
    settle();
    // The write may change what the next ticks do.
    quiet_ticks_ = 0;
    quiet_ticks_when_settled_ = 0;
    const std::uint8_t index = reg & 0x0f;
    switch (index) {
    case cia_register::port_a:
        port_a_ = value;
        break;
    case cia_register::port_b:
        port_b_ = value;
        break;
    case cia_register::direction_a:
        direction_a_ = value;
        break;
    case cia_register::direction_b:
        direction_b_ = value;
        break;
    case cia_register::timer_a_low:
        timer_a_.latch = static_cast<std::uint16_t>((timer_a_.latch & 0xff00) | value);
        break;
    case cia_register::timer_a_high:
        write_latch_high(timer_a_, value);
        break;
    case cia_register::timer_b_low:
        timer_b_.latch = static_cast<std::uint16_t>((timer_b_.latch & 0xff00) | value);
        break;
    case cia_register::timer_b_high:
        write_latch_high(timer_b_, value);
        break;
    case cia_register::serial_data:
        serial_data_ = value;
        break;
    case cia_register::interrupt_control: {
        const std::uint8_t sources = value & flag_sources;
        if ((value & mask_write_sets) != 0) {
            interrupt_mask_ |= sources;
        } else {
            interrupt_mask_ = static_cast<std::uint8_t>(interrupt_mask_ & ~sources);
        }
        // The mask decides an assertion still on its way, not a line that
        // has asserted: only reading the ICR releases that.
        is_interrupt_due_ = (interrupt_mask_ & interrupt_flags_) != 0 && !is_interrupt_asserted_;
        break;
    }
    case cia_register::control_a:
        write_control(timer_a_, value);
        break;
    case cia_register::control_b:
        write_control(timer_b_, value);
        break;
    default:
        if (time_of_day_.write(index - cia_register::time_of_day_tenths, value,
                               (timer_b_.control & control_b_writes_alarm) != 0)) {
            set_flags(flag_alarm);
        }
        break;
    }
}

void cia_6526::write_control(interval_timer& timer, std::uint8_t value) {
    // The strobe is acted on and never kept: it reads back 0.
    if ((value & control_force_load) != 0) {
        timer.is_load_due = true;
    }
    timer.control = static_cast<std::uint8_t>(value & ~control_force_load);
}

void cia_6526::write_latch_high(interval_timer& timer, std::uint8_t value) {
    timer.latch = static_cast<std::uint16_t>((timer.latch & 0x00ff) | (value << 8));
    // A stopped timer takes the whole latch, so that a program sets it up
    // with two writes before it starts it.
    if ((timer.control & control_start) == 0) {
        timer.is_load_due = true;
    }
}

bool cia_6526::tick_timer(interval_timer& timer, bool is_count_input) {
    const bool is_count_arriving = (timer.counts_in_flight & count_arriving) != 0;
    const bool is_started = (timer.control & control_start) != 0;
    timer.counts_in_flight = static_cast<std::uint8_t>(((timer.counts_in_flight & count_entering) << 1) |
                                                       (is_started && is_count_input ? count_entering : 0));
    if (timer.is_load_due) {
        // The load takes the cycle: a count arriving with it is lost.
        timer.is_load_due = false;
        timer.counter = timer.latch;
        return false;
    }
    if (!is_count_arriving) {
        return false;
    }
    if (timer.counter != 0) {
        --timer.counter;
        return false;
    }
    timer.counter = timer.latch;
    if ((timer.control & control_one_shot) != 0) {
        // One-shot: it stops with the underflow, counts on the way included.
        timer.control = static_cast<std::uint8_t>(timer.control & ~control_start);
        timer.counts_in_flight = 0;
    }
    return true;
}

void cia_6526::settle() {
    const std::uint32_t owed = owed_ticks();
    if (owed == 0) {
        return;
    }
    for (interval_timer* timer : {&timer_a_, &timer_b_}) {
        if (timer->counts_quietly) {
            timer->counter = static_cast<std::uint16_t>(timer->counter - owed);
        }
    }
    time_of_day_.pass_quiet_ticks(owed);
    quiet_ticks_when_settled_ = quiet_ticks_;
}

std::uint32_t cia_6526::count_quiet_ticks() {
    if (is_interrupt_due_) {
        return 0;
    }
    std::uint32_t quiet = time_of_day_.quiet_ticks();
    const bool counts_phi2[] = {
        (timer_a_.control & control_a_counts_cnt) == 0,
        ((timer_b_.control >> control_b_input_shift) & control_b_input_mask) == control_b_input_phi2};
    // Timer B counting timer A's underflows gets no count while A does not
    // underflow, which it does not in quiet ticks.
    interval_timer* const timers[] = {&timer_a_, &timer_b_};
    for (unsigned i = 0; i < 2; ++i) {
        interval_timer& timer = *timers[i];
        timer.counts_quietly = false;
        if (timer.is_load_due) {
            return 0;
        }
        const bool is_started = (timer.control & control_start) != 0;
        if (is_started && counts_phi2[i]) {
            if (timer.counts_in_flight != (count_entering | count_arriving)) {
                return 0;
            }
            timer.counts_quietly = true;
            quiet = std::min<std::uint32_t>(quiet, timer.counter);
        } else if (timer.counts_in_flight != 0) {
            return 0;
        }
    }
    return quiet;
}

void cia_6526::tick_in_full() {
    settle();
    const bool is_a_underflow = tick_timer(timer_a_, (timer_a_.control & control_a_counts_cnt) == 0);
    const bool counts_phi2 =
        ((timer_b_.control >> control_b_input_shift) & control_b_input_mask) == control_b_input_phi2;
    const bool is_b_count = counts_phi2 || (counts_timer_a_underflows(timer_b_.control) && is_a_underflow);
    const bool is_b_underflow = tick_timer(timer_b_, is_b_count);
    // What the previous cycle made due reaches the line now; what this
    // cycle's underflows make due reaches it in the next tick.
    if (is_interrupt_due_) {
        is_interrupt_due_ = false;
        is_interrupt_asserted_ = true;
    }
    std::uint8_t flags = 0;
    if (is_a_underflow) {
        flags |= flag_timer_a;
    }
    if (is_b_underflow) {
        flags |= flag_timer_b;
    }
    if (time_of_day_.tick((timer_a_.control & control_a_expects_50_hz) != 0)) {
        flags |= flag_alarm;
    }
    if (flags != 0) {
        set_flags(flags);
    }
    quiet_ticks_ = count_quiet_ticks();
    quiet_ticks_when_settled_ = quiet_ticks_;
}

void cia_6526::set_flags(std::uint8_t flags) {
    interrupt_flags_ |= flags;
    if ((interrupt_mask_ & flags) != 0 && !is_interrupt_asserted_) {
        is_interrupt_due_ = true;
    }
}

std::uint8_t cia_6526::interrupt_control_value() const {
    const bool is_enabled_set = (interrupt_mask_ & interrupt_flags_) != 0;
    return static_cast<std::uint8_t>(interrupt_flags_ |
                                     (is_enabled_set || is_interrupt_asserted_ ? flag_interrupt : 0));
}

void cia_6526::set_port_a_input(std::uint8_t levels) {
    input_a_ = levels;
}

void cia_6526::set_port_b_input(std::uint8_t levels) {
    input_b_ = levels;
}

}  // namespace memlens
