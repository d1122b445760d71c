// The running state read back from snapshots built in code at every layout
// x64 and x64sc write, with a distinct value in every field; the broken
// files that give a problem instead; and the real snapshots.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/refusal.h"
#include "common/regular_file.h"
#include "machine/replay_state.h"
#include "tests/builders/machine_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

using memlens::testing::put_file;
using memlens::testing::scoped_temp_dir;

struct file_case {
    const char* name;
    machine_file_kinds kinds;
    bool with_roms;
};

vice_header_fields header_of(std::string machine, std::uint8_t format_major, std::uint8_t vice_minor) {
    vice_header_fields header;
    header.machine = std::move(machine);
    header.format_major = format_major;
    header.format_minor = format_major == 1 ? 1 : 0;
    header.version = vice_version_fields{.major = 3, .minor = vice_minor, .build = 0, .revision = 0};
    return header;
}

const file_case layouts[] = {
    {"x64 of VICE 2.4", {classic_x64_header(), x64_cpu_1_1, 0, cia_2_2_dword, x64_vic_1_1}, true},
    {"x64 of VICE 3.7", {header_of("C64", 2, 7), x64_cpu_1_2, 1, cia_2_3, x64_vic_1_3}, false},
    {"x64 of VICE 3.9", {header_of("C64", 2, 9), x64_cpu_1_3, 1, cia_2_5, x64_vic_1_3}, true},
    {"x64sc of VICE 3.5", {header_of("C64SC", 1, 5), x64sc_cpu_1_1, 1, cia_2_2_dword, x64sc_vic_1_1}, true},
    {"x64sc of VICE 3.6", {header_of("C64SC", 2, 6), x64sc_cpu_1_2, 1, cia_2_2_qword, x64sc_vic_1_3}, false},
    {"x64sc between 3.8 and 3.9", {header_of("C64SC", 2, 8), x64sc_cpu_1_3, 1, cia_2_4, x64sc_vic_1_3}, true},
    {"x64sc of VICE 3.9", {header_of("C64SC", 2, 9), x64sc_cpu_1_4, 1, cia_2_5, x64sc_vic_1_3}, false},
    {"x64sc of today's trunk", {header_of("C64SC", 2, 10), x64sc_cpu_1_5, 1, cia_2_5, x64sc_vic_1_4}, true},
};

cia_state cia_of(std::uint8_t seed) {
    const auto at = [seed](unsigned n) {
        return static_cast<std::uint8_t>(seed + 3 * n);
    };
    return cia_state{
        .port_a = at(0),
        .port_b = at(1),
        .direction_a = at(2),
        .direction_b = at(3),
        .timer_a = static_cast<std::uint16_t>(0x1000 * (seed & 7) + 0x0123),
        .timer_b = static_cast<std::uint16_t>(0x1000 * (seed & 7) + 0x0456),
        .latch_a = static_cast<std::uint16_t>(0x1000 * (seed & 7) + 0x0789),
        .latch_b = static_cast<std::uint16_t>(0x1000 * (seed & 7) + 0x0abc),
        .control_a = at(4),
        .control_b = at(5),
        .interrupt_mask = at(6),
        .interrupt_flags = at(7),
        .time_of_day = {at(8), at(9), at(10), at(11)},
        .alarm = {at(12), at(13), at(14), at(15)},
        .serial_data = at(16),
        .timer_a_state = static_cast<std::uint16_t>(0x0100 * seed + 0x11),
        .timer_b_state = static_cast<std::uint16_t>(0x0100 * seed + 0x22),
        .is_interrupt_asserted = true,
    };
}

