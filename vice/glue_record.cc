// GLUE (C64GLUE in today's trunk): which glue logic passes CIA2's bank bits
// to the VIC-II. Of its three bytes only the type is taken: the bank last
// asked for is the pins' own, and a bank switch pending at the snapshot's
// instant ends in the cycle that the snapshot stands in.
#include "vice/state_records.h"

namespace memlens {

namespace {

constexpr std::uint64_t discrete_type = 0;
constexpr std::uint64_t custom_ic_type = 1;

}  // namespace

std::string read_glue_record(const state_payload& payload, replay_state& into) {
    const record_layout* row = layout_row(payload, payload.header.name);
    if (row == nullptr) {
        return no_layout_problem(payload);
    }
    if (payload.size < replay_payload_needed(*row)) {
        return too_short_problem(payload, std::string(payload.header.name), replay_payload_needed(*row));
    }
    const std::uint64_t type = payload.value_of(*row, payload_field::glue_logic_type);
    if (type != discrete_type && type != custom_ic_type) {
        return payload_text(payload) + " names glue logic " + std::to_string(type) + ", which VICE has not";
    }
    into.glue = type == custom_ic_type ? glue_logic::custom_ic : glue_logic::discrete;
    return {};
}

}  // namespace memlens
