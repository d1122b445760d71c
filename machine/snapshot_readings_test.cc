// The two readings of one snapshot agree: what the pictures take of it
// (read_c64_snapshot) and what the replay starts from (read_replay_state),
// both at the rows of vice/vice_layouts, are the same bytes, field by
// field, for every layout row, built in code by the test builders (which
// keep their own offsets) with a distinct value in every field; the
// replay's own fields, the CPU's among them, read back as built.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/regular_file.h"
#include "machine/replay_state.h"
#include "tests/builders/machine_records.h"
#include "tests/builders/vice_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "vice/sid_record.h"
#include "vice/vice_layouts.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

using memlens::testing::put_file;
using memlens::testing::scoped_temp_dir;

struct reading_case {
    const char* name;
    machine_file_kinds kinds;
    bool with_roms;
};

vice_header_fields header_of(std::string machine) {
    vice_header_fields header;
    header.machine = std::move(machine);
    return header;
}

// Each VIC-II layout, C64MEM 0.0 and 0.1 and each CIA version of both
// machines, with and without C64ROM.
const reading_case cases[] = {
    {"x64 VIC-II 1.1, C64MEM 0.0, CIA 2.2, ROMs",
     {classic_x64_header(), x64_cpu_1_1, 0, cia_2_2_dword, x64_vic_1_1},
     true},
    {"x64 VIC-II 1.3, C64MEM 0.1, CIA 2.3", {header_of("C64"), x64_cpu_1_2, 1, cia_2_3, x64_vic_1_3}, false},
    {"x64 VIC-II 1.3, C64MEM 0.0, CIA 2.5, ROMs", {header_of("C64"), x64_cpu_1_3, 0, cia_2_5, x64_vic_1_3}, true},
    {"x64sc VIC-II 1.1, C64MEM 0.1, CIA 2.2, ROMs",
     {header_of("C64SC"), x64sc_cpu_1_1, 1, cia_2_2_dword, x64sc_vic_1_1},
     true},
    {"x64sc VIC-II 1.3, C64MEM 0.0, CIA 2.2 (49)",
     {header_of("C64SC"), x64sc_cpu_1_2, 0, cia_2_2_qword, x64sc_vic_1_3},
     false},
    {"x64sc VIC-II 1.3, C64MEM 0.1, CIA 2.3, MAINCPU 1.3",
     {header_of("C64SC"), x64sc_cpu_1_3, 1, cia_2_3, x64sc_vic_1_3},
     false},
    {"x64sc VIC-II 1.3, C64MEM 0.1, CIA 2.4, ROMs",
     {header_of("C64SC"), x64sc_cpu_1_4, 1, cia_2_4, x64sc_vic_1_3},
     true},
    {"x64sc VIC-IISC 1.4, C64MEM 0.1, CIA 2.5, ROMs",
     {header_of("C64SC"), x64sc_cpu_1_5, 1, cia_2_5, x64sc_vic_1_4},
     true},
};

// A byte of a field, different from its neighbours' and from the other
// fields' at the same index.
std::uint8_t pattern_byte(std::size_t i, unsigned seed) {
    return static_cast<std::uint8_t>((i * 11 + i / 251 + seed * 37) & 0xff);
}

replay_state state_of(const reading_case& row) {
    replay_state state;
    state.machine = row.kinds.header.machine;
    state.cpu.registers = {.a = 1, .x = 2, .y = 3, .sp = 0xf0, .pc = 0x0800, .p = 0x24};
    state.cpu.clock = 1000 * 63 + 20;
    state.port = {.data = 0x36, .direction = 0x2d, .data_read = 0x16};
    state.is_exrom_asserted = false;
    state.is_game_asserted = true;
    for (std::size_t i = 0; i < state.ram.size(); ++i) {
        state.ram[i] = pattern_byte(i, 1);
    }
    state.cia2.port_a = 0x95;
    state.cia2.port_b = 0x17;
    state.cia2.direction_a = 0x3c;
    state.cia2.direction_b = 0x81;
    state.cia1.port_a = 0x5a;
    state.cia1.direction_a = 0xa5;
    vic_record_state& vic = state.vic;
    vic.model = vic_model::mos6567r8;
    for (std::size_t i = 0; i < vic.registers.size(); ++i) {
        vic.registers[i] = pattern_byte(i, 2);
    }
    for (std::size_t i = 0; i < vic.color_ram.size(); ++i) {
        vic.color_ram[i] = pattern_byte(i, 3);
    }
    // x64 stores the position that the clock gives in its PAL timing.
    vic.raster_cycle = static_cast<unsigned>(state.cpu.clock % 63);
    vic.raster_line = static_cast<unsigned>((state.cpu.clock / 63) % 312);
    if (row.with_roms) {
        state.kernal.emplace();
        state.basic.emplace();
        state.character.emplace();
        for (std::size_t i = 0; i < state.kernal->size(); ++i) {
            (*state.kernal)[i] = pattern_byte(i, 4);
            (*state.basic)[i] = pattern_byte(i, 5);
        }
        for (std::size_t i = 0; i < state.character->size(); ++i) {
            (*state.character)[i] = pattern_byte(i, 6);
        }
    }
    return state;
}