// A state with a distinct value in every field the layout holds, as the
// writer would have it (colour RAM and the interrupt latch with bits the
// chip does not have).
replay_state written_state(const file_case& row) {
    const bool is_x64sc = row.kinds.vic.is_x64sc;
    replay_state state;
    state.machine = row.kinds.header.machine;
    state.cpu.registers = {.a = 0x11, .x = 0x22, .y = 0x33, .sp = 0xe4, .pc = 0xbeef, .p = 0xa5};
    state.cpu.clock = row.kinds.cpu.clock_size == 4 ? 0x12345678u : 0x512345678u;
    state.cpu.last_opcode_info = 0x0000045eu;
    state.cpu.is_jammed = row.kinds.cpu.jammed.has_value();
    state.cpu.irq_lines = 2;
    state.cpu.nmi_lines = 3;
    state.port = {.data = 0x35, .direction = 0x2e, .data_read = 0x17};
    state.is_exrom_asserted = true;
    state.is_game_asserted = false;
    for (std::size_t i = 0; i < state.ram.size(); ++i) {
        state.ram[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xff);
    }
    state.cia1 = cia_of(0x41);
    state.cia2 = cia_of(0x52);
    vic_record_state& vic = state.vic;
    vic.model = vic_model::mos8565;
    for (std::size_t i = 0; i < vic.registers.size(); ++i) {
        vic.registers[i] = static_cast<std::uint8_t>(0x90 + 5 * i);
    }
    for (std::size_t i = 0; i < vic.color_ram.size(); ++i) {
        vic.color_ram[i] = static_cast<std::uint8_t>(0xa0 + (i * 3 + i / 16) % 256);
    }
    if (is_x64sc) {
        vic.raster_line = 0x123;
        vic.raster_cycle = 17;
    } else {
        // x64 stores the position that follows from the clock, PAL here.
        vic.raster_cycle = static_cast<unsigned>(state.cpu.clock % 63);
        vic.raster_line = static_cast<unsigned>((state.cpu.clock / 63) % 312);
    }
    vic.raster_compare = 0x1c7;
    vic.interrupt_latch = 0x8d;
    vic.vc = 0x2a8;
    vic.vc_base = 0x280;
    vic.rc = 5;
    vic.is_idle = false;
    vic.is_bad_line = true;
    vic.allows_bad_lines = true;
    vic.sprite_dma = 0xa6;
    for (std::size_t i = 0; i < vic.sprites.size(); ++i) {
        vic.sprites[i] = {.mc = static_cast<std::uint8_t>(3 * i + 1),
                          .mc_base = static_cast<std::uint8_t>(3 * i + 40),
                          .expansion_flip_flop = i % 3 != 0};
    }
    if (row.with_roms) {
        state.kernal.emplace();
        state.basic.emplace();
        state.character.emplace();
        for (std::size_t i = 0; i < state.kernal->size(); ++i) {
            (*state.kernal)[i] = static_cast<std::uint8_t>(i % 253);
            (*state.basic)[i] = static_cast<std::uint8_t>(i % 241);
        }
        for (std::size_t i = 0; i < state.character->size(); ++i) {
            (*state.character)[i] = static_cast<std::uint8_t>(i % 239);
        }
    }
    return state;
}

// What a reader must make of `written`: the chip's bits, and what x64
// keeps only in the registers or not at all.
replay_state expected_state(const replay_state& written, const file_case& row) {
    replay_state expected = written;
    vic_record_state& vic = expected.vic;
    for (std::uint8_t& color : vic.color_ram) {
        color &= 0x0f;
    }
    vic.interrupt_latch &= 0x0f;
    vic.interrupt_mask = static_cast<std::uint8_t>(vic.registers[0x1a] & 0x0f);
    if (row.kinds.vic.is_x64sc == false) {
        vic.model = vic_model::mos6569r3;
        vic.raster_compare = static_cast<std::uint16_t>(vic.registers[0x12] | ((vic.registers[0x11] & 0x80) << 1));
        vic.rc.reset();
        for (sprite_counters& sprite : vic.sprites) {
            sprite.mc_base = sprite.mc;
        }
    }
    return expected;
}

