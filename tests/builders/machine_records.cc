#include "tests/builders/machine_records.h"

#include <algorithm>
#include <stdexcept>

namespace memlens {

namespace {

void put_byte(bytes& payload, std::size_t offset, std::uint8_t value) {
    payload.at(offset) = value;
}

void put_bytes(bytes& payload, std::size_t offset, std::span<const std::uint8_t> piece) {
    if (offset + piece.size() > payload.size()) {
        throw std::logic_error("a field does not fit the record it is put in");
    }
    std::copy(piece.begin(), piece.end(), payload.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Little-endian, `size` bytes.
void put_number(bytes& payload, std::size_t offset, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        put_byte(payload, offset + i, static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void put_word(bytes& payload, std::size_t offset, std::uint16_t value) {
    put_number(payload, offset, value, 2);
}

void put_dword(bytes& payload, std::size_t offset, std::uint32_t value) {
    put_number(payload, offset, value, 4);
}

void put_qword(bytes& payload, std::size_t offset, std::uint64_t value) {
    put_number(payload, offset, value, 8);
}

}  // namespace

bytes cpu_state_record(const cpu_record_state& cpu, const cpu_record_kind& kind) {
    bytes payload = pattern(kind.payload_size, 21);
    if (kind.clock_size == 4) {
        put_dword(payload, 0, static_cast<std::uint32_t>(cpu.clock));
    } else {
        put_qword(payload, 0, cpu.clock);
    }
    put_byte(payload, kind.a, cpu.registers.a);
    put_byte(payload, kind.x, cpu.registers.x);
    put_byte(payload, kind.y, cpu.registers.y);
    put_byte(payload, kind.sp, cpu.registers.sp);
    put_word(payload, kind.pc, cpu.registers.pc);
    put_byte(payload, kind.p, cpu.registers.p);
    put_dword(payload, kind.last_opcode_info, cpu.last_opcode_info);
    if (kind.jammed.has_value()) {
        put_dword(payload, *kind.jammed, cpu.is_jammed ? 1 : 0);
    }
    put_dword(payload, kind.nirq, cpu.irq_lines);
    put_dword(payload, kind.nnmi, cpu.nmi_lines);
    put_dword(payload, kind.global_pending_int, 0x08);
    return vice_record(kind.name, kind.major, kind.minor, payload);
}

bytes memory_state_record(const replay_state& state, std::uint8_t minor) {
    bytes payload = pattern(minor == 0 ? 65543 : 65555, 23);
    put_byte(payload, 0, state.port.data);
    put_byte(payload, 1, state.port.direction);
    put_byte(payload, 2, state.is_exrom_asserted ? 1 : 0);
    put_byte(payload, 3, state.is_game_asserted ? 1 : 0);
    put_bytes(payload, 4, state.ram);
    put_byte(payload, 65541, state.port.data_read);
    return vice_record("C64MEM", 0, minor, payload);
}

bytes cia_state_record(std::string_view name, const cia_state& cia, const cia_record_kind& kind) {
    bytes payload = pattern(kind.payload_size, 25);
    put_byte(payload, 0, cia.port_a);
    put_byte(payload, 1, cia.port_b);
    put_byte(payload, 2, cia.direction_a);
    put_byte(payload, 3, cia.direction_b);
    put_word(payload, 4, cia.timer_a);
    put_word(payload, 6, cia.timer_b);
    put_bytes(payload, 8, cia.time_of_day);
    put_byte(payload, 12, cia.serial_data);
    put_byte(payload, 13, cia.interrupt_mask);
    put_byte(payload, 14, cia.control_a);
    put_byte(payload, 15, cia.control_b);
    put_word(payload, 16, cia.latch_a);
    put_word(payload, 18, cia.latch_b);
    put_byte(payload, 20, cia.interrupt_flags);
    put_bytes(payload, 23, cia.alarm);
    put_word(payload, kind.timer_a_state, cia.timer_a_state);
    put_word(payload, kind.timer_a_state + 2, cia.timer_b_state);
    put_byte(payload, kind.timer_a_state + 6, cia.is_interrupt_asserted ? 1 : 0);
    return vice_record(name, 2, kind.minor, payload);
}

bytes vic_state_record(const vic_record_state& vic, const vic_record_kind& kind,
                       std::optional<std::uint8_t> model_byte) {
    bytes payload = pattern(kind.payload_size, 27);
    if (kind.is_x64sc == false) {
        put_byte(payload, 0, vic.allows_bad_lines ? 1 : 0);
        put_byte(payload, 1, vic.is_bad_line ? 1 : 0);
        put_bytes(payload, 43, vic.color_ram);
        put_byte(payload, 1067, vic.is_idle ? 1 : 0);
        put_byte(payload, 1116, static_cast<std::uint8_t>(vic.raster_cycle));
        put_word(payload, 1117, static_cast<std::uint16_t>(vic.raster_line));
        put_bytes(payload, 1119, vic.registers);
        put_byte(payload, 1184, vic.sprite_dma);
        put_word(payload, 1188, vic.vc);
        put_word(payload, 1191, vic.vc_base);
        put_byte(payload, 1193, vic.interrupt_latch);
        for (std::size_t i = 0; i < vic.sprites.size(); ++i) {
            put_byte(payload, 1194 + 3 * i, vic.sprites[i].mc);
            put_byte(payload, 1194 + 3 * i + 2, vic.sprites[i].expansion_flip_flop ? 1 : 0);
        }
        return vice_record(kind.name, 1, kind.minor, payload);
    }
    const std::size_t s = kind.minor == 1 ? 0 : 4;
    put_byte(payload, 0, model_byte.value_or(static_cast<std::uint8_t>(vic.model)));
    put_bytes(payload, 1, vic.registers);
    put_dword(payload, 65, vic.raster_cycle);
    put_dword(payload, 73, vic.raster_line);
    put_byte(payload, 78, vic.interrupt_latch);
    put_dword(payload, 79, vic.raster_compare);
    put_byte(payload, 693, vic.allows_bad_lines ? 1 : 0);
    put_dword(payload, 697, vic.is_idle ? 1 : 0);
    put_dword(payload, 701, vic.vc_base);
    put_dword(payload, 705, vic.vc);
    put_dword(payload, 709, vic.rc.value_or(0));
    put_dword(payload, 717, vic.is_bad_line ? 1 : 0);
    put_byte(payload, 748 + s, vic.sprite_dma);
    put_bytes(payload, 757 + s, vic.color_ram);
    for (std::size_t i = 0; i < vic.sprites.size(); ++i) {
        const std::size_t at = 1781 + s + 12 * i;
        put_byte(payload, at + 4, vic.sprites[i].mc);
        put_byte(payload, at + 5, vic.sprites[i].mc_base);
        put_byte(payload, at + 7, vic.sprites[i].expansion_flip_flop ? 1 : 0);
    }
    return vice_record(kind.name, 1, kind.minor, payload);
}

bytes rom_state_record(const kernal_rom& kernal, const basic_rom& basic, const character_rom& character) {
    return vice_record("C64ROM", 0, 0, joined({kernal, basic, character}));
}

bytes replay_state_file(const replay_state& state, const machine_file_kinds& kinds) {
    const bool has_roms = state.kernal.has_value() && state.basic.has_value() && state.character.has_value();
    const bytes roms = has_roms ? rom_state_record(*state.kernal, *state.basic, *state.character) : bytes{};
    return joined({vice_header(kinds.header), cpu_state_record(state.cpu, kinds.cpu),
                   memory_state_record(state, kinds.memory_minor), roms,
                   cia_state_record("CIA1", state.cia1, kinds.cia), cia_state_record("CIA2", state.cia2, kinds.cia),
                   filler_record("SID", 1, 1, 40), vic_state_record(state.vic, kinds.vic),
                   filler_record("KEYBOARD", 1, 1, 96)});
}

}  // namespace memlens
