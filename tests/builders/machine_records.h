// Builds, in code, the records of a snapshot that a running machine starts
// from, at every layout x64 and x64sc have written: the CPU, C64MEM with
// the port, both CIAs, the VIC-II with its counters, and C64ROM. Each
// layout is a row of field offsets as the emulator's writer puts them;
// bytes that no field takes are filled with a pattern, so that a field
// read from the wrong place shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/replay_state.h"
#include "tests/builders/vice_records.h"

namespace memlens {

struct cpu_record_kind {
    const char* label;
    std::string_view machine;
    std::string_view name;
    std::uint8_t major;
    std::uint8_t minor;
    std::size_t payload_size;
    // Every offset of the payload.
    std::size_t clock_size;
    std::size_t a, x, y, sp, pc, p, last_opcode_info;
    std::optional<std::size_t> jammed;
    std::size_t nirq, nnmi, global_pending_int;
};
inline constexpr cpu_record_kind x64_cpu_1_1{"x64 MAINCPU 1.1", "C64", "MAINCPU", 1, 1, 47, 4, 4, 5, 6, 7, 8, 10, 11,
                                             std::nullopt,      35,    39,        43};
inline constexpr cpu_record_kind x64_cpu_1_2{"x64 MAINCPU 1.2", "C64", "MAINCPU", 1, 2, 71, 8, 8, 9, 10, 11, 12, 14, 15,
                                             std::nullopt,      59,    63,        67};
inline constexpr cpu_record_kind x64_cpu_1_3{"x64 MAINCPU 1.3", "C64", "MAINCPU", 1, 3, 79, 8, 8, 9, 10, 11, 12, 14, 15,
                                             std::nullopt,      67,    71,        75};
inline constexpr cpu_record_kind x64sc_cpu_1_1{
    "x64sc MAINCPU 1.1", "C64SC", "MAINCPU", 1, 1, 59, 4, 4, 5, 6, 7, 8, 10, 11, std::nullopt, 39, 43, 47};
inline constexpr cpu_record_kind x64sc_cpu_1_2{
    "x64sc MAINCPU 1.2", "C64SC", "MAINCPU", 1, 2, 91, 8, 8, 9, 10, 11, 12, 14, 15, std::nullopt, 63, 67, 71};
inline constexpr cpu_record_kind x64sc_cpu_1_3{
    "x64sc MAINCPU 1.3", "C64SC", "MAINCPU", 1, 3, 99, 8, 8, 9, 10, 11, 12, 14, 15, std::nullopt, 71, 75, 79};
inline constexpr cpu_record_kind x64sc_cpu_1_4{
    "x64sc MAINCPU 1.4", "C64SC", "MAINCPU", 1, 4, 103, 8, 8, 9, 10, 11, 12, 14, 15, 27, 75, 79, 83};
inline constexpr cpu_record_kind x64sc_cpu_1_5{
    "x64sc MAINC64CPU 1.5", "C64SC", "MAINC64CPU", 1, 5, 103, 8, 8, 9, 10, 11, 12, 14, 15, 27, 75, 79, 83};

// global_pending_int holds the trap bit, as the snapshots UI saves hold it.
bytes cpu_state_record(const cpu_record_state& cpu, const cpu_record_kind& kind);

// C64MEM 0.0 (payload 65543) or 0.1 (65555): port data, direction, EXROM,
// GAME, the RAM, data_out (pattern), data_read, then pattern.
bytes memory_state_record(const replay_state& state, std::uint8_t minor);

struct cia_record_kind {
    const char* label;
    std::uint8_t minor;
    std::size_t payload_size;
    // Where timer A's state word stands: behind the TOD tick count.
    std::size_t timer_a_state;
};
inline constexpr cia_record_kind cia_2_2_dword{"CIA 2.2 (45)", 2, 45, 37};
inline constexpr cia_record_kind cia_2_2_qword{"CIA 2.2 (49)", 2, 49, 41};
inline constexpr cia_record_kind cia_2_3{"CIA 2.3 (52)", 3, 52, 41};
inline constexpr cia_record_kind cia_2_4{"CIA 2.4 (57)", 4, 57, 41};
inline constexpr cia_record_kind cia_2_5{"CIA 2.5 (77)", 5, 77, 41};

bytes cia_state_record(std::string_view name, const cia_state& cia, const cia_record_kind& kind);

struct vic_record_kind {
    const char* label;
    std::string_view machine;
    std::string_view name;
    std::uint8_t minor;
    bool is_x64sc;
    // The payload's size, a raster tail included.
    std::size_t payload_size;
};
// The 1.3 and 1.4 records carry a (short) raster tail.
inline constexpr vic_record_kind x64_vic_1_1{"x64 VIC-II 1.1", "C64", "VIC-II", 1, false, 1229};
inline constexpr vic_record_kind x64_vic_1_3{"x64 VIC-II 1.3", "C64", "VIC-II", 3, false, 1233 + 16 + 504};
inline constexpr vic_record_kind x64sc_vic_1_1{"x64sc VIC-II 1.1", "C64SC", "VIC-II", 1, true, 2051};
inline constexpr vic_record_kind x64sc_vic_1_3{"x64sc VIC-II 1.3", "C64SC", "VIC-II", 3, true, 2055 + 16 + 384};
inline constexpr vic_record_kind x64sc_vic_1_4{"x64sc VIC-IISC 1.4", "C64SC", "VIC-IISC", 4, true, 2055 + 16 + 384};

// The VIC-II as `vic` has it. The x64 layout holds no model, no RC, no
// MCBASE and no compare line and interrupt mask apart from the registers:
// those fields of `vic` are not written. The x64sc layout takes the model's
// byte from `model_byte` when given (a byte no VICE writes, say).
bytes vic_state_record(const vic_record_state& vic, const vic_record_kind& kind,
                       std::optional<std::uint8_t> model_byte = std::nullopt);

// C64ROM 0.0: the KERNAL, BASIC, the character ROM.
bytes rom_state_record(const kernal_rom& kernal, const basic_rom& basic, const character_rom& character);

struct machine_file_kinds {
    vice_header_fields header;
    cpu_record_kind cpu;
    std::uint8_t memory_minor = 0;
    cia_record_kind cia;
    vic_record_kind vic;
};

// x64sc of VICE 3.6: the layouts of most snapshots saved today.
inline const machine_file_kinds x64sc_3_6_kinds{.header = vice_header_fields{},
                                                .cpu = x64sc_cpu_1_2,
                                                .memory_minor = 1,
                                                .cia = cia_2_2_qword,
                                                .vic = x64sc_vic_1_3};

// A whole snapshot of `state`: header, CPU, C64MEM, C64ROM when the state
// has its ROMs, CIA1, CIA2, a SID record, the VIC-II, a KEYBOARD record.
bytes replay_state_file(const replay_state& state, const machine_file_kinds& kinds);

}  // namespace memlens