void expect_same_cia(const cia_state& read, const cia_state& expected) {
    EXPECT_EQ(read.port_a, expected.port_a);
    EXPECT_EQ(read.port_b, expected.port_b);
    EXPECT_EQ(read.direction_a, expected.direction_a);
    EXPECT_EQ(read.direction_b, expected.direction_b);
    EXPECT_EQ(read.timer_a, expected.timer_a);
    EXPECT_EQ(read.timer_b, expected.timer_b);
    EXPECT_EQ(read.latch_a, expected.latch_a);
    EXPECT_EQ(read.latch_b, expected.latch_b);
    EXPECT_EQ(read.control_a, expected.control_a);
    EXPECT_EQ(read.control_b, expected.control_b);
    EXPECT_EQ(read.interrupt_mask, expected.interrupt_mask);
    EXPECT_EQ(read.interrupt_flags, expected.interrupt_flags);
    EXPECT_EQ(read.time_of_day, expected.time_of_day);
    EXPECT_EQ(read.alarm, expected.alarm);
    EXPECT_EQ(read.serial_data, expected.serial_data);
    EXPECT_EQ(read.timer_a_state, expected.timer_a_state);
    EXPECT_EQ(read.timer_b_state, expected.timer_b_state);
    EXPECT_EQ(read.is_interrupt_asserted, expected.is_interrupt_asserted);
}

void expect_same_state(const replay_state& read, const replay_state& expected) {
    EXPECT_EQ(read.machine, expected.machine);
    EXPECT_EQ(read.cpu.registers, expected.cpu.registers);
    EXPECT_EQ(read.cpu.clock, expected.cpu.clock);
    EXPECT_EQ(read.cpu.last_opcode_info, expected.cpu.last_opcode_info);
    EXPECT_EQ(read.cpu.is_jammed, expected.cpu.is_jammed);
    EXPECT_EQ(read.cpu.irq_lines, expected.cpu.irq_lines);
    EXPECT_EQ(read.cpu.nmi_lines, expected.cpu.nmi_lines);
    EXPECT_EQ(read.port.data, expected.port.data);
    EXPECT_EQ(read.port.direction, expected.port.direction);
    EXPECT_EQ(read.port.data_read, expected.port.data_read);
    EXPECT_EQ(read.is_exrom_asserted, expected.is_exrom_asserted);
    EXPECT_EQ(read.is_game_asserted, expected.is_game_asserted);
    EXPECT_TRUE(read.ram == expected.ram);
    {
        SCOPED_TRACE("CIA1");
        expect_same_cia(read.cia1, expected.cia1);
    }
    {
        SCOPED_TRACE("CIA2");
        expect_same_cia(read.cia2, expected.cia2);
    }
    const vic_record_state& vic = read.vic;
    EXPECT_EQ(vic.model, expected.vic.model);
    EXPECT_EQ(vic.registers, expected.vic.registers);
    EXPECT_TRUE(vic.color_ram == expected.vic.color_ram);
    EXPECT_EQ(vic.raster_line, expected.vic.raster_line);
    EXPECT_EQ(vic.raster_cycle, expected.vic.raster_cycle);
    EXPECT_EQ(vic.raster_compare, expected.vic.raster_compare);
    EXPECT_EQ(vic.interrupt_latch, expected.vic.interrupt_latch);
    EXPECT_EQ(vic.interrupt_mask, expected.vic.interrupt_mask);
    EXPECT_EQ(vic.vc, expected.vic.vc);
    EXPECT_EQ(vic.vc_base, expected.vic.vc_base);
    EXPECT_EQ(vic.rc, expected.vic.rc);
    EXPECT_EQ(vic.is_idle, expected.vic.is_idle);
    EXPECT_EQ(vic.is_bad_line, expected.vic.is_bad_line);
    EXPECT_EQ(vic.allows_bad_lines, expected.vic.allows_bad_lines);
    EXPECT_EQ(vic.sprite_dma, expected.vic.sprite_dma);
    for (std::size_t i = 0; i < vic.sprites.size(); ++i) {
        SCOPED_TRACE("sprite " + std::to_string(i));
        EXPECT_EQ(vic.sprites[i].mc, expected.vic.sprites[i].mc);
        EXPECT_EQ(vic.sprites[i].mc_base, expected.vic.sprites[i].mc_base);
        EXPECT_EQ(vic.sprites[i].expansion_flip_flop, expected.vic.sprites[i].expansion_flip_flop);
    }
    EXPECT_EQ(read.kernal, expected.kernal);
    EXPECT_EQ(read.basic, expected.basic);
    EXPECT_EQ(read.character, expected.character);
}