// The layout rows a case's file is read at: the pictures' (by version) and
// the replay's (by version and size).
std::vector<const record_layout*> rows_of(const reading_case& row) {
    const std::string_view machine = row.kinds.header.machine;
    const cpu_record_kind& cpu = row.kinds.cpu;
    std::vector<const record_layout*> rows = {
        find_layout(machine, "C64MEM", 0, row.kinds.memory_minor),
        find_layout(machine, "CIA2", 2, row.kinds.cia.minor),
        find_layout(machine, "CIA2", 2, row.kinds.cia.minor, row.kinds.cia.payload_size),
        find_layout(machine, row.kinds.vic.name, 1, row.kinds.vic.minor),
        find_layout(machine, cpu.name, cpu.major, cpu.minor, cpu.payload_size),
    };
    if (row.with_roms) {
        rows.push_back(find_layout(machine, "C64ROM", 0, 0));
    }
    return rows;
}

TEST(SnapshotReadings, ThePicturesAndTheReplayReadEveryLayoutAlike) {
    const scoped_temp_dir dir;
    for (const reading_case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string path = dir.file("snapshot.vsf");
        put_file(path, replay_state_file(state_of(row), row.kinds));
        const regular_file file(path, snapshot_image_limit);
        const c64_snapshot pictures = read_c64_snapshot(file);
        const replay_state_reading replay_reading = read_replay_state(file);
        ASSERT_NE(replay_reading.state, nullptr) << replay_reading.problem;
        const replay_state& replay = *replay_reading.state;

        EXPECT_EQ(pictures.ram, replay.ram);
        EXPECT_EQ(pictures.memory_setup[0], replay.port.data);
        EXPECT_EQ(pictures.memory_setup[1], replay.port.direction);
        EXPECT_EQ(pictures.memory_setup[2] != 0, replay.is_exrom_asserted);
        EXPECT_EQ(pictures.memory_setup[3] != 0, replay.is_game_asserted);
        EXPECT_EQ(pictures.cia2_port_a, replay.cia2.port_a);
        EXPECT_EQ(pictures.cia2_port_a_direction, replay.cia2.direction_a);
        // The replay's own fields, as the builders wrote them.
        const replay_state built = state_of(row);
        EXPECT_EQ(replay.cpu.registers.pc, built.cpu.registers.pc);
        EXPECT_EQ(replay.cpu.registers.sp, built.cpu.registers.sp);
        EXPECT_EQ(replay.cpu.clock, built.cpu.clock);
        EXPECT_EQ(replay.port.data_read, built.port.data_read);
        EXPECT_EQ(replay.cia2.port_b, built.cia2.port_b);
        EXPECT_EQ(replay.cia2.direction_b, built.cia2.direction_b);
        EXPECT_EQ(replay.cia1.port_a, built.cia1.port_a);
        EXPECT_EQ(replay.cia1.direction_a, built.cia1.direction_a);
        EXPECT_EQ(replay.vic.raster_line, built.vic.raster_line);
        EXPECT_EQ(replay.vic.raster_cycle, built.vic.raster_cycle);
        EXPECT_EQ(pictures.vic_registers, replay.vic.registers);
        for (std::size_t i = 0; i < color_ram_size; ++i) {
            // The chip's four bits: x64 keeps the byte as the emulator had it.
            ASSERT_EQ(pictures.color_ram[i] & 0x0f, replay.vic.color_ram[i]) << "colour RAM at " << i;
        }
        if (row.kinds.vic.is_x64sc) {
            ASSERT_TRUE(pictures.model.has_value());
            EXPECT_EQ(*pictures.model, replay.vic.model);
        } else {
            EXPECT_FALSE(pictures.model.has_value());
        }
        EXPECT_EQ(pictures.character_rom, replay.character);
        ASSERT_EQ(pictures.kernal_and_basic_roms.has_value(), row.with_roms);
        if (row.with_roms) {
            ASSERT_TRUE(replay.kernal.has_value() && replay.basic.has_value());
            const auto& both = *pictures.kernal_and_basic_roms;
            EXPECT_TRUE(std::equal(replay.kernal->begin(), replay.kernal->end(), both.begin()));
            EXPECT_TRUE(std::equal(replay.basic->begin(), replay.basic->end(), both.begin() + kernal_rom_size));
        }
        for (const record_layout* layout : rows_of(row)) {
            EXPECT_NE(layout, nullptr);
        }
    }
}

