// CIA1 and CIA2 at CIA2's rows of the layout table: the two chips' records
// share their layouts, which the payload's size tells apart within a
// version (the time-of-day tick count widened without a version step).
#include "vice/state_records.h"

namespace memlens {

namespace {

std::uint8_t byte_of(const state_payload& payload, const record_layout& row, payload_field what,
                     std::size_t index = 0) {
    return static_cast<std::uint8_t>(payload.value_of(row, what, index));
}

std::uint16_t word_of(const state_payload& payload, const record_layout& row, payload_field what) {
    return static_cast<std::uint16_t>(payload.value_of(row, what));
}

}  // namespace

std::string read_cia_record(const state_payload& payload, cia_state& into) {
    const record_layout* found = layout_row(payload, "CIA2");
    if (found == nullptr) {
        return no_layout_problem(payload);
    }
    const record_layout& row = *found;
    using enum payload_field;
    into.port_a = byte_of(payload, row, cia2_port_a);
    into.port_b = byte_of(payload, row, cia_port_b);
    into.direction_a = byte_of(payload, row, cia2_port_a_direction);
    into.direction_b = byte_of(payload, row, cia_port_b_direction);
    into.timer_a = word_of(payload, row, cia_timer_a);
    into.timer_b = word_of(payload, row, cia_timer_b);
    for (std::size_t i = 0; i < into.time_of_day.size(); ++i) {
        into.time_of_day[i] = byte_of(payload, row, cia_time_of_day, i);
        into.alarm[i] = byte_of(payload, row, cia_alarm, i);
        into.time_of_day_latch[i] = byte_of(payload, row, cia_time_of_day_latch, i);
    }
    const std::uint8_t latch_bits = byte_of(payload, row, cia_time_of_day_flags);
    into.is_time_of_day_latched = (latch_bits & 0x01) != 0;
    into.is_time_of_day_stopped = (latch_bits & 0x02) != 0;
    const std::uint64_t ticks_away = payload.value_of(row, cia_cycles_to_mains_tick);
    into.cycles_to_mains_tick = ticks_away > 0xffffffffu ? 0 : static_cast<std::uint32_t>(ticks_away);
    into.serial_data = byte_of(payload, row, cia_serial_data);
    into.interrupt_mask = byte_of(payload, row, cia_interrupt_mask);
    into.control_a = byte_of(payload, row, cia_control_a);
    into.control_b = byte_of(payload, row, cia_control_b);
    into.latch_a = word_of(payload, row, cia_latch_a);
    into.latch_b = word_of(payload, row, cia_latch_b);
    into.interrupt_flags = byte_of(payload, row, cia_interrupt_flags);
    into.timer_a_state = word_of(payload, row, cia_timer_a_state);
    into.timer_b_state = word_of(payload, row, cia_timer_b_state);
    into.is_interrupt_asserted = byte_of(payload, row, cia_interrupt_line) != 0;
    into.mains_ticks = byte_of(payload, row, cia_mains_ticks);
    return {};
}

}  // namespace memlens