replay_state_reading read_bytes(const scoped_temp_dir& dir, std::span<const std::uint8_t> content) {
    const std::string path = dir.file("state.vsf");
    put_file(path, content);
    const regular_file file(path);
    return read_replay_state(file);
}

TEST(MachineStateReader, EveryFieldComesBackFromEachLayout) {
    for (const file_case& row : layouts) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        const replay_state written = written_state(row);
        const replay_state_reading reading = read_bytes(dir, replay_state_file(written, row.kinds));
        ASSERT_EQ(reading.problem, "");
        ASSERT_NE(reading.state, nullptr);
        expect_same_state(*reading.state, expected_state(written, row));
    }
}

TEST(MachineStateReader, TheLastRecordOfANameWins) {
    const file_case& row = layouts[6];
    const scoped_temp_dir dir;
    const replay_state written = written_state(row);
    const cia_state later = cia_of(0x63);
    // An earlier CIA1 of a size no layout has does not matter either.
    bytes earlier_cia1 = filler_record("CIA1", 2, 2, 60);
    const bytes file =
        joined({replay_state_file(written, row.kinds), earlier_cia1, cia_state_record("CIA1", later, row.kinds.cia)});
    const replay_state_reading reading = read_bytes(dir, file);
    ASSERT_EQ(reading.problem, "");
    expect_same_cia(reading.state->cia1, later);
}

TEST(MachineStateReader, X64sFrameTimingFollowsFromTheClock) {
    struct timing_case {
        const char* name;
        std::uint64_t clock;
        unsigned line;
        unsigned cycle;
        vic_model model;
    };
    const timing_case cases[] = {
        {"PAL", 19656ull * 1000 + 63 * 100 + 17, 100, 17, vic_model::mos6569r3},
        {"NTSC", 17095ull * 1000 + 65 * 200 + 64, 200, 64, vic_model::mos6567r8},
        {"old NTSC", 16768ull * 1000 + 64 * 261 + 63, 261, 63, vic_model::mos6567r56a},
        {"PAL-N", 20280ull * 1000 + 65 * 300 + 64, 300, 64, vic_model::mos6572},
        {"every timing fits: PAL", 0, 0, 0, vic_model::mos6569r3},
    };
    for (const timing_case& row : cases) {
        SCOPED_TRACE(row.name);
        const file_case& layout = layouts[0];
        replay_state written = written_state(layout);
        written.cpu.clock = row.clock;
        written.vic.raster_line = row.line;
        written.vic.raster_cycle = row.cycle;
        const scoped_temp_dir dir;
        const replay_state_reading reading = read_bytes(dir, replay_state_file(written, layout.kinds));
        ASSERT_EQ(reading.problem, "");
        EXPECT_EQ(reading.state->vic.model, row.model);
        EXPECT_EQ(reading.state->vic.raster_line, row.line);
        EXPECT_EQ(reading.state->vic.raster_cycle, row.cycle);
    }
}

TEST(MachineStateReader, TakesTheGlueLogicOfTheGlueRecord) {
    const file_case& sc = layouts[7];
    const replay_state state = written_state(sc);
    const bytes records =
        joined({vice_header(sc.kinds.header), cpu_state_record(state.cpu, sc.kinds.cpu), memory_state_record(state, 1),
                cia_state_record("CIA1", state.cia1, cia_2_5), cia_state_record("CIA2", state.cia2, cia_2_5),
                vic_state_record(state.vic, x64sc_vic_1_4)});
    // Type, the bank last asked for, the pending switch.
    const auto glue = [](std::string_view name, std::uint8_t minor, std::uint8_t type) {
        const std::array<std::uint8_t, 3> payload = {type, 2, 0};
        return vice_record(name, 1, minor, payload);
    };
    struct glue_case {
        const char* name;
        bytes file;
        glue_logic glue;
    };
    const glue_case cases[] = {
        {"no record: discrete", records, glue_logic::discrete},
        {"GLUE 1.0 type 0", joined({records, glue("GLUE", 0, 0)}), glue_logic::discrete},
        {"GLUE 1.0 type 1", joined({records, glue("GLUE", 0, 1)}), glue_logic::custom_ic},
        {"C64GLUE 1.1 type 1", joined({records, glue("C64GLUE", 1, 1)}), glue_logic::custom_ic},
    };
    for (const glue_case& row : cases) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        const replay_state_reading reading = read_bytes(dir, row.file);
        ASSERT_EQ(reading.problem, "");
        EXPECT_EQ(reading.state->glue, row.glue);
    }
    const scoped_temp_dir dir;
    EXPECT_EQ(read_bytes(dir, joined({records, glue("C64GLUE", 1, 2)})).problem,
              "record \"C64GLUE\" 1.1 (25 bytes) names glue logic 2, which VICE has not");
    EXPECT_EQ(read_bytes(dir, joined({records, glue("C64GLUE", 2, 1)})).problem,
              "record \"C64GLUE\" 1.2 (25 bytes) of machine \"C64SC\" has no known layout");
}

