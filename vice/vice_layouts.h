// Where the fields of a C64 lie in the payload of each VICE module record,
// by machine, record name and record version, as data: one table that the
// snapshot reader walks and the classic snapshot writer lays out by. Adding
// a VICE version is adding a row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "c64/c64_memory.h"
#include "c64/character_rom.h"
#include "vice/vice_snapshot.h"

namespace memlens {

// What a record supplies: each field of a C64 comes from records of one role.
enum class record_role {
    memory,  // C64MEM
    video,   // VIC-II, VIC-IISC
    cia2,    // CIA2, whose rows the replay reads CIA1 at too
    roms,    // C64ROM
    // The replay's alone:
    cpu,  // MAINCPU, MAINC64CPU
    sid,  // SIDEXTENDED, SIDRESID: the cycle-exact SID engine's state
};

// Whether the pictures read records of `role` (memory, video, cia2, roms).
constexpr bool is_read_by_pictures(record_role role) {
    return role != record_role::cpu && role != record_role::sid;
}

// The fields that records hold: those of c64_snapshot, which both readings
// take, and the chips' own state, which only the replay starts from.
enum class payload_field {
    // C64MEM: the CPU port's data and direction, EXROM and GAME.
    memory_setup,
    ram,
    // data_out, data_read and dir_read, and from 0.1 the fade of the
    // port's unconnected bits.
    cpu_port_state,
    vic_registers,
    color_ram,
    // CIA2 (the pictures') and CIA1 alike.
    cia2_port_a,
    cia2_port_a_direction,
    kernal_and_basic_roms,
    character_rom_data,
    chip_model,
    // The CPU: the clock; A, X, Y, SP, PC (a WORD), P and last_opcode_info
    // (a DWORD) in a run; the jam; nirq and nnmi (DWORDs).
    cpu_clock,
    cpu_registers,
    cpu_jammed,
    cpu_interrupt_lines,
    // The CIAs behind the ports: PRB, DDRB, timers A and B, the time of
    // day, SDR, the interrupt mask, CRA and CRB, the latches, the flags, the
    // alarm, the latch and stop bits, the latched time, the cycles to the
    // next mains tick, the timers' state words, the interrupt line and the
    // mains ticks counted towards the next tenth.
    cia_port_b,
    cia_port_b_direction,
    cia_timer_a,
    cia_timer_b,
    cia_time_of_day,
    cia_serial_data,
    cia_interrupt_mask,
    cia_control_a,
    cia_control_b,
    cia_latch_a,
    cia_latch_b,
    cia_interrupt_flags,
    cia_alarm,
    cia_time_of_day_flags,
    cia_time_of_day_latch,
    cia_cycles_to_mains_tick,
    cia_timer_a_state,
    cia_timer_b_state,
    cia_interrupt_line,
    cia_mains_ticks,
    // The VIC-II's counters and latches, each as wide as its emulator
    // stores it; the sprites' fields repeat every `stride` bytes.
    vic_raster_cycle,
    vic_raster_line,
    vic_raster_compare,
    vic_interrupt_latch,
    vic_allows_bad_lines,
    vic_bad_line,
    vic_idle_state,
    vic_vc,
    vic_vc_base,
    vic_rc,
    vic_sprite_dma,
    vic_sprite_mc,
    vic_sprite_mc_base,
    vic_sprite_expansion_flip_flop,
    // x64sc's alone: the video matrix line (codes and colours, 40 bytes
    // each) and its index, the light pen's line and latch, the sprites'
    // display switches and the border unit's flip-flops.
    vic_matrix_codes,
    vic_matrix_colors,
    vic_vmli,
    vic_light_pen_low,
    vic_light_pen_latched,
    vic_sprite_display,
    vic_vertical_border,
    vic_sets_vertical_border,
    vic_main_border,
    // The SID engine's: the 32 registers as last written, then for each of
    // the three voices (`count` 3) the phase accumulator, the noise
    // register, the rate and exponential counters, the envelope counter and
    // state, the hold at zero and the rate and exponential periods.
    sid_registers,
    sid_accumulator,
    sid_shift_register,
    sid_rate_counter,
    sid_exponential_counter,
    sid_envelope_counter,
    sid_envelope_state,
    sid_hold_at_zero,
    sid_rate_period,
    sid_exponential_period,
};

// Which reading takes a field.
enum class field_reader : std::uint8_t {
    // Both: the pictures (read_c64_snapshot, the classic writer) and the
    // replay.
    both,
    replay,
};

struct field_place {
    payload_field what;
    // From the record's first payload byte, behind its 22-byte header.
    std::uint32_t payload_offset;
    // The size of the field: in c64_snapshot for the pictures' fields; of
    // one value, little-endian, for the replay's.
    std::uint32_t size;
    // The bits of each byte that the record's chip has; the others are
    // cleared when read.
    std::uint8_t kept_bits = 0xff;
    field_reader reader = field_reader::both;
    // A field of each sprite: `count` values, `stride` bytes apart.
    std::uint8_t count = 1;
    std::uint8_t stride = 0;
};

struct record_layout {
    // The machine name of the file header: "C64" (x64) or "C64SC" (x64sc).
    std::string_view machine;
    std::string_view record;
    std::uint8_t major;
    // The minor versions from minor_first to minor_last share the layout.
    std::uint8_t minor_first;
    std::uint8_t minor_last;
    record_role role;
    // "x64" or "x64sc": the emulator whose writer the layout is.
    std::string_view layout;
    std::span<const field_place> fields;
    // The payload sizes the replay takes the layout at, where two layouts
    // changed without a version step (the CPU's and the CIAs'); empty for
    // any size. The pictures read a version's first row whatever its size.
    std::span<const std::uint32_t> payload_sizes = {};
    // The payload the replay needs whole, when its writer's layout runs on
    // past the last field (the VIC-II's and C64MEM's); 0 for the fields'
    // end.
    std::uint32_t replay_payload = 0;
};

// The x64 layout: where x64 puts the fields in the payloads of C64MEM 0.0,
// VIC-II 1.1 to 1.3, CIA2 2.2 to 2.5 and C64ROM 0.0. memlens reads the
// classic snapshot at these offsets whatever a record's version says.
namespace x64_layout {

// C64MEM: CPU port data, CPU port direction, EXROM and GAME, one byte each,
// then the RAM.
constexpr std::uint32_t port_data_offset = 0;
constexpr std::uint32_t port_direction_offset = 1;
constexpr std::uint32_t exrom_offset = 2;
constexpr std::uint32_t game_offset = 3;
constexpr std::uint32_t memory_setup_size = 1 + 1 + 1 + 1;
constexpr std::uint32_t ram_offset = memory_setup_size;
// VIC-II: AllowBadLines 1, BadLine 1, Blank 1 and ColorBuf 40; then
// ColorRam 1024, IdleState 1, LPTrigger 1, LPX 1, LPY 1, MatrixBuf 40,
// NewSpriteDmaMask 1, RamBase 4, RasterCycle 1, RasterLine 2 and the 64
// registers.
constexpr std::uint32_t color_ram_offset = 1 + 1 + 1 + 40;
constexpr std::uint32_t registers_offset = color_ram_offset + color_ram_size + 1 + 1 + 1 + 1 + 40 + 1 + 4 + 1 + 2;
static_assert(color_ram_offset == 43);
static_assert(registers_offset == 1119);
// CIA2: the registers, port A (PRA) first, PRB, then DDRA.
constexpr std::uint32_t cia2_registers_offset = 0;
constexpr std::uint32_t cia2_port_b_offset = 1;
constexpr std::uint32_t cia2_port_a_direction_offset = 2;
constexpr std::uint32_t cia2_port_b_direction_offset = 3;
// C64ROM: KERNAL 8192, BASIC 8192, then the character ROM.
constexpr std::uint32_t kernal_rom_size = 8 * 1024;
constexpr std::uint32_t basic_rom_size = 8 * 1024;
constexpr std::uint32_t kernal_and_basic_size = kernal_rom_size + basic_rom_size;
constexpr std::uint32_t character_rom_offset = kernal_and_basic_size;
constexpr std::uint32_t roms_size = character_rom_offset + character_rom_size;
// VIC-II: the payload of 1.2, behind which 1.3 and later put the raster's
// tail (the frame VICE drew).
constexpr std::uint32_t vicii_tail_offset = 1233;

}  // namespace x64_layout

// The x64sc layout of the VIC-II record: the chip model byte, the
// registers, and the colour RAM, which moved by 4 bytes from 1.2 on when
// the light pen's trigger cycle became a CLOCK.
namespace x64sc_layout {

constexpr std::uint32_t chip_model_offset = 0;
constexpr std::uint32_t registers_offset = 1;
constexpr std::uint32_t color_ram_offset_1_1 = 757;
constexpr std::uint32_t color_ram_offset = color_ram_offset_1_1 + 4;
// The payload of 1.2, behind which 1.3 and later put the raster's tail.
constexpr std::uint32_t vicii_tail_offset = 2055;

}  // namespace x64sc_layout

// Every row of the table.
std::span<const record_layout> record_layouts();

// The role of records of this name for any C64 machine, or none when no row
// names it (such records are passed over).
std::optional<record_role> role_of(std::string_view record_name);

// The row for a record of `machine` with this name and version, or nullptr
// when the layout is not known: the pictures' lookup, whatever the size.
const record_layout* find_layout(std::string_view machine, std::string_view record, std::uint8_t major,
                                 std::uint8_t minor);

// The row for a record of `machine` with this name, version and payload
// size, or nullptr: the replay's lookup, which tells apart by size the
// layouts that changed without a version step.
const record_layout* find_layout(std::string_view machine, std::string_view record, std::uint8_t major,
                                 std::uint8_t minor, std::uint64_t payload_size);

// The smallest payload that holds every field of `layout` that the
// pictures read.
std::uint64_t payload_needed(const record_layout& layout);

// The smallest payload the replay reads `layout` from: its fields and
// replay_payload.
std::uint64_t replay_payload_needed(const record_layout& layout);

// The most payload the replay reads of any row of `role`.
std::uint64_t replay_bytes_wanted(record_role role);

// The place of `what` in `layout`, or nullptr when the layout has none
// (x64's VIC-II keeps no RC, for example).
const field_place* field_of(const record_layout& layout, payload_field what);

// How a sentence names a record: "record \"CIA1\" 2.2 (82 bytes)", its
// size the whole record's, the 22-byte header included, as the walk counts
// it.
std::string record_text(const record_header& record);

// The one sentence for a record whose version and size no layout knows,
// for the pictures' reading (which refuses the snapshot for a record it
// reads) and the replay's (which then falls back): "record \"CIA1\" 2.2
// (82 bytes) of machine \"C64\" has no known layout".
std::string unknown_layout_text(const record_header& record, std::string_view machine);

// "record \"VIC-II\" 1.3 (1022 bytes) is too short for its x64sc layout,
// which needs 1807 bytes": `needed` counts the whole record too.
std::string too_short_text(const record_header& record, std::string_view layout, std::uint64_t needed);

// The bytes of `what`, a field both readings take, in `snapshot`.
// character_rom must be engaged.
std::span<std::uint8_t> field_bytes(c64_snapshot& snapshot, payload_field what);
std::span<const std::uint8_t> field_bytes(const c64_snapshot& snapshot, payload_field what);

}  // namespace memlens
