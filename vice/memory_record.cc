// C64MEM and C64ROM, whose rows of the layout table the version alone
// selects. C64MEM 0.1 appended the fade of the port's unconnected bits
// behind 0.0's fields; a replay of a few frames is far shorter than the
// fade, so of the port's state only data_read is taken.
#include <algorithm>

#include "vice/state_records.h"

namespace memlens {

namespace {

template <std::size_t size>
std::array<std::uint8_t, size> bytes_at(std::span<const std::uint8_t> from) {
    std::array<std::uint8_t, size> into{};
    std::copy_n(from.begin(), size, into.begin());
    return into;
}

// The payload needed whole, or why the record is too short for it; the
// layout is named by the record and its version ("C64MEM 0.1").
std::string short_problem(const state_payload& payload, const record_layout& row) {
    const std::uint64_t needed = replay_payload_needed(row);
    if (payload.size >= needed) {
        return {};
    }
    std::string layout(payload.header.name);
    layout += " " + std::to_string(payload.header.major) + "." + std::to_string(payload.header.minor);
    return too_short_problem(payload, layout, needed);
}

}  // namespace

std::string read_memory_record(const state_payload& payload, replay_state& into) {
    const record_layout* row = layout_row(payload, "C64MEM");
    if (row == nullptr) {
        return no_layout_problem(payload);
    }
    if (std::string problem = short_problem(payload, *row); problem.empty() == false) {
        return problem;
    }
    // Port data, port direction, EXROM, GAME.
    const std::span<const std::uint8_t> setup = payload.field_bytes_of(*row, payload_field::memory_setup);
    into.port.data = setup[0];
    into.port.direction = setup[1];
    into.is_exrom_asserted = setup[2] != 0;
    into.is_game_asserted = setup[3] != 0;
    // data_out, data_read, dir_read.
    into.port.data_read = payload.field_bytes_of(*row, payload_field::cpu_port_state)[1];
    into.ram = bytes_at<c64_ram_size>(payload.field_bytes_of(*row, payload_field::ram));
    return {};
}

std::string read_rom_record(const state_payload& payload, replay_state& into) {
    const record_layout* row = layout_row(payload, "C64ROM");
    if (row == nullptr) {
        return no_layout_problem(payload);
    }
    if (std::string problem = short_problem(payload, *row); problem.empty() == false) {
        return problem;
    }
    // The KERNAL, then BASIC.
    const std::span<const std::uint8_t> both = payload.field_bytes_of(*row, payload_field::kernal_and_basic_roms);
    into.kernal = bytes_at<kernal_rom_size>(both);
    into.basic = bytes_at<basic_rom_size>(both.subspan(kernal_rom_size));
    into.character = bytes_at<character_rom_size>(payload.field_bytes_of(*row, payload_field::character_rom_data));
    return {};
}

}  // namespace memlens
