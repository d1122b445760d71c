#include "vice/sid_record.h"

#include <algorithm>

#include "common/regular_file.h"
#include "vice/state_payload.h"
#include "vice/vice_layouts.h"
#include "vice/vice_snapshot.h"

namespace memlens {

std::optional<sid_chip_state> read_sid_state(const regular_file& file) {
    const snapshot_header header = read_snapshot_header(file);
    std::optional<record_header> found;
    record_walk records(file, header.first_record);
    while (std::optional<record_header> record = records.next()) {
        if (role_of(record->name) == record_role::sid) {
            found = *record;
        }
    }
    if (found.has_value() == false) {
        return std::nullopt;
    }
    const state_payload payload =
        read_state_payload(file, header.machine, *found, replay_bytes_wanted(record_role::sid));
    const record_layout* row = layout_row(payload, payload.header.name);
    if (row == nullptr) {
        return std::nullopt;
    }
    using enum payload_field;
    sid_chip_state state;
    const std::span<const std::uint8_t> registers = payload.field_bytes_of(*row, sid_registers);
    std::copy(registers.begin(), registers.end(), state.registers.begin());
    for (std::size_t v = 0; v < state.voices.size(); ++v) {
        sid_voice_state& voice = state.voices[v];
        const auto value = [&](payload_field what) {
            return payload.value_of(*row, what, v);
        };
        voice.accumulator = static_cast<std::uint32_t>(value(sid_accumulator));
        voice.shift_register = static_cast<std::uint32_t>(value(sid_shift_register));
        voice.rate_counter = static_cast<std::uint16_t>(value(sid_rate_counter));
        voice.exponential_counter = static_cast<std::uint16_t>(value(sid_exponential_counter));
        voice.envelope_counter = static_cast<std::uint8_t>(value(sid_envelope_counter));
        // VICE writes 0-2 (attack, decay and sustain, release); a byte it
        // never writes is taken modulo 3, a state the engine has.
        voice.envelope_state = static_cast<std::uint8_t>(value(sid_envelope_state) % 3);
        voice.is_held_at_zero = value(sid_hold_at_zero) != 0;
        voice.rate_period = static_cast<std::uint16_t>(value(sid_rate_period));
        voice.exponential_period = static_cast<std::uint16_t>(value(sid_exponential_period));
    }
    return state;
}

}  // namespace memlens
