// The VIC-II record, whose two layouts share a name and version numbers up
// to VICE 3.10: the file's machine says which emulator wrote it. x64
// stores the raster position that follows from the CPU clock, no model
// and no RC; x64sc stores its chip model and every counter of its cycle
// by cycle emulation.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "c64/vic_model.h"
#include "c64/vic_registers.h"
#include "vice/state_records.h"
#include "vice/vice_layouts.h"

namespace memlens {

namespace {

// x64 (vicii/vicii-snapshot.c): every field before FetchEventTick, whose
// CLOCK widened in 1.2, is at the same offset in every version.
namespace x64_vic {
constexpr std::size_t allow_bad_lines = 0;
constexpr std::size_t bad_line = 1;
constexpr std::size_t color_ram = x64_layout::color_ram_offset;
constexpr std::size_t idle_state = 1067;
constexpr std::size_t raster_cycle = 1116;
constexpr std::size_t raster_line = 1117;
constexpr std::size_t registers = x64_layout::registers_offset;
constexpr std::size_t sprite_dma = 1184;
constexpr std::size_t vc = 1188;
constexpr std::size_t vc_base = 1191;
constexpr std::size_t interrupt_latch = 1193;
// Three bytes a sprite: MC, its increment, the expansion flip-flop.
constexpr std::size_t sprites = 1194;
constexpr std::size_t sprite_size = 3;
constexpr std::size_t expansion_flip_flop = 2;
constexpr std::uint64_t payload_1_1 = 1229;
// FetchEventTick is a QWORD from 1.2; 1.3 appends the raster tail.
constexpr std::uint64_t payload_1_2 = x64_layout::vicii_tail_offset;
}  // namespace x64_vic

// x64sc (viciisc/vicii-snapshot.c); behind the light pen's trigger cycle,
// a DWORD in 1.1 and a CLOCK after, the offsets move by `s`.
namespace x64sc_vic {
constexpr std::size_t model = x64sc_layout::chip_model_offset;
constexpr std::size_t registers = x64sc_layout::registers_offset;
constexpr std::size_t raster_cycle = 65;
constexpr std::size_t raster_line = 73;
constexpr std::size_t interrupt_latch = 78;
constexpr std::size_t raster_compare = 79;
constexpr std::size_t allow_bad_lines = 693;
constexpr std::size_t idle_state = 697;
constexpr std::size_t vc_base = 701;
constexpr std::size_t vc = 705;
constexpr std::size_t rc = 709;
constexpr std::size_t bad_line = 717;
constexpr std::size_t sprite_dma = 748;
constexpr std::size_t color_ram = x64sc_layout::color_ram_offset_1_1;
// Twelve bytes a sprite: the shift data (DWORD), MC, MCBASE, the pointer,
// the expansion flip-flop, x (DWORD).
constexpr std::size_t sprites = 1781;
constexpr std::size_t sprite_size = 12;
constexpr std::size_t sprite_mc = 4;
constexpr std::size_t sprite_mc_base = 5;
constexpr std::size_t sprite_expansion_flip_flop = 7;
constexpr std::uint64_t payload_1_1 = 2051;
// 1.3 appends the raster tail.
constexpr std::uint64_t payload_1_2 = x64sc_layout::vicii_tail_offset;
}  // namespace x64sc_vic

// The chip's counters: VC and VCBASE are 10 bits wide, RC 3.
constexpr std::uint16_t video_counter_bits = 0x3ff;
constexpr std::uint8_t row_counter_bits = 0x07;
constexpr std::uint8_t interrupt_bits = 0x0f;
constexpr std::uint16_t compare_line_bits = 0x1ff;

void read_color_ram(const state_payload& payload, std::size_t offset, vic_record_state& into) {
    const std::span<const std::uint8_t> colors = payload.span_at(offset, color_ram_size);
    for (std::size_t i = 0; i < color_ram_size; ++i) {
        into.color_ram[i] = static_cast<std::uint8_t>(colors[i] & 0x0f);
    }
}

// The registers, and the interrupt mask that both emulators keep only in
// $d01a (stored there masked to the chip's four bits, masked here again).
void read_registers(const state_payload& payload, std::size_t offset, vic_record_state& into) {
    const std::span<const std::uint8_t> registers = payload.span_at(offset, vic_register_count);
    std::copy(registers.begin(), registers.end(), into.registers.begin());
    into.interrupt_mask = static_cast<std::uint8_t>(into.registers[interrupt_enable_register] & interrupt_bits);
}

// The timings x64 may have run with, PAL first: a snapshot whose position
// fits more than one is taken for PAL, the standard of most machines.
constexpr std::array<vic_model, 4> x64_timings = {vic_model::mos6569r3, vic_model::mos6567r8, vic_model::mos6567r56a,
                                                  vic_model::mos6572};

// The first of x64_timings at which `clock` is the stored raster position,
// or none.
std::optional<vic_model> x64_model_of(std::uint64_t clock, unsigned raster_line, unsigned raster_cycle) {
    for (const vic_model model : x64_timings) {
        const frame_timing timing = timing_of(model);
        if (clock % timing.cycles_per_line == raster_cycle &&
            (clock / timing.cycles_per_line) % timing.lines == raster_line) {
            return model;
        }
    }
    return std::nullopt;
}

std::string read_x64(const state_payload& payload, std::uint64_t clock, vic_record_state& into) {
    const std::uint64_t needed = payload.header.minor == 1 ? x64_vic::payload_1_1 : x64_vic::payload_1_2;
    if (payload.size < needed) {
        return too_short_problem(payload, "x64", needed);
    }
    read_registers(payload, x64_vic::registers, into);
    read_color_ram(payload, x64_vic::color_ram, into);
    into.raster_cycle = payload.byte_at(x64_vic::raster_cycle);
    into.raster_line = payload.word_at(x64_vic::raster_line);
    // A position that fits no timing is no place in a frame this machine
    // could run (a line or cycle past every frame's end among them).
    const std::optional<vic_model> model = x64_model_of(clock, into.raster_line, into.raster_cycle);
    if (model.has_value() == false) {
        return payload_text(payload) + " holds raster line " + std::to_string(into.raster_line) + ", cycle " +
               std::to_string(into.raster_cycle) + ", where CPU clock " + std::to_string(clock) +
               " stands in none of x64's frame timings";
    }
    into.model = *model;
    // x64 keeps the compare line only in the registers as last written:
    // $d011's bit 7 is its bit 8 there, not the raster's.
    into.raster_compare = static_cast<std::uint16_t>(into.registers[raster_register] |
                                                     ((into.registers[control_1_register] & 0x80u) << 1));
    into.interrupt_latch = static_cast<std::uint8_t>(payload.byte_at(x64_vic::interrupt_latch) & interrupt_bits);
    into.vc = static_cast<std::uint16_t>(payload.word_at(x64_vic::vc) & video_counter_bits);
    into.vc_base = static_cast<std::uint16_t>(payload.word_at(x64_vic::vc_base) & video_counter_bits);
    into.rc.reset();
    into.is_idle = payload.byte_at(x64_vic::idle_state) != 0;
    into.is_bad_line = payload.byte_at(x64_vic::bad_line) != 0;
    into.allows_bad_lines = payload.byte_at(x64_vic::allow_bad_lines) != 0;
    into.sprite_dma = payload.byte_at(x64_vic::sprite_dma);
    for (std::size_t i = 0; i < into.sprites.size(); ++i) {
        const std::size_t at = x64_vic::sprites + x64_vic::sprite_size * i;
        // x64 keeps no MCBASE: MC stands in for it.
        into.sprites[i].mc = payload.byte_at(at);
        into.sprites[i].mc_base = payload.byte_at(at);
        into.sprites[i].expansion_flip_flop = payload.byte_at(at + x64_vic::expansion_flip_flop) != 0;
    }
    return {};
}

std::string read_x64sc(const state_payload& payload, vic_record_state& into) {
    const std::uint64_t needed = payload.header.minor == 1 ? x64sc_vic::payload_1_1 : x64sc_vic::payload_1_2;
    if (payload.size < needed) {
        return too_short_problem(payload, "x64sc", needed);
    }
    const std::size_t s =
        payload.header.minor == 1 ? 0 : x64sc_layout::color_ram_offset - x64sc_layout::color_ram_offset_1_1;
    const std::uint8_t model_byte = payload.byte_at(x64sc_vic::model);
    const std::optional<vic_model> model = vic_model_of_byte(model_byte);
    if (model.has_value() == false) {
        return payload_text(payload) + " names VIC-II model " + std::to_string(model_byte) + ", which no VICE has";
    }
    into.model = *model;
    read_registers(payload, x64sc_vic::registers, into);
    read_color_ram(payload, x64sc_vic::color_ram + s, into);
    into.raster_cycle = payload.dword_at(x64sc_vic::raster_cycle);
    into.raster_line = payload.dword_at(x64sc_vic::raster_line);
    const frame_timing timing = timing_of(into.model);
    if (into.raster_line >= timing.lines) {
        return payload_text(payload) + " holds raster line " + std::to_string(into.raster_line) + ", past the " +
               std::to_string(timing.lines) + " lines of the " + std::string(vic_model_name(into.model)) + "'s frame";
    }
    if (into.raster_cycle >= timing.cycles_per_line) {
        return payload_text(payload) + " holds raster cycle " + std::to_string(into.raster_cycle) + ", past the " +
               std::to_string(timing.cycles_per_line) + " cycles of the " + std::string(vic_model_name(into.model)) +
               "'s line";
    }
    into.raster_compare = static_cast<std::uint16_t>(payload.dword_at(x64sc_vic::raster_compare) & compare_line_bits);
    into.interrupt_latch = static_cast<std::uint8_t>(payload.byte_at(x64sc_vic::interrupt_latch) & interrupt_bits);
    into.vc = static_cast<std::uint16_t>(payload.dword_at(x64sc_vic::vc) & video_counter_bits);
    into.vc_base = static_cast<std::uint16_t>(payload.dword_at(x64sc_vic::vc_base) & video_counter_bits);
    into.rc = static_cast<std::uint8_t>(payload.dword_at(x64sc_vic::rc) & row_counter_bits);
    into.is_idle = payload.dword_at(x64sc_vic::idle_state) != 0;
    into.is_bad_line = payload.dword_at(x64sc_vic::bad_line) != 0;
    into.allows_bad_lines = payload.byte_at(x64sc_vic::allow_bad_lines) != 0;
    into.sprite_dma = payload.byte_at(x64sc_vic::sprite_dma + s);
    for (std::size_t i = 0; i < into.sprites.size(); ++i) {
        const std::size_t at = x64sc_vic::sprites + s + x64sc_vic::sprite_size * i;
        into.sprites[i].mc = payload.byte_at(at + x64sc_vic::sprite_mc);
        into.sprites[i].mc_base = payload.byte_at(at + x64sc_vic::sprite_mc_base);
        into.sprites[i].expansion_flip_flop = payload.byte_at(at + x64sc_vic::sprite_expansion_flip_flop) != 0;
    }
    return {};
}

}  // namespace

std::string read_vic_record(const state_payload& payload, std::uint64_t clock, vic_record_state& into) {
    // x64's 1.2 and x64sc's 1.2 never reached a release but are laid out as
    // the versions around them say; the row says which emulator wrote it.
    const record_layout* row = layout_row(payload, payload.header.name);
    if (row == nullptr || row->role != record_role::video) {
        return no_layout_problem(payload);
    }
    into = vic_record_state{};
    return row->layout == "x64" ? read_x64(payload, clock, into) : read_x64sc(payload, into);
}

}  // namespace memlens
