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

// The chip's counters: VC and VCBASE are 10 bits wide, RC 3.
constexpr std::uint16_t video_counter_bits = 0x3ff;
constexpr std::uint8_t row_counter_bits = 0x07;
constexpr std::uint8_t interrupt_bits = 0x0f;
constexpr std::uint16_t compare_line_bits = 0x1ff;

using enum payload_field;

// The chip's four bits of each colour RAM byte: x64 stores them as the
// emulator keeps them.
void read_color_ram(const state_payload& payload, const record_layout& row, vic_record_state& into) {
    const std::span<const std::uint8_t> colors = payload.field_bytes_of(row, color_ram);
    for (std::size_t i = 0; i < color_ram_size; ++i) {
        into.color_ram[i] = static_cast<std::uint8_t>(colors[i] & 0x0f);
    }
}

// The registers, and the interrupt mask that both emulators keep only in
// $d01a (stored there masked to the chip's four bits, masked here again).
void read_registers(const state_payload& payload, const record_layout& row, vic_record_state& into) {
    const std::span<const std::uint8_t> registers = payload.field_bytes_of(row, vic_registers);
    std::copy(registers.begin(), registers.end(), into.registers.begin());
    into.interrupt_mask = static_cast<std::uint8_t>(into.registers[interrupt_enable_register] & interrupt_bits);
}

// The fields both emulators store, each as wide as its row says.
void read_counters(const state_payload& payload, const record_layout& row, vic_record_state& into) {
    into.interrupt_latch = static_cast<std::uint8_t>(payload.value_of(row, vic_interrupt_latch) & interrupt_bits);
    into.vc = static_cast<std::uint16_t>(payload.value_of(row, vic_vc) & video_counter_bits);
    into.vc_base = static_cast<std::uint16_t>(payload.value_of(row, vic_vc_base) & video_counter_bits);
    into.is_idle = payload.value_of(row, vic_idle_state) != 0;
    into.is_bad_line = payload.value_of(row, vic_bad_line) != 0;
    into.allows_bad_lines = payload.value_of(row, vic_allows_bad_lines) != 0;
    into.sprite_dma = static_cast<std::uint8_t>(payload.value_of(row, vic_sprite_dma));
    // x64 keeps no MCBASE: MC stands in for it.
    const payload_field mc_base = field_of(row, vic_sprite_mc_base) != nullptr ? vic_sprite_mc_base : vic_sprite_mc;
    for (std::size_t i = 0; i < into.sprites.size(); ++i) {
        into.sprites[i].mc = static_cast<std::uint8_t>(payload.value_of(row, vic_sprite_mc, i));
        into.sprites[i].mc_base = static_cast<std::uint8_t>(payload.value_of(row, mc_base, i));
        into.sprites[i].expansion_flip_flop = payload.value_of(row, vic_sprite_expansion_flip_flop, i) != 0;
    }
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

std::string read_x64(const state_payload& payload, const record_layout& row, std::uint64_t clock,
                     vic_record_state& into) {
    const std::uint64_t needed = replay_payload_needed(row);
    if (payload.size < needed) {
        return too_short_problem(payload, "x64", needed);
    }
    read_registers(payload, row, into);
    read_color_ram(payload, row, into);
    into.raster_cycle = static_cast<unsigned>(payload.value_of(row, vic_raster_cycle));
    into.raster_line = static_cast<unsigned>(payload.value_of(row, vic_raster_line));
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
    read_counters(payload, row, into);
    into.rc.reset();
    return {};
}

std::string read_x64sc(const state_payload& payload, const record_layout& row, vic_record_state& into) {
    const std::uint64_t needed = replay_payload_needed(row);
    if (payload.size < needed) {
        return too_short_problem(payload, "x64sc", needed);
    }
    const std::uint8_t model_byte = static_cast<std::uint8_t>(payload.value_of(row, chip_model));
    const std::optional<vic_model> model = vic_model_of_byte(model_byte);
    if (model.has_value() == false) {
        return payload_text(payload) + " names VIC-II model " + std::to_string(model_byte) + ", which no VICE has";
    }
    into.model = *model;
    read_registers(payload, row, into);
    read_color_ram(payload, row, into);
    into.raster_cycle = static_cast<unsigned>(payload.value_of(row, vic_raster_cycle));
    into.raster_line = static_cast<unsigned>(payload.value_of(row, vic_raster_line));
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
    into.raster_compare = static_cast<std::uint16_t>(payload.value_of(row, vic_raster_compare) & compare_line_bits);
    into.rc = static_cast<std::uint8_t>(payload.value_of(row, vic_rc) & row_counter_bits);
    read_counters(payload, row, into);
    vic_record_state::sequencer_latches latches;
    latches.is_vertical_border = payload.value_of(row, vic_vertical_border) != 0;
    latches.sets_vertical_border = payload.value_of(row, vic_sets_vertical_border) != 0;
    latches.is_main_border = payload.value_of(row, vic_main_border) != 0;
    latches.sprite_display = static_cast<std::uint8_t>(payload.value_of(row, vic_sprite_display));
    latches.vmli = static_cast<unsigned>(std::min(payload.value_of(row, vic_vmli), std::uint64_t{40}));
    const std::span<const std::uint8_t> codes = payload.field_bytes_of(row, vic_matrix_codes);
    const std::span<const std::uint8_t> colors = payload.field_bytes_of(row, vic_matrix_colors);
    for (std::size_t i = 0; i < latches.matrix_codes.size(); ++i) {
        latches.matrix_codes[i] = codes[i];
        latches.matrix_colors[i] = static_cast<std::uint8_t>(colors[i] & 0x0f);
    }
    latches.is_light_pen_low = payload.value_of(row, vic_light_pen_low) != 0;
    latches.has_light_pen_latched = payload.value_of(row, vic_light_pen_latched) != 0;
    into.latches = latches;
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
    return row->layout == "x64" ? read_x64(payload, *row, clock, into) : read_x64sc(payload, *row, into);
}

}  // namespace memlens
