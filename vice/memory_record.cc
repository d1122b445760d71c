// C64MEM and C64ROM, whose layouts the version alone selects. C64MEM 0.1
// appended the fade of the port's unconnected bits behind 0.0's fields; a
// replay of one frame is far shorter than the fade, so only the fields of
// 0.0 are taken.
#include <algorithm>

#include "vice/state_records.h"
#include "vice/vice_layouts.h"

namespace memlens {

namespace {

// C64MEM: port data, port direction, EXROM, GAME, the RAM, then the port's
// data_out, data_read and dir_read.
constexpr std::size_t ram_offset = x64_layout::ram_offset;
constexpr std::size_t data_read_offset = ram_offset + c64_ram_size + 1;
static_assert(data_read_offset == 65541);
constexpr std::uint64_t memory_payload_0_0 = 65543;
constexpr std::uint64_t memory_payload_0_1 = 65555;

// C64ROM: the KERNAL, BASIC, the character ROM.
constexpr std::size_t basic_offset = x64_layout::kernal_rom_size;
constexpr std::size_t character_offset = x64_layout::character_rom_offset;
static_assert(basic_offset == kernal_rom_size && character_offset == basic_offset + basic_rom_size);
constexpr std::uint64_t rom_payload = character_offset + character_rom_size;
static_assert(rom_payload == 20480);

template <std::size_t size>
std::array<std::uint8_t, size> bytes_at(const state_payload& payload, std::size_t offset) {
    std::array<std::uint8_t, size> into{};
    const std::span<const std::uint8_t> from = payload.span_at(offset, size);
    std::copy(from.begin(), from.end(), into.begin());
    return into;
}

}  // namespace

std::string read_memory_record(const state_payload& payload, replay_state& into) {
    if (layout_row(payload, "C64MEM") == nullptr) {
        return no_layout_problem(payload);
    }
    const std::uint64_t needed = payload.header.minor == 0 ? memory_payload_0_0 : memory_payload_0_1;
    if (payload.size < needed) {
        return too_short_problem(
            payload, "C64MEM " + std::to_string(payload.header.major) + "." + std::to_string(payload.header.minor),
            needed);
    }
    into.port.data = payload.byte_at(x64_layout::port_data_offset);
    into.port.direction = payload.byte_at(x64_layout::port_direction_offset);
    into.port.data_read = payload.byte_at(data_read_offset);
    into.is_exrom_asserted = payload.byte_at(x64_layout::exrom_offset) != 0;
    into.is_game_asserted = payload.byte_at(x64_layout::game_offset) != 0;
    into.ram = bytes_at<c64_ram_size>(payload, ram_offset);
    return {};
}

std::string read_rom_record(const state_payload& payload, replay_state& into) {
    if (layout_row(payload, "C64ROM") == nullptr) {
        return no_layout_problem(payload);
    }
    if (payload.size < rom_payload) {
        return too_short_problem(payload, "C64ROM 0.0", rom_payload);
    }
    into.kernal = bytes_at<kernal_rom_size>(payload, 0);
    into.basic = bytes_at<basic_rom_size>(payload, basic_offset);
    into.character = bytes_at<character_rom_size>(payload, character_offset);
    return {};
}

}  // namespace memlens
