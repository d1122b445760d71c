// CIA1 and CIA2, 2.2 to 2.5. The registers come first at the same offsets
// in every layout; the time-of-day tick count behind them is a DWORD only
// in the 45-byte payload of VICE 3.5 and before (3.6 widened it without a
// version step), and the timer state words and the interrupt line follow
// it. Each later version appends fields that a replay does not need.
#include <array>

#include "vice/state_records.h"
#include "vice/vice_layouts.h"

namespace memlens {

namespace {

struct cia_layout {
    std::uint64_t payload_size;
    unsigned tick_count_size;
};

constexpr std::array<cia_layout, 5> cia_layouts = {{
    {45, 4},  // 2.2, VICE 3.5 and before
    {49, 8},  // 2.2, VICE 3.6
    {52, 8},  // 2.3: the shifter's high byte, the SDR alarm, SP/CNT in
    {57, 8},  // 2.4: the SDR delay, CNT out
    {77, 8},  // 2.5: the IFR delay, the acknowledged and new flags
}};

// Where the time-of-day tick count stands.
constexpr std::size_t tick_count_offset = 33;

}  // namespace

std::string read_cia_record(const state_payload& payload, cia_state& into) {
    const cia_layout* layout = nullptr;
    for (const cia_layout& candidate : cia_layouts) {
        if (candidate.payload_size == payload.size) {
            layout = &candidate;
        }
    }
    if (layout_row(payload, "CIA2") == nullptr || layout == nullptr) {
        return no_layout_problem(payload);
    }
    // The ports where the layout table has them for CIA2, in either CIA.
    into.port_a = payload.byte_at(x64_layout::cia2_registers_offset);
    into.port_b = payload.byte_at(x64_layout::cia2_port_b_offset);
    into.direction_a = payload.byte_at(x64_layout::cia2_port_a_direction_offset);
    into.direction_b = payload.byte_at(x64_layout::cia2_port_b_direction_offset);
    into.timer_a = payload.word_at(4);
    into.timer_b = payload.word_at(6);
    for (std::size_t i = 0; i < into.time_of_day.size(); ++i) {
        into.time_of_day[i] = payload.byte_at(8 + i);
        into.alarm[i] = payload.byte_at(23 + i);
    }
    // Behind the alarm: the latch and stop bits, the latched time, then the
    // cycles to the next mains tick.
    const std::uint8_t latch_bits = payload.byte_at(28);
    into.is_time_of_day_latched = (latch_bits & 0x01) != 0;
    into.is_time_of_day_stopped = (latch_bits & 0x02) != 0;
    for (std::size_t i = 0; i < into.time_of_day_latch.size(); ++i) {
        into.time_of_day_latch[i] = payload.byte_at(29 + i);
    }
    const std::uint64_t ticks_away =
        layout->tick_count_size == 4 ? payload.dword_at(tick_count_offset) : payload.qword_at(tick_count_offset);
    into.cycles_to_mains_tick = ticks_away > 0xffffffffu ? 0 : static_cast<std::uint32_t>(ticks_away);
    into.serial_data = payload.byte_at(12);
    into.interrupt_mask = payload.byte_at(13);
    into.control_a = payload.byte_at(14);
    into.control_b = payload.byte_at(15);
    into.latch_a = payload.word_at(16);
    into.latch_b = payload.word_at(18);
    into.interrupt_flags = payload.byte_at(20);
    const std::size_t behind_ticks = tick_count_offset + layout->tick_count_size;
    into.timer_a_state = payload.word_at(behind_ticks);
    into.timer_b_state = payload.word_at(behind_ticks + 2);
    // Behind the state words: the shifter's low byte and sdr_valid, then the
    // interrupt line and the mains ticks counted towards the next tenth.
    into.is_interrupt_asserted = payload.byte_at(behind_ticks + 6) != 0;
    into.mains_ticks = payload.byte_at(behind_ticks + 7);
    return {};
}

}  // namespace memlens
