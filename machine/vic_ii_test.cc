// The chip's timing cycle by cycle: the raster position per model, the
// frame's start, the raster interrupt, BA on bad lines and for sprite DMA,
// and the registers as the CPU reads them.
#include "machine/vic_ii.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "machine/testing/vic_chip_fixture.h"

namespace memlens {
namespace {

using testing::run_to;
using testing::vic_chip_fixture;

// The tests set registers and counters in a vic_chip_fixture, build a chip from its start state,
// step it with tick or run_to, and compare what the chip then reports. The position it reports is
// that of the cycle the next tick carries out, so a write made after run_to belongs to that cycle,
// while the effect of the cycle itself shows once tick returns. The chip only moves forward, so
// the expectations in a test depend on the order of its calls. For BA, ba_cycles gathers cycle
// numbers, counted from 0, into a set that is compared whole, so one cycle too many fails like one
// too few.
constexpr vic_model all_models[] = {vic_model::mos6569r3, vic_model::mos8565, vic_model::mos6569r1,
                                    vic_model::mos6567r8, vic_model::mos8562, vic_model::mos6567r56a,
                                    vic_model::mos6572};

TEST(raster_position, RunsEveryCycleOfEveryLineOncePerFrame) {
    for (const vic_model model : all_models) {
        SCOPED_TRACE(std::string(vic_model_name(model)));
        const frame_timing timing = timing_of(model);
        vic_chip_fixture machine;
        machine.start.model = model;
        vic_ii chip(machine.start, machine);
        for (unsigned i = 0; i < timing.cycles_per_frame(); ++i) {
            ASSERT_EQ(chip.raster_line(), i / timing.cycles_per_line) << i;
            ASSERT_EQ(chip.raster_cycle(), i % timing.cycles_per_line) << i;
            chip.tick();
        }
        EXPECT_EQ(chip.raster_line(), 0u);
        EXPECT_EQ(chip.raster_cycle(), 0u);
    }
}

TEST(raster_position, BeginsTheFrameOnceAFrameAfterLineZerosFirstCycle) {
    for (const vic_model model : all_models) {
        SCOPED_TRACE(std::string(vic_model_name(model)));
        const frame_timing timing = timing_of(model);
        vic_chip_fixture machine;
        machine.start.model = model;
        machine.start.raster_line = 20;
        machine.start.raster_cycle = 2;
        vic_ii chip(machine.start, machine);
        EXPECT_EQ(chip.raster_line(), 20u);
        EXPECT_EQ(chip.raster_cycle(), 2u);
        std::vector<unsigned> begins;
        for (unsigned i = 0; i < 3 * timing.cycles_per_frame(); ++i) {
            chip.tick();
            const bool is_at_frame_start = chip.raster_line() == 0 && chip.raster_cycle() == 0;
            ASSERT_EQ(chip.has_begun_frame(), is_at_frame_start) << i;
            if (chip.has_begun_frame()) {
                begins.push_back(i);
            }
        }
        ASSERT_EQ(begins.size(), 3u);
        EXPECT_EQ(begins[1] - begins[0], timing.cycles_per_frame());
        EXPECT_EQ(begins[2] - begins[1], timing.cycles_per_frame());
    }
}

TEST(registers, RasterReadsTheLineAndTurnsToZeroOneCycleIntoLineZero) {
    vic_chip_fixture machine;
    vic_ii chip(machine.start, machine);
    EXPECT_EQ(chip.read(0x12), 311 & 0xff);
    EXPECT_EQ(chip.read(0x11), 0x9b);
    chip.tick();
    EXPECT_EQ(chip.read(0x12), 0);
    EXPECT_EQ(chip.read(0x11), 0x1b);
    run_to(chip, 300, 10);
    EXPECT_EQ(chip.read(0x12), 300 - 256);
    EXPECT_EQ(chip.read(0x11), 0x9b);
    run_to(chip, 45, 0);
    EXPECT_EQ(chip.read(0x12), 45);
}

// Each value read is the stored one with the register's unused bits set: $08 in $d016 gains bits 6
// and 7 and reads $c8. In $d019 the latch $08 gains bits 4 to 6 and reads $78; bit 7 stays clear
// because the mask enables only bit 0. $d015 uses all eight bits and comes back unchanged.
TEST(registers, UnusedBitsReadOne) {
    vic_chip_fixture machine;
    machine.reg(0xd016) = 0x08;
    machine.reg(0xd018) = 0x18;
    machine.reg(0xd020) = 0x0e;
    machine.reg(0xd02e) = 0x03;
    machine.reg(0xd015) = 0x5a;
    machine.start.interrupt_mask = 0x01;
    machine.start.interrupt_latch = 0x08;
    vic_ii chip(machine.start, machine);
    EXPECT_EQ(chip.read(0x16), 0xc8);
    EXPECT_EQ(chip.read(0x18), 0x19);
    EXPECT_EQ(chip.read(0x19), 0x78);
    EXPECT_EQ(chip.read(0x1a), 0xf1);
    EXPECT_EQ(chip.read(0x20), 0xfe);
    EXPECT_EQ(chip.read(0x2e), 0xf3);
    EXPECT_EQ(chip.read(0x15), 0x5a);
    for (std::uint8_t reg = 0x2f; reg < 0x40; ++reg) {
        EXPECT_EQ(chip.read(reg), 0xff) << int{reg};
    }
    // The CPU's address decides the register by its six low bits.
    EXPECT_EQ(chip.read(0x56), 0xc8);
}

struct raster_interrupt_case {
    const char* name;
    vic_model model;
    // The full nine-bit line, placed straight in the start state instead of through $d012 and bit
    // 7 of $d011.
    std::uint16_t compare;
    // The position from which the next tick latches the interrupt: the
    // tick that brings the chip to the compare line's first cycle (line 0's
    // second).
    unsigned line;
    unsigned cycle;
};

class raster_interrupt_test : public ::testing::TestWithParam<raster_interrupt_case> {};

TEST_P(raster_interrupt_test, LatchesAtTheLinesStartAndClearsByWritingOne) {
    const raster_interrupt_case& row = GetParam();
    vic_chip_fixture machine;
    machine.start.model = row.model;
    machine.start.raster_line = 1;
    machine.start.raster_compare = row.compare;
    machine.start.interrupt_mask = 0x01;
    vic_ii chip(machine.start, machine);
    run_to(chip, row.line, row.cycle);
    EXPECT_FALSE(chip.is_irq_asserted());
    EXPECT_EQ(chip.read(0x19), 0x70);
    chip.tick();
    EXPECT_EQ(chip.read(0x19), 0xf1);
    // The IRQ line follows the latch one cycle later.
    EXPECT_FALSE(chip.is_irq_asserted());
    chip.tick();
    EXPECT_TRUE(chip.is_irq_asserted());
    chip.write(0x19, 0x0e);
    EXPECT_TRUE(chip.is_irq_asserted());
    chip.write(0x19, 0x01);
    EXPECT_FALSE(chip.is_irq_asserted());
    EXPECT_EQ(chip.read(0x19), 0x70);
    // The compare matches once a line: the rest of the line sets nothing.
    for (int i = 0; i < 20; ++i) {
        chip.tick();
    }
    EXPECT_EQ(chip.read(0x19), 0x70);
}

INSTANTIATE_TEST_SUITE_P(compare_lines, raster_interrupt_test,
                         ::testing::Values(raster_interrupt_case{"line_100", vic_model::mos6569r3, 100, 99, 62},
                                           raster_interrupt_case{"line_0_one_cycle_late", vic_model::mos6569r3, 0, 0,
                                                                 0},
                                           raster_interrupt_case{"last_line", vic_model::mos6569r3, 311, 310, 62},
                                           raster_interrupt_case{"line_260", vic_model::mos6569r3, 260, 259, 62},
                                           raster_interrupt_case{"ntsc_last_line", vic_model::mos6567r8, 262, 261, 64},
                                           raster_interrupt_case{"ntsc_line_0", vic_model::mos6567r56a, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<raster_interrupt_case>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The latch is set whatever the mask holds; the mask decides only bit 7 and the interrupt line.
// Enabling the source later therefore asserts at once for a match that has already passed, with no
// tick between.
TEST(raster_interrupt, MaskedLatchDoesNotAssert) {
    vic_chip_fixture machine;
    machine.start.raster_compare = 80;
    vic_ii chip(machine.start, machine);
    run_to(chip, 81, 0);
    EXPECT_FALSE(chip.is_irq_asserted());
    EXPECT_EQ(chip.read(0x19), 0x71);
    chip.write(0x1a, 0x01);
    EXPECT_TRUE(chip.is_irq_asserted());
    EXPECT_EQ(chip.read(0x19), 0xf1);
}

TEST(raster_interrupt, WritingTheCurrentLineAsCompareLatches) {
    vic_chip_fixture machine;
    machine.start.interrupt_mask = 0x01;
    vic_ii chip(machine.start, machine);
    run_to(chip, 150, 30);
    chip.write(0x12, 150);
    EXPECT_FALSE(chip.is_irq_asserted());  // bit 8 still set: line 406
    chip.write(0x11, 0x1b);
    // The compare is made in each cycle: the next one latches the match,
    // and the IRQ line follows a cycle later.
    EXPECT_EQ(chip.read(0x19), 0x70);
    chip.tick();
    EXPECT_EQ(chip.read(0x19), 0xf1);
    chip.tick();
    EXPECT_TRUE(chip.is_irq_asserted());
    chip.write(0x19, 0x01);
    run_to(chip, 280, 5);
    chip.write(0x12, 280 - 256);
    chip.tick();
    chip.tick();
    EXPECT_FALSE(chip.is_irq_asserted());
    chip.write(0x11, 0x9b);
    chip.tick();
    chip.tick();
    EXPECT_TRUE(chip.is_irq_asserted());
}

// The cycles of `line` in which the chip holds BA low: the rest of the
// line when the chip stands in it, else the whole next such line.
std::set<unsigned> ba_cycles(vic_ii& chip, unsigned line) {
    if (chip.raster_line() != line) {
        run_to(chip, line, 0);
    }
    std::set<unsigned> cycles;
    // BA is sampled before each tick, so a number in the set is the cycle about to run. The loop
    // leaves the chip in cycle 0 of the following line, which lets calls for successive lines miss
    // nothing. Asking for a line already passed runs on into the next frame.
    while (chip.raster_line() == line) {
        if (chip.is_ba_low()) {
            cycles.insert(chip.raster_cycle());
        }
        chip.tick();
    }
    return cycles;
}

// Both ends are included; a first above last gives the empty set.
std::set<unsigned> cycle_range(unsigned first, unsigned last) {
    std::set<unsigned> cycles;
    for (unsigned c = first; c <= last; ++c) {
        cycles.insert(c);
    }
    return cycles;
}

struct bad_line_case {
    const char* name;
    // Value for $d011: bits 0 to 2 are YSCROLL and bit 4 enables the display.
    std::uint8_t control_1;
    unsigned line;
    bool is_bad;
};

class bad_line_test : public ::testing::TestWithParam<bad_line_case> {};

// The 43 cycles are three of warning, 11 to 13, in which the CPU may still finish its writes, and
// forty matrix fetches, 14 to 53, one for each text column.
TEST_P(bad_line_test, HoldsBaLowInCycles11To53) {
    const bad_line_case& row = GetParam();
    vic_chip_fixture machine;
    machine.reg(0xd011) = row.control_1;
    vic_ii chip(machine.start, machine);
    EXPECT_EQ(ba_cycles(chip, row.line), row.is_bad ? cycle_range(11, 53) : std::set<unsigned>{});
}

// A line is bad when its low three bits equal YSCROLL, it lies in $30 to $f7, and the display was
// enabled in line $30. Line $9d has low bits 5 and matches $15; $34 has 4 and does not match $1b.
// Lines $28 and $f8 match YSCROLL 0 but fall outside the range.
INSTANTIATE_TEST_SUITE_P(
    lines, bad_line_test,
    ::testing::Values(bad_line_case{"first_row", 0x1b, 0x33, true}, bad_line_case{"second_row_line", 0x1b, 0x34, false},
                      bad_line_case{"last_row", 0x1b, 0xf3, true}, bad_line_case{"display_disabled", 0x0b, 0x33, false},
                      bad_line_case{"y_scroll_0_line_30", 0x18, 0x30, true},
                      bad_line_case{"y_scroll_0_before_30", 0x18, 0x28, false},
                      bad_line_case{"y_scroll_0_after_f7", 0x18, 0xf8, false},
                      bad_line_case{"y_scroll_7_line_f7", 0x1f, 0xf7, true},
                      bad_line_case{"y_scroll_5_line_9d", 0x15, 0x9d, true}),
    [](const ::testing::TestParamInfo<bad_line_case>& param_info) { return std::string(param_info.param.name); });

// Line $33 matches YSCROLL 3 and the display is enabled by then, but the enable bit was clear
// throughout line $30, which settles the matter for the frame.
TEST(bad_line, DisplayEnabledOnlyAfterLine30AllowsNone) {
    vic_chip_fixture machine;
    machine.reg(0xd011) = 0x0b;
    vic_ii chip(machine.start, machine);
    run_to(chip, 0x31, 0);
    chip.write(0x11, 0x1b);
    EXPECT_EQ(ba_cycles(chip, 0x33), std::set<unsigned>{});
}

// The tick between the two writes is what lets the chip see the enable bit in line $30. Lines $33
// and $3b are then bad although the display is disabled again when they come.
TEST(bad_line, DisplayEnabledInOneCycleOfLine30AllowsTheFrames) {
    vic_chip_fixture machine;
    machine.reg(0xd011) = 0x0b;
    vic_ii chip(machine.start, machine);
    run_to(chip, 0x30, 20);
    chip.write(0x11, 0x1b);
    chip.tick();
    chip.write(0x11, 0x0b);
    EXPECT_EQ(ba_cycles(chip, 0x33), cycle_range(11, 53));
    EXPECT_EQ(ba_cycles(chip, 0x3b), cycle_range(11, 53));
}

// A write lands in the CPU's half of a cycle whose BA the chip has set:
// the line turns bad from the next cycle on.
TEST(bad_line, ScrollWriteMakesTheLineBadFromTheNextCycle) {
    vic_chip_fixture machine;
    vic_ii chip(machine.start, machine);
    run_to(chip, 0x34, 20);
    EXPECT_FALSE(chip.is_ba_low());
    chip.write(0x11, 0x1c);
    std::set<unsigned> cycles;
    while (chip.raster_line() == 0x34) {
        if (chip.is_ba_low()) {
            cycles.insert(chip.raster_cycle());
        }
        chip.tick();
    }
    EXPECT_EQ(cycles, cycle_range(21, 53));
}

TEST(bad_line, ScrollWriteEndsTheBadLineFromTheNextCycle) {
    vic_chip_fixture machine;
    vic_ii chip(machine.start, machine);
    run_to(chip, 0x33, 30);
    EXPECT_TRUE(chip.is_ba_low());
    chip.write(0x11, 0x1c);
    EXPECT_TRUE(chip.is_ba_low());
    chip.tick();
    EXPECT_FALSE(chip.is_ba_low());
}

// A bad line that begins mid-line: the chip leaves the idle state in the
// cycle after the write and fetches the matrix from there on, so that row 1
// shows from the column of that cycle, displaced to it.
TEST(bad_line, LateBadLineDrawsFromTheNextCycle) {
    vic_chip_fixture machine;
    // Row 0 empty; row 1 character 1, solid, in white.
    for (std::uint16_t i = 0; i < 40; ++i) {
        machine.in_bank(static_cast<std::uint16_t>(0x0400 + 40 + i)) = 1;
        machine.colors[40 + i] = 1;
    }
    for (std::uint16_t i = 0; i < 8; ++i) {
        machine.in_bank(static_cast<std::uint16_t>(0x2008 + i)) = 0xff;
    }
    machine.in_bank(0x27ff) = 0xf0;  // character $ff, row 7
    machine.cpu_bus = 0x0d;
    vic_ii chip(machine.start, machine);
    testing::run_frame(chip);
    // YSCROLL 5, written after row 0's last RC step, skips row 1's bad line
    // $3b (written in $3b itself, the line's first cycles would be bad and
    // draw it); YSCROLL 4 in cycle 34 of line $3c makes that line bad from
    // cycle 35.
    run_to(chip, 0x3a, 60);
    chip.write(0x11, 0x1d);
    run_to(chip, 0x3c, 34);
    EXPECT_FALSE(chip.is_ba_low());
    chip.write(0x11, 0x1c);
    chip.tick();
    EXPECT_TRUE(chip.is_ba_low());
    testing::finish_frame(chip);
    const indexed_image& frame = chip.frame();
    const std::size_t row = 0x3c - 16;
    // Cycle 35's graphics fetch, in its first half, is still the idle
    // state's ($3fff: 0). Its matrix fetch and the next two, while the CPU
    // still holds the bus, read code $ff (row 7: $f0) with the colour of the
    // CPU's data bus, drawn by the fetches of cycles 36-38 from frame column
    // 200; row 1's codes follow, from column 224.
    for (std::size_t x = 32; x < 352; ++x) {
        const int expected = x < 200 ? 6 : x < 224 ? (x % 8 < 4 ? 0x0d : 6) : 1;
        EXPECT_EQ(frame.at(x, row), expected) << x;
    }
}

struct sprite_ba_case {
    const char* name;
    vic_model model;
    // Bit n selects sprite n; the selected sprites share one Y, so their DMA starts and ends
    // together.
    std::uint8_t sprites;
    // BA cycles in the line of the sprites' Y (100), the next, and the
    // line after their last row (121).
    std::set<unsigned> first_line;
    std::set<unsigned> second_line;
    std::set<unsigned> line_after;
};

class sprite_ba_test : public ::testing::TestWithParam<sprite_ba_case> {};

TEST_P(sprite_ba_test, HoldsBaLowThreeCyclesAheadAndForTheFetches) {
    const sprite_ba_case& row = GetParam();
    vic_chip_fixture machine;
    machine.start.model = row.model;
    machine.reg(0xd011) = 0x0b;  // no bad lines
    for (unsigned n = 0; n < 8; ++n) {
        if ((row.sprites & (1u << n)) != 0) {
            machine.sprite(n, 100, 100, 0xc0);
        }
    }
    vic_ii chip(machine.start, machine);
    EXPECT_EQ(ba_cycles(chip, 99), std::set<unsigned>{});
    EXPECT_EQ(ba_cycles(chip, 100), row.first_line);
    EXPECT_EQ(ba_cycles(chip, 101), row.second_line);
    EXPECT_EQ(ba_cycles(chip, 120), row.second_line);
    EXPECT_EQ(ba_cycles(chip, 121), row.line_after);
    EXPECT_EQ(ba_cycles(chip, 122), std::set<unsigned>{});
}

INSTANTIATE_TEST_SUITE_P(
    sprites, sprite_ba_test,
    ::testing::Values(
        sprite_ba_case{"sprite_0", vic_model::mos6569r3, 0x01, cycle_range(54, 58), cycle_range(54, 58), {}},
        sprite_ba_case{"sprites_0_1", vic_model::mos6569r3, 0x03, cycle_range(54, 60), cycle_range(54, 60), {}},
        sprite_ba_case{"sprite_7", vic_model::mos6569r3, 0x80, {}, cycle_range(5, 9), cycle_range(5, 9)},
        sprite_ba_case{"sprite_3", vic_model::mos6569r3, 0x08, cycle_range(60, 62), {0, 1, 60, 61, 62}, {0, 1}},
        sprite_ba_case{"all_sprites", vic_model::mos6569r3, 0xff, cycle_range(54, 62),
                       [] {
                           // The eight overlapping spans form one run that crosses the line's end,
                           // so within a single line it appears as two ranges.
                           std::set<unsigned> cycles = cycle_range(0, 9);
                           cycles.merge(cycle_range(54, 62));
                           return cycles;
                       }(),
                       cycle_range(0, 9)},
        sprite_ba_case{"ntsc_sprite_0", vic_model::mos6567r8, 0x01, cycle_range(55, 59), cycle_range(55, 59), {}},
        sprite_ba_case{"ntsc_sprite_3", vic_model::mos6567r8, 0x08, cycle_range(61, 64), {0, 61, 62, 63, 64}, {0}},
        sprite_ba_case{"ntsc_sprite_7", vic_model::mos6567r8, 0x80, {}, cycle_range(4, 8), cycle_range(4, 8)},
        sprite_ba_case{
            "old_ntsc_sprite_3", vic_model::mos6567r56a, 0x08, cycle_range(61, 63), {0, 1, 61, 62, 63}, {0, 1}}),
    [](const ::testing::TestParamInfo<sprite_ba_case>& param_info) { return std::string(param_info.param.name); });

TEST(sprite_dma, TallSpriteFetchesTwiceAsManyLines) {
    vic_chip_fixture machine;
    machine.reg(0xd011) = 0x0b;
    machine.sprite(0, 100, 100, 0xc0);
    machine.reg(0xd017) = 0x01;
    vic_ii chip(machine.start, machine);
    EXPECT_EQ(ba_cycles(chip, 141), cycle_range(54, 58));
    EXPECT_EQ(ba_cycles(chip, 142), std::set<unsigned>{});
}

TEST(sprite_dma, ResumesFromTheStoredCounters) {
    vic_chip_fixture machine;
    machine.reg(0xd011) = 0x0b;
    machine.reg(0xd015) = 0x01;
    machine.reg(0xd001) = 0xf0;
    machine.start.raster_line = 40;
    machine.start.raster_cycle = 20;
    machine.start.sprite_dma = 0x01;
    // MCBASE 57: rows 19 and 20 still to fetch.
    machine.start.sprites[0] = {.mc = 60, .mc_base = 57, .expansion_flip_flop = true};
    vic_ii chip(machine.start, machine);
    EXPECT_EQ(ba_cycles(chip, 40), cycle_range(54, 58));
    EXPECT_EQ(ba_cycles(chip, 41), cycle_range(54, 58));
    EXPECT_EQ(ba_cycles(chip, 42), std::set<unsigned>{});
}

// The machine's observer keeps each write with the raster position the
// chip stood at, frame by frame.
TEST(writes, KeepsEachWriteWithItsPosition) {
    vic_chip_fixture machine;
    machine.start.raster_line = 200;
    vic_ii chip(machine.start, machine);
    frame_record& record = machine.record;
    run_to(chip, 250, 12, &machine);
    machine.write(chip, 0x20, 1);
    machine.write(chip, 0x21, 2);
    ASSERT_EQ(record.writes().size(), 2u);
    EXPECT_EQ(record.writes()[0].line, 250u);
    EXPECT_EQ(record.writes()[0].cycle, 12u);
    EXPECT_EQ(record.writes()[0].reg, 0x20);
    EXPECT_EQ(record.writes()[1].reg, 0x21);
    EXPECT_EQ(record.writes()[1].value, 2);
    run_to(chip, 0, 0, &machine);
    ASSERT_TRUE(chip.has_begun_frame());
    // The frame that ended, until the new frame's first write.
    EXPECT_EQ(record.writes().size(), 2u);
    machine.write(chip, 0x21, 3);
    ASSERT_EQ(record.writes().size(), 1u);
    run_to(chip, 0, 1, &machine);
    machine.write(chip, 0x20, 4);
    ASSERT_EQ(record.writes().size(), 2u);
    EXPECT_EQ(record.writes()[0].line, 0u);
    EXPECT_EQ(record.writes()[0].cycle, 0u);
    EXPECT_EQ(record.writes()[0].value, 3);
    EXPECT_EQ(record.writes()[1].line, 0u);
    EXPECT_EQ(record.writes()[1].cycle, 1u);
    EXPECT_EQ(record.writes()[1].value, 4);
    // A frame without writes keeps none of them.
    run_to(chip, 0, 0, &machine);
    EXPECT_EQ(record.writes().size(), 2u);
    chip.tick();
    record.cycle_ended(chip, machine);
    EXPECT_TRUE(record.writes().empty());
}

}  // namespace
}  // namespace memlens
