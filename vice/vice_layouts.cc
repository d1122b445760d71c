#include "vice/vice_layouts.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <type_traits>

#include "common/escaped_text.h"
#include "vice/vice_format.h"

namespace memlens {

namespace {

constexpr std::uint8_t color_nibble = 0x0f;

static_assert(sizeof(c64_snapshot::memory_setup) == x64_layout::memory_setup_size);
static_assert(sizeof(c64_snapshot::ram) == c64_ram_size);
static_assert(sizeof(c64_snapshot::vic_registers) == vic_register_count);
static_assert(sizeof(c64_snapshot::color_ram) == color_ram_size);
static_assert(sizeof(decltype(c64_snapshot::kernal_and_basic_roms)::value_type) == x64_layout::kernal_and_basic_size);

using enum payload_field;
constexpr field_reader replay = field_reader::replay;

// C64MEM 0.0 and 0.1, x64 and x64sc alike:
//   payload 0       CPU port data
//   payload 1       CPU port direction
//   payload 2       EXROM
//   payload 3       GAME
//   payload 4       RAM, 65536 bytes
//   payload 65540   CPU port state: data_out, data_read, dir_read; 0.1
//                   appends the fade of the unconnected bits (12 bytes),
//                   which a replay of a few frames never reaches
constexpr std::uint32_t port_state_offset = x64_layout::ram_offset + c64_ram_size;
constexpr std::array<field_place, 3> c64mem_0_0_fields = {{
    {memory_setup, 0, x64_layout::memory_setup_size},
    {ram, x64_layout::ram_offset, c64_ram_size},
    {cpu_port_state, port_state_offset, 3, 0xff, replay},
}};
constexpr std::array<field_place, 3> c64mem_0_1_fields = {{
    {memory_setup, 0, x64_layout::memory_setup_size},
    {ram, x64_layout::ram_offset, c64_ram_size},
    {cpu_port_state, port_state_offset, 3 + 12, 0xff, replay},
}};
static_assert(port_state_offset + 3 == 65543);

// CIA1 and CIA2 2.2 to 2.5: the registers first at the same offsets in
// every layout; the time-of-day tick count behind them is a DWORD only in
// the 45-byte payload of VICE 3.5 and before (3.6 widened it without a
// version step), and the timer state words and the interrupt line follow
// it. Each later version appends fields that a replay does not need.
//   payload 0    PRA, the port A output latch
//   payload 1    PRB
//   payload 2    DDRA, port A's data direction (a set bit is an output)
//   payload 3    DDRB
//   payload 4    timer A, timer B (WORDs), the time of day (4 bytes), SDR,
//                IER's mask, CRA, CRB, latch A, latch B (WORDs), IFR
//   payload 21   2 bytes of chip state; not read
//   payload 23   the alarm (4 bytes), the latch and stop bits, the latched
//                time (4 bytes)
//   payload 33   the cycles to the next mains tick, then the timers' state
//                words, the shifter's low byte, sdr_valid, the interrupt
//                line and the mains ticks towards the next tenth
template <std::uint32_t tick_count_size>
constexpr std::array<field_place, 22> cia_fields() {
    constexpr std::uint32_t behind_ticks = 33 + tick_count_size;
    return {{
        {cia2_port_a, x64_layout::cia2_registers_offset, 1},
        {cia_port_b, x64_layout::cia2_port_b_offset, 1, 0xff, replay},
        {cia2_port_a_direction, x64_layout::cia2_port_a_direction_offset, 1},
        {cia_port_b_direction, x64_layout::cia2_port_b_direction_offset, 1, 0xff, replay},
        {cia_timer_a, 4, 2, 0xff, replay},
        {cia_timer_b, 6, 2, 0xff, replay},
        {cia_time_of_day, 8, 1, 0xff, replay, 4, 1},
        {cia_serial_data, 12, 1, 0xff, replay},
        {cia_interrupt_mask, 13, 1, 0xff, replay},
        {cia_control_a, 14, 1, 0xff, replay},
        {cia_control_b, 15, 1, 0xff, replay},
        {cia_latch_a, 16, 2, 0xff, replay},
        {cia_latch_b, 18, 2, 0xff, replay},
        {cia_interrupt_flags, 20, 1, 0xff, replay},
        {cia_alarm, 23, 1, 0xff, replay, 4, 1},
        {cia_time_of_day_flags, 28, 1, 0xff, replay},
        {cia_time_of_day_latch, 29, 1, 0xff, replay, 4, 1},
        {cia_cycles_to_mains_tick, 33, tick_count_size, 0xff, replay},
        {cia_timer_a_state, behind_ticks, 2, 0xff, replay},
        {cia_timer_b_state, behind_ticks + 2, 2, 0xff, replay},
        {cia_interrupt_line, behind_ticks + 6, 1, 0xff, replay},
        {cia_mains_ticks, behind_ticks + 7, 1, 0xff, replay},
    }};
}
constexpr std::array<field_place, 22> cia_dword_fields = cia_fields<4>();
constexpr std::array<field_place, 22> cia_qword_fields = cia_fields<8>();
constexpr std::array<std::uint32_t, 1> cia_dword_sizes = {45};
// 2.2 of VICE 3.6; 2.3 (the shifter's high byte, the SDR alarm, SP/CNT
// in); 2.4 (the SDR delay, CNT out); 2.5 (the IFR delay, the acknowledged
// and new flags).
constexpr std::array<std::uint32_t, 4> cia_qword_sizes = {49, 52, 57, 77};

// VIC-II 1.1 to 1.3 of x64 (vicii/vicii-snapshot.c): every field before
// FetchEventTick, whose CLOCK widened in 1.2, is at the same offset in
// every version.
//   payload 0      AllowBadLines, BadLine, Blank; ColorBuf, 40 bytes
//   payload 43     colour RAM, 1024 bytes, stored as the emulator keeps them
//   payload 1067   IdleState, LPTrigger, LPX, LPY; MatrixBuf, 40 bytes;
//                  NewSpriteDmaMask; RamBase (DWORD)
//   payload 1116   RasterCycle, RasterLine (WORD)
//   payload 1119   registers $d000-$d03f, 64 bytes
//   payload 1183   SbCollMask, SpriteDmaMask, SsCollMask, VBank (WORD), Vc
//                  (WORD), VcInc, VcBase (WORD), VideoInt
//   payload 1194   three bytes a sprite: MC, its increment, the expansion
//                  flip-flop
//   payload 1218   FetchEventTick and the rest; not read. x64 keeps no RC,
//                  no MCBASE and no compare line apart from the registers.
constexpr std::array<field_place, 13> x64_vicii_fields = {{
    {vic_allows_bad_lines, 0, 1, 0xff, replay},
    {vic_bad_line, 1, 1, 0xff, replay},
    {color_ram, x64_layout::color_ram_offset, color_ram_size},
    {vic_idle_state, 1067, 1, 0xff, replay},
    {vic_raster_cycle, 1116, 1, 0xff, replay},
    {vic_raster_line, 1117, 2, 0xff, replay},
    {vic_registers, x64_layout::registers_offset, vic_register_count},
    {vic_sprite_dma, 1184, 1, 0xff, replay},
    {vic_vc, 1188, 2, 0xff, replay},
    {vic_vc_base, 1191, 2, 0xff, replay},
    {vic_interrupt_latch, 1193, 1, 0xff, replay},
    {vic_sprite_mc, 1194, 1, 0xff, replay, 8, 3},
    {vic_sprite_expansion_flip_flop, 1196, 1, 0xff, replay, 8, 3},
}};
constexpr std::uint32_t x64_vicii_1_1_payload = 1229;
// FetchEventTick is a QWORD from 1.2; 1.3 appends the raster tail.
constexpr std::uint32_t x64_vicii_payload = x64_layout::vicii_tail_offset;

// VIC-II 1.1 of x64sc (viciisc/vicii-snapshot.c):
//   payload 0      the chip model (0 6569, 1 8565, 2 6569R1, 3 6567, 4 8562,
//                  5 6567R56A, 6 6572)
//   payload 1      registers $d000-$d03f, 64 bytes
//   payload 65     the raster cycle and line (DWORDs at 65 and 73), the
//                  interrupt latch (78), the compare line (DWORD, 79), the
//                  video matrix line's codes (84) and colours (124), 40
//                  bytes each
//   payload 693    allow_bad_lines; idle_state, vcbase, vc, rc, vmli
//                  (DWORDs, 697 to 713); bad_line (DWORD, 717); the light
//                  pen's line (721) and latch (722); the sprites' display
//                  bits (DWORD, 744); the sprite DMA (748); the vertical
//                  border, its set flag and the main border (753 to 755)
//   payload 757    colour RAM, 1024 bytes, of which the chip has the low 4 bits
//   payload 1781   twelve bytes a sprite: the shift data (DWORD), MC,
//                  MCBASE, the pointer, the expansion flip-flop, x (DWORD)
// VIC-II 1.2 and 1.3, and VIC-IISC 1.4: the same with every field from the
// light pen's trigger cycle on (the sprite DMA, the colour RAM, the
// sprites) 4 bytes later, that cycle being a CLOCK.
template <std::uint32_t s>
constexpr std::array<field_place, 26> x64sc_vicii_fields_at() {
    constexpr std::uint32_t sprites = 1781 + s;
    return {{
        {chip_model, x64sc_layout::chip_model_offset, 1},
        {vic_registers, x64sc_layout::registers_offset, vic_register_count},
        {vic_raster_cycle, 65, 4, 0xff, replay},
        {vic_raster_line, 73, 4, 0xff, replay},
        {vic_interrupt_latch, 78, 1, 0xff, replay},
        {vic_raster_compare, 79, 4, 0xff, replay},
        {vic_matrix_codes, 84, 40, 0xff, replay},
        {vic_matrix_colors, 124, 40, 0xff, replay},
        {vic_allows_bad_lines, 693, 1, 0xff, replay},
        {vic_idle_state, 697, 4, 0xff, replay},
        {vic_vc_base, 701, 4, 0xff, replay},
        {vic_vc, 705, 4, 0xff, replay},
        {vic_rc, 709, 4, 0xff, replay},
        {vic_vmli, 713, 4, 0xff, replay},
        {vic_bad_line, 717, 4, 0xff, replay},
        {vic_light_pen_low, 721, 1, 0xff, replay},
        {vic_light_pen_latched, 722, 1, 0xff, replay},
        {vic_sprite_display, 744 + s, 4, 0xff, replay},
        {vic_sprite_dma, 748 + s, 1, 0xff, replay},
        {vic_vertical_border, 753 + s, 1, 0xff, replay},
        {vic_sets_vertical_border, 754 + s, 1, 0xff, replay},
        {vic_main_border, 755 + s, 1, 0xff, replay},
        {color_ram, x64sc_layout::color_ram_offset_1_1 + s, color_ram_size, color_nibble},
        {vic_sprite_mc, sprites + 4, 1, 0xff, replay, 8, 12},
        {vic_sprite_mc_base, sprites + 5, 1, 0xff, replay, 8, 12},
        {vic_sprite_expansion_flip_flop, sprites + 7, 1, 0xff, replay, 8, 12},
    }};
}
constexpr std::uint32_t x64sc_shift = x64sc_layout::color_ram_offset - x64sc_layout::color_ram_offset_1_1;
static_assert(x64sc_layout::color_ram_offset == 761);
constexpr std::array<field_place, 26> x64sc_1_1_vicii_fields = x64sc_vicii_fields_at<0>();
constexpr std::array<field_place, 26> x64sc_vicii_fields = x64sc_vicii_fields_at<x64sc_shift>();
constexpr std::uint32_t x64sc_vicii_1_1_payload = 2051;
// 1.3 appends the raster tail.
constexpr std::uint32_t x64sc_vicii_payload = x64sc_layout::vicii_tail_offset;

// C64ROM 0.0:
//   payload 0       KERNAL, 8192 bytes, and BASIC, 8192 bytes
//   payload 16384   character ROM, 4096 bytes
//   payload 20480   whatever follows; not read
constexpr std::array<field_place, 2> c64rom_fields = {{
    {kernal_and_basic_roms, 0, x64_layout::kernal_and_basic_size},
    {character_rom_data, x64_layout::character_rom_offset, character_rom_size},
}};

// MAINCPU and MAINC64CPU: every layout has the same run of fields, the
// clock (a DWORD up to VICE 3.5, a QWORD after), A, X, Y, SP, PC, P and
// last_opcode_info, then fields of one emulator or another, then the
// clocks of the interrupt lines and the counts of the asserted lines (nirq,
// nnmi) and global_pending_int. The payload's size tells the layouts of one
// emulator apart, because two of them changed without a version step.
// global_pending_int is not read: its trap bit is the trap that wrote the
// snapshot, and the chips assert their lines again from their own state.
constexpr std::uint32_t cpu_register_run = 1 + 1 + 1 + 1 + 2 + 1 + 4;
template <std::uint32_t clock_size, std::uint32_t interrupt_lines>
constexpr std::array<field_place, 3> cpu_fields() {
    return {{
        {cpu_clock, 0, clock_size, 0xff, replay},
        {cpu_registers, clock_size, cpu_register_run, 0xff, replay},
        {cpu_interrupt_lines, interrupt_lines, 4, 0xff, replay, 2, 4},
    }};
}
constexpr std::array<field_place, 3> x64_cpu_1_1_fields = cpu_fields<4, 35>();
constexpr std::array<field_place, 3> x64_cpu_1_2_fields = cpu_fields<8, 59>();
// 1.3: the ane and lxa log levels.
constexpr std::array<field_place, 3> x64_cpu_1_3_fields = cpu_fields<8, 67>();
// x64sc 1.1: ba_low_flags and the delay counters.
constexpr std::array<field_place, 3> x64sc_cpu_1_1_fields = cpu_fields<4, 39>();
constexpr std::array<field_place, 3> x64sc_cpu_1_2_fields = cpu_fields<8, 63>();
constexpr std::array<field_place, 3> x64sc_cpu_1_3_fields = cpu_fields<8, 71>();
// x64sc 1.4 and MAINC64CPU 1.5: the jam.
constexpr std::array<field_place, 4> x64sc_cpu_1_4_fields = {{
    {cpu_clock, 0, 8, 0xff, replay},
    {cpu_registers, 8, cpu_register_run, 0xff, replay},
    {cpu_jammed, 27, 4, 0xff, replay},
    {cpu_interrupt_lines, 75, 4, 0xff, replay, 2, 4},
}};
constexpr std::array<std::uint32_t, 1> x64_cpu_1_1_size = {47};
constexpr std::array<std::uint32_t, 1> x64_cpu_1_2_size = {71};
constexpr std::array<std::uint32_t, 1> x64_cpu_1_3_size = {79};
constexpr std::array<std::uint32_t, 1> x64sc_cpu_1_1_size = {59};
constexpr std::array<std::uint32_t, 1> x64sc_cpu_1_2_size = {91};
constexpr std::array<std::uint32_t, 1> x64sc_cpu_1_3_size = {99};
constexpr std::array<std::uint32_t, 1> x64sc_cpu_1_4_size = {103};

// SIDEXTENDED and SIDRESID 1.4 (reSID's state, 133 bytes):
//   payload 0     the 32 registers as last written
//   payload 32    the bus value and its time to live; not read
//   payload 37    the voices' phase accumulators (DWORDs), at 49 their noise
//                 registers (DWORDs), at 61 the rate counters, at 67 the
//                 exponential counters (WORDs), at 73 the envelope counters,
//                 at 76 the envelope states, at 79 the holds at zero (bytes),
//                 at 82 the rate periods, at 88 the exponential periods
//                 (WORDs)
//   payload 94    the pipelines and the rest; not read
constexpr std::array<field_place, 10> sid_engine_fields = {{
    {sid_registers, 0, 32, 0xff, replay},
    {sid_accumulator, 37, 4, 0xff, replay, 3, 4},
    {sid_shift_register, 49, 4, 0xff, replay, 3, 4},
    {sid_rate_counter, 61, 2, 0xff, replay, 3, 2},
    {sid_exponential_counter, 67, 2, 0xff, replay, 3, 2},
    {sid_envelope_counter, 73, 1, 0xff, replay, 3, 1},
    {sid_envelope_state, 76, 1, 0xff, replay, 3, 1},
    {sid_hold_at_zero, 79, 1, 0xff, replay, 3, 1},
    {sid_rate_period, 82, 2, 0xff, replay, 3, 2},
    {sid_exponential_period, 88, 2, 0xff, replay, 3, 2},
}};
constexpr std::array<std::uint32_t, 1> sid_engine_size = {133};

constexpr record_role memory = record_role::memory;
constexpr record_role cia2 = record_role::cia2;
constexpr record_role video = record_role::video;
constexpr record_role roms = record_role::roms;
constexpr record_role cpu = record_role::cpu;
constexpr record_role sid = record_role::sid;

constexpr std::array<record_layout, 27> layouts = {{
    {"C64", "C64MEM", 0, 0, 0, memory, "x64", c64mem_0_0_fields},
    {"C64", "C64MEM", 0, 1, 1, memory, "x64", c64mem_0_1_fields},
    {"C64SC", "C64MEM", 0, 0, 0, memory, "x64sc", c64mem_0_0_fields},
    {"C64SC", "C64MEM", 0, 1, 1, memory, "x64sc", c64mem_0_1_fields},
    {"C64", "CIA2", 2, 2, 5, cia2, "x64", cia_dword_fields, cia_dword_sizes},
    {"C64", "CIA2", 2, 2, 5, cia2, "x64", cia_qword_fields, cia_qword_sizes},
    {"C64SC", "CIA2", 2, 2, 5, cia2, "x64sc", cia_dword_fields, cia_dword_sizes},
    {"C64SC", "CIA2", 2, 2, 5, cia2, "x64sc", cia_qword_fields, cia_qword_sizes},
    {"C64", "VIC-II", 1, 1, 1, video, "x64", x64_vicii_fields, {}, x64_vicii_1_1_payload},
    {"C64", "VIC-II", 1, 2, 3, video, "x64", x64_vicii_fields, {}, x64_vicii_payload},
    {"C64SC", "VIC-II", 1, 1, 1, video, "x64sc", x64sc_1_1_vicii_fields, {}, x64sc_vicii_1_1_payload},
    {"C64SC", "VIC-II", 1, 2, 3, video, "x64sc", x64sc_vicii_fields, {}, x64sc_vicii_payload},
    {"C64SC", "VIC-IISC", 1, 4, 4, video, "x64sc", x64sc_vicii_fields, {}, x64sc_vicii_payload},
    {"C64", "C64ROM", 0, 0, 0, roms, "x64", c64rom_fields},
    {"C64SC", "C64ROM", 0, 0, 0, roms, "x64sc", c64rom_fields},
    {"C64", "MAINCPU", 1, 1, 3, cpu, "x64", x64_cpu_1_1_fields, x64_cpu_1_1_size},
    {"C64", "MAINCPU", 1, 1, 3, cpu, "x64", x64_cpu_1_2_fields, x64_cpu_1_2_size},
    {"C64", "MAINCPU", 1, 1, 3, cpu, "x64", x64_cpu_1_3_fields, x64_cpu_1_3_size},
    {"C64SC", "MAINCPU", 1, 1, 4, cpu, "x64sc", x64sc_cpu_1_1_fields, x64sc_cpu_1_1_size},
    {"C64SC", "MAINCPU", 1, 1, 4, cpu, "x64sc", x64sc_cpu_1_2_fields, x64sc_cpu_1_2_size},
    {"C64SC", "MAINCPU", 1, 1, 4, cpu, "x64sc", x64sc_cpu_1_3_fields, x64sc_cpu_1_3_size},
    {"C64SC", "MAINCPU", 1, 1, 4, cpu, "x64sc", x64sc_cpu_1_4_fields, x64sc_cpu_1_4_size},
    // Today's trunk, whose CPU record has a name of its own.
    {"C64SC", "MAINC64CPU", 1, 5, 5, cpu, "x64sc", x64sc_cpu_1_4_fields, x64sc_cpu_1_4_size},
    // The engine's record is named by the engine: SIDEXTENDED for VICE
    // 3.x's default, SIDRESID for reSID chosen by name.
    {"C64", "SIDEXTENDED", 1, 4, 4, sid, "x64", sid_engine_fields, sid_engine_size},
    {"C64", "SIDRESID", 1, 4, 4, sid, "x64", sid_engine_fields, sid_engine_size},
    {"C64SC", "SIDEXTENDED", 1, 4, 4, sid, "x64sc", sid_engine_fields, sid_engine_size},
    {"C64SC", "SIDRESID", 1, 4, 4, sid, "x64sc", sid_engine_fields, sid_engine_size},
}};

template <typename snapshot_type>
auto bytes_of(snapshot_type& snapshot, payload_field what) {
    using byte_type = std::conditional_t<std::is_const_v<snapshot_type>, const std::uint8_t, std::uint8_t>;
    switch (what) {
    case payload_field::memory_setup:
        return std::span<byte_type>(snapshot.memory_setup);
    case payload_field::ram:
        return std::span<byte_type>(snapshot.ram);
    case payload_field::vic_registers:
        return std::span<byte_type>(snapshot.vic_registers);
    case payload_field::color_ram:
        return std::span<byte_type>(snapshot.color_ram);
    case payload_field::cia2_port_a:
        return std::span<byte_type>(&snapshot.cia2_port_a, 1);
    case payload_field::cia2_port_a_direction:
        return std::span<byte_type>(&snapshot.cia2_port_a_direction, 1);
    case payload_field::kernal_and_basic_roms:
        assert(snapshot.kernal_and_basic_roms.has_value());
        return std::span<byte_type>(*snapshot.kernal_and_basic_roms);
    case payload_field::character_rom_data:
        assert(snapshot.character_rom.has_value());
        return std::span<byte_type>(*snapshot.character_rom);
    case payload_field::chip_model:
        return std::span<byte_type>(&snapshot.chip_model, 1);
    default:
        // The replay's own fields have no place in the snapshot.
        break;
    }
    assert(false);
    return std::span<byte_type>();
}

}  // namespace

std::span<const record_layout> record_layouts() {
    return layouts;
}

std::optional<record_role> role_of(std::string_view record_name) {
    for (const record_layout& row : layouts) {
        if (row.record == record_name) {
            return row.role;
        }
    }
    return std::nullopt;
}

const record_layout* find_layout(std::string_view machine, std::string_view record, std::uint8_t major,
                                 std::uint8_t minor) {
    for (const record_layout& row : layouts) {
        if (row.machine == machine && row.record == record && row.major == major && row.minor_first <= minor &&
            minor <= row.minor_last) {
            return &row;
        }
    }
    return nullptr;
}

const record_layout* find_layout(std::string_view machine, std::string_view record, std::uint8_t major,
                                 std::uint8_t minor, std::uint64_t payload_size) {
    for (const record_layout& row : layouts) {
        const bool takes_size =
            row.payload_sizes.empty() ||
            std::find(row.payload_sizes.begin(), row.payload_sizes.end(), payload_size) != row.payload_sizes.end();
        if (row.machine == machine && row.record == record && row.major == major && row.minor_first <= minor &&
            minor <= row.minor_last && takes_size) {
            return &row;
        }
    }
    return nullptr;
}

std::uint64_t payload_needed(const record_layout& layout) {
    std::uint64_t needed = 0;
    for (const field_place& place : layout.fields) {
        if (place.reader == field_reader::both) {
            needed = std::max(needed, std::uint64_t{place.payload_offset} + place.size);
        }
    }
    return needed;
}

std::uint64_t replay_payload_needed(const record_layout& layout) {
    std::uint64_t needed = layout.replay_payload;
    for (const field_place& place : layout.fields) {
        const std::uint64_t end =
            std::uint64_t{place.payload_offset} + std::uint64_t{place.stride} * (place.count - 1u) + place.size;
        needed = std::max(needed, end);
    }
    return needed;
}

std::uint64_t replay_bytes_wanted(record_role role) {
    std::uint64_t wanted = 0;
    for (const record_layout& row : layouts) {
        if (row.role == role) {
            wanted = std::max(wanted, replay_payload_needed(row));
        }
    }
    return wanted;
}

const field_place* field_of(const record_layout& layout, payload_field what) {
    for (const field_place& place : layout.fields) {
        if (place.what == what) {
            return &place;
        }
    }
    return nullptr;
}

std::string record_text(const record_header& record) {
    // Appended rather than joined with operator+: GCC 12's optimiser warns
    // (-Wrestrict) about the insert at the front that the operator inlines.
    std::string text = "record \"";
    text += printable_ascii(record.name);
    text += "\" ";
    text += vice_format::version_text(record.major, record.minor);
    text += " (" + std::to_string(record.size) + " bytes)";
    return text;
}

std::string unknown_layout_text(const record_header& record, std::string_view machine) {
    std::string text = record_text(record);
    text += " of machine \"";
    text += printable_ascii(machine);
    text += "\" has no known layout";
    return text;
}

std::string too_short_text(const record_header& record, std::string_view layout, std::uint64_t needed) {
    std::string text = record_text(record);
    text += " is too short for its ";
    text += layout;
    text += " layout, which needs " + std::to_string(needed) + " bytes";
    return text;
}

std::span<std::uint8_t> field_bytes(c64_snapshot& snapshot, payload_field what) {
    return bytes_of(snapshot, what);
}

std::span<const std::uint8_t> field_bytes(const c64_snapshot& snapshot, payload_field what) {
    return bytes_of(snapshot, what);
}

}  // namespace memlens
