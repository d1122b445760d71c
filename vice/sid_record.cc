#include "vice/sid_record.h"

#include "common/regular_file.h"
#include "vice/state_payload.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

constexpr std::uint64_t engine_payload_size = 133;
// The fields of voice v at these offsets, 4-, 2- or 1-byte wide a voice.
constexpr std::size_t accumulators = 37;
constexpr std::size_t shift_registers = 49;
constexpr std::size_t rate_counters = 61;
constexpr std::size_t exponential_counters = 67;
constexpr std::size_t envelope_counters = 73;
constexpr std::size_t envelope_states = 76;
constexpr std::size_t holds_at_zero = 79;
constexpr std::size_t rate_periods = 82;
constexpr std::size_t exponential_periods = 88;

}  // namespace

std::optional<sid_chip_state> read_sid_state(const regular_file& file) {
    const snapshot_header header = read_snapshot_header(file);
    std::optional<record_header> found;
    record_walk records(file, header.first_record);
    while (std::optional<record_header> record = records.next()) {
        if (record->name == "SIDEXTENDED" || record->name == "SIDRESID") {
            found = *record;
        }
    }
    if (found.has_value() == false || found->major != 1 || found->minor != 4) {
        return std::nullopt;
    }
    const state_payload payload = read_state_payload(file, header.machine, *found, engine_payload_size);
    if (payload.size != engine_payload_size) {
        return std::nullopt;
    }
    sid_chip_state state;
    for (std::size_t i = 0; i < state.registers.size(); ++i) {
        state.registers[i] = payload.byte_at(i);
    }
    for (std::size_t v = 0; v < 3; ++v) {
        sid_voice_state& voice = state.voices[v];
        voice.accumulator = payload.dword_at(accumulators + 4 * v);
        voice.shift_register = payload.dword_at(shift_registers + 4 * v);
        voice.rate_counter = payload.word_at(rate_counters + 2 * v);
        voice.exponential_counter = payload.word_at(exponential_counters + 2 * v);
        voice.envelope_counter = payload.byte_at(envelope_counters + v);
        voice.envelope_state = static_cast<std::uint8_t>(payload.byte_at(envelope_states + v) % 3);
        voice.is_held_at_zero = payload.byte_at(holds_at_zero + v) != 0;
        voice.rate_period = payload.word_at(rate_periods + 2 * v);
        voice.exponential_period = payload.word_at(exponential_periods + 2 * v);
    }
    return state;
}

}  // namespace memlens