// The SID engine's record of each machine under each of its names.
struct sid_case {
    const char* machine;
    const char* record;
};
const sid_case sid_cases[] = {
    {"C64", "SIDEXTENDED"},
    {"C64", "SIDRESID"},
    {"C64SC", "SIDEXTENDED"},
    {"C64SC", "SIDRESID"},
};

// reSID's 133-byte state at its writer's offsets, with a distinct value in
// each field of each voice.
bytes sid_engine_payload() {
    bytes payload(133);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        payload[i] = pattern_byte(i, 7);
    }
    for (std::size_t v = 0; v < 3; ++v) {
        payload[76 + v] = static_cast<std::uint8_t>(v);  // the envelope states: attack, decay, release
    }
    return payload;
}

TEST(SnapshotReadings, TheReplayReadsTheSidEngineAtItsRows) {
    const scoped_temp_dir dir;
    const bytes payload = sid_engine_payload();
    const auto le = [&](std::size_t at, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = size; i-- > 0;) {
            value = (value << 8) | payload[at + i];
        }
        return value;
    };
    for (const sid_case& each : sid_cases) {
        SCOPED_TRACE(std::string(each.machine) + " " + each.record);
        const std::string path = dir.file("sid.vsf");
        put_file(path, joined({vice_header(header_of(each.machine)), vice_record(each.record, 1, 4, payload)}));
        const std::optional<sid_chip_state> state = read_sid_state(regular_file(path, snapshot_image_limit));
        ASSERT_TRUE(state.has_value());
        EXPECT_TRUE(std::equal(state->registers.begin(), state->registers.end(), payload.begin()));
        for (std::size_t v = 0; v < 3; ++v) {
            const sid_voice_state& voice = state->voices[v];
            EXPECT_EQ(voice.accumulator, le(37 + 4 * v, 4));
            EXPECT_EQ(voice.shift_register, le(49 + 4 * v, 4));
            EXPECT_EQ(voice.rate_counter, le(61 + 2 * v, 2));
            EXPECT_EQ(voice.exponential_counter, le(67 + 2 * v, 2));
            EXPECT_EQ(voice.envelope_counter, payload[73 + v]);
            EXPECT_EQ(voice.envelope_state, v);
            EXPECT_EQ(voice.is_held_at_zero, payload[79 + v] != 0);
            EXPECT_EQ(voice.rate_period, le(82 + 2 * v, 2));
            EXPECT_EQ(voice.exponential_period, le(88 + 2 * v, 2));
        }
        // Another size or version is no layout of the engine's.
        put_file(path, joined({vice_header(header_of(each.machine)),
                               vice_record(each.record, 1, 4, std::span(payload).first(132))}));
        EXPECT_FALSE(read_sid_state(regular_file(path, snapshot_image_limit)).has_value());
        put_file(path, joined({vice_header(header_of(each.machine)), vice_record(each.record, 1, 3, payload)}));
        EXPECT_FALSE(read_sid_state(regular_file(path, snapshot_image_limit)).has_value());
    }
}

TEST(SnapshotReadings, EveryLayoutRowIsAmongTheCases) {
    std::set<const record_layout*> built;
    for (const reading_case& row : cases) {
        for (const record_layout* layout : rows_of(row)) {
            built.insert(layout);
        }
    }
    for (const sid_case& each : sid_cases) {
        built.insert(find_layout(each.machine, each.record, 1, 4, 133));
    }
    for (const record_layout& layout : record_layouts()) {
        // VIC-II 1.2 of x64 and x64sc shares its row with 1.3, which is built.
        EXPECT_TRUE(built.count(&layout) == 1)
            << layout.machine << " " << layout.record << " " << int{layout.major} << "." << int{layout.minor_first};
    }
}

}  // namespace
}  // namespace memlens