TEST(MachineStateReader, ABrokenRecordIsAProblemAndNoState) {
    const file_case& sc = layouts[7];
    const file_case& classic = layouts[0];
    const replay_state state = written_state(sc);
    const replay_state x64_state = written_state(classic);
    const bytes sc_header = vice_header(sc.kinds.header);
    const bytes cpu = cpu_state_record(state.cpu, sc.kinds.cpu);
    const bytes memory = memory_state_record(state, 1);
    const bytes cia1 = cia_state_record("CIA1", state.cia1, cia_2_5);
    const bytes cia2 = cia_state_record("CIA2", state.cia2, cia_2_5);
    const bytes vic = vic_state_record(state.vic, x64sc_vic_1_4);
    // x64sc's VIC-II at a raster position, as `model` (0 the 6569, 4 the
    // 8562).
    const auto vic_at = [&](unsigned line, unsigned cycle, std::uint8_t model) {
        vic_record_state at = state.vic;
        at.raster_line = line;
        at.raster_cycle = cycle;
        return vic_state_record(at, x64sc_vic_1_4, model);
    };
    // An x64 file whose VIC-II stands at a raster position with CPU clock
    // `clock`.
    const auto x64_file_at = [&](std::uint64_t clock, unsigned line, unsigned cycle) {
        replay_state at = x64_state;
        at.cpu.clock = clock;
        at.vic.raster_line = line;
        at.vic.raster_cycle = cycle;
        return replay_state_file(at, classic.kinds);
    };
    struct broken_case {
        const char* name;
        std::function<bytes()> file;
        std::string problem;
    };
    const broken_case cases[] = {
        {"no CIA1",
         [&] {
             return joined({sc_header, cpu, memory, cia2, vic});
         },
         "the snapshot has no \"CIA1\" record"},
        {"no CPU",
         [&] {
             return joined({sc_header, memory, cia1, cia2, vic});
         },
         "the snapshot has no \"MAINCPU\" or \"MAINC64CPU\" record"},
        {"no VIC-II",
         [&] {
             return joined({sc_header, cpu, memory, cia1, cia2});
         },
         "the snapshot has no \"VIC-II\" or \"VIC-IISC\" record"},
        {"no C64MEM",
         [&] {
             return joined({sc_header, cpu, cia1, cia2, vic});
         },
         "the snapshot has no \"C64MEM\" record"},
        {"a CPU record of no known size",
         [&] {
             return joined({sc_header, filler_record("MAINC64CPU", 1, 5, 95), memory, cia1, cia2, vic});
         },
         "record \"MAINC64CPU\" 1.5 (117 bytes) of machine \"C64SC\" has no known layout"},
        {"a CPU record of an unknown version",
         [&] {
             return joined({sc_header, filler_record("MAINCPU", 1, 7, 103), memory, cia1, cia2, vic});
         },
         "record \"MAINCPU\" 1.7 (125 bytes) of machine \"C64SC\" has no known layout"},
        {"x64sc's CPU record in an x64 file",
         [&] {
             return joined({vice_header(classic.kinds.header), cpu_state_record(x64_state.cpu, x64sc_cpu_1_1),
                            memory_state_record(x64_state, 0), cia1, cia2,
                            vic_state_record(x64_state.vic, x64_vic_1_1)});
         },
         "record \"MAINCPU\" 1.1 (81 bytes) of machine \"C64\" has no known layout"},
        {"a CIA of no known size",
         [&] {
             return joined({sc_header, cpu, memory, filler_record("CIA1", 2, 2, 60), cia2, vic});
         },
         "record \"CIA1\" 2.2 (82 bytes) of machine \"C64SC\" has no known layout"},
        {"a CIA of an unknown version",
         [&] {
             return joined({sc_header, cpu, memory, cia1, filler_record("CIA2", 2, 6, 77), vic});
         },
         "record \"CIA2\" 2.6 (99 bytes) of machine \"C64SC\" has no known layout"},
        {"C64MEM of an unknown version",
         [&] {
             return joined({sc_header, cpu, filler_record("C64MEM", 0, 2, 65555), cia1, cia2, vic});
         },
         "record \"C64MEM\" 0.2 (65577 bytes) of machine \"C64SC\" has no known layout"},
        {"C64MEM cut short",
         [&] {
             return joined({sc_header, cpu, filler_record("C64MEM", 0, 1, 65543), cia1, cia2, vic});
         },
         "record \"C64MEM\" 0.1 (65565 bytes) is too short for its C64MEM 0.1 layout, which needs 65577 bytes"},
        {"the VIC-II cut short",
         [&] {
             return joined({sc_header, cpu, memory, cia1, cia2, filler_record("VIC-II", 1, 3, 2054)});
         },
         "record \"VIC-II\" 1.3 (2076 bytes) is too short for its x64sc layout, which needs 2077 bytes"},
        {"x64's VIC-II cut short",
         [&] {
             return joined({vice_header(classic.kinds.header), cpu_state_record(x64_state.cpu, x64_cpu_1_1),
                            memory_state_record(x64_state, 0), cia1, cia2, filler_record("VIC-II", 1, 1, 1228)});
         },
         "record \"VIC-II\" 1.1 (1250 bytes) is too short for its x64 layout, which needs 1251 bytes"},
        {"a VIC-II of an unknown version",
         [&] {
             return joined({sc_header, cpu, memory, cia1, cia2, filler_record("VIC-IISC", 1, 3, 2455)});
         },
         "record \"VIC-IISC\" 1.3 (2477 bytes) of machine \"C64SC\" has no known layout"},
        {"VIC-II model byte 9",
         [&] {
             return joined({sc_header, cpu, memory, cia1, cia2, vic_state_record(state.vic, x64sc_vic_1_4, 9)});
         },
         "record \"VIC-IISC\" 1.4 (2477 bytes) names VIC-II model 9, which no VICE has"},
        {"a raster line past the frame",
         [&] {
             return joined({sc_header, cpu, memory, cia1, cia2, vic_at(312, 10, 0)});
         },
         "record \"VIC-IISC\" 1.4 (2477 bytes) holds raster line 312, past the 312 lines of the 6569's frame"},
        {"a PAL raster line past an NTSC frame",
         [&] {
             return joined({sc_header, cpu, memory, cia1, cia2, vic_at(263, 10, 4)});
         },
         "record \"VIC-IISC\" 1.4 (2477 bytes) holds raster line 263, past the 263 lines of the 8562's frame"},
        {"a raster cycle past the line",
         [&] {
             return joined({sc_header, cpu, memory, cia1, cia2, vic_at(100, 63, 0)});
         },
         "record \"VIC-IISC\" 1.4 (2477 bytes) holds raster cycle 63, past the 63 cycles of the 6569's line"},
        {"x64's position that no timing fits", [&] { return x64_file_at(1000, 5, 5); },
         "record \"VIC-II\" 1.1 (1251 bytes) holds raster line 5, cycle 5, where CPU clock 1000 stands in none of "
         "x64's frame timings"},
        {"x64's raster line past every frame", [&] { return x64_file_at(63 * 312, 312, 0); },
         "record \"VIC-II\" 1.1 (1251 bytes) holds raster line 312, cycle 0, where CPU clock 19656 stands in none "
         "of x64's frame timings"},
        {"x64's raster cycle past every line", [&] { return x64_file_at(65, 0, 65); },
         "record \"VIC-II\" 1.1 (1251 bytes) holds raster line 0, cycle 65, where CPU clock 65 stands in none of "
         "x64's frame timings"},
        {"C64ROM cut short",
         [&] {
             return joined({sc_header, cpu, memory, filler_record("C64ROM", 0, 0, 20479), cia1, cia2, vic});
         },
         "record \"C64ROM\" 0.0 (20501 bytes) is too short for its C64ROM 0.0 layout, which needs 20502 bytes"},
        {"C64ROM of an unknown version",
         [&] {
             return joined({sc_header, cpu, memory, filler_record("C64ROM", 0, 1, 20480), cia1, cia2, vic});
         },
         "record \"C64ROM\" 0.1 (20502 bytes) of machine \"C64SC\" has no known layout"},
        {"a machine that is no C64",
         [&] {
             return joined({vice_header(header_of("PLUS4", 1, 3)), cpu, memory, cia1, cia2, vic});
         },
         "machine \"PLUS4\" is not a C64 that the replay knows"},
    };
    for (const broken_case& row : cases) {
        SCOPED_TRACE(row.name);
        const scoped_temp_dir dir;
        const replay_state_reading reading = read_bytes(dir, row.file());
        EXPECT_EQ(reading.problem, row.problem);
        EXPECT_EQ(reading.state, nullptr);
    }
}

TEST(MachineStateReader, WhatTheRecordWalkRefusesIsRefused) {
    const file_case& row = layouts[7];
    bytes file = replay_state_file(written_state(row), row.kinds);
    file.resize(file.size() - 10);
    const scoped_temp_dir dir;
    EXPECT_THROW(read_bytes(dir, file), refusal);
}

TEST(MachineStateReader, TheRealSnapshotsReadWithTheirKnownValues) {
    const std::filesystem::path folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no folder " << folder;
    }
    unsigned c64_files = 0;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".vsf") {
            continue;
        }
        const regular_file file(entry.path().string());
        snapshot_header header;
        try {
            header = read_snapshot_header(file);
        } catch (const refusal&) {
            // Not a snapshot VICE 2.3 and later writes.
            continue;
        }
        if (header.machine != "C64" && header.machine != "C64SC") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++c64_files;
        const replay_state_reading reading = read_replay_state(file);
        ASSERT_EQ(reading.problem, "");
        const replay_state& state = *reading.state;
        EXPECT_EQ(state.machine, header.machine);
        // Every sample stands at a position of its chip's frame.
        EXPECT_LT(state.vic.raster_line, timing_of(state.vic.model).lines);
        EXPECT_LT(state.vic.raster_cycle, timing_of(state.vic.model).cycles_per_line);
        if (header.machine == "C64") {
            EXPECT_EQ(state.vic.raster_line, 0u);
            EXPECT_LE(state.vic.raster_cycle, 1u);
            EXPECT_EQ(state.vic.model, vic_model::mos6569r3);
            EXPECT_FALSE(state.vic.rc.has_value());
        } else {
            EXPECT_TRUE(state.vic.rc.has_value());
        }
        const unsigned pins = (~state.port.direction | state.port.data) & 7u;
        const bool is_kernal_in = (pins & 2u) != 0;
        if (is_kernal_in) {
            const std::uint16_t kernal_latch = standard_of(state.vic.model) == video_standard::ntsc ? 0x4295 : 0x4025;
            EXPECT_EQ(state.cia1.latch_a, kernal_latch);
            EXPECT_EQ(state.cia1.interrupt_mask, 1);
        }
        EXPECT_EQ(state.kernal.has_value(), state.character.has_value());
        if (name == "poker4-snapshot") {
            EXPECT_EQ(state.vic.raster_line, 115u);
            EXPECT_EQ(state.vic.vc, 320);
            EXPECT_EQ(state.vic.vc_base, 320);
            EXPECT_TRUE(state.vic.is_bad_line);
        }
        if (name.starts_with("rambo2")) {
            EXPECT_EQ(state.cpu.irq_lines, 1u);
        }
    }
    EXPECT_EQ(c64_files, 14u);
}

}  // namespace
}  // namespace memlens
