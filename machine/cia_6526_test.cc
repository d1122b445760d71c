// The CIA 6526 cycle by cycle: the timers' periods and delays, underflows
// and their flags, the interrupt line and its acknowledgement, the mask,
// the ports, the time of day and the serial register.
#include "machine/cia_6526.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace memlens {
namespace {

// VICE's state words of a Φ2 timer that has run for a while, of one that
// stands, and of one that counts timer A's underflows.
constexpr std::uint16_t running_word = 0x0863;
constexpr std::uint16_t stopped_word = 0x0020;
constexpr std::uint16_t cascade_word = 0x0001;

constexpr std::uint8_t icr = 13;
constexpr std::uint8_t cra = 14;
constexpr std::uint8_t crb = 15;

std::uint16_t timer_a(const cia_6526& cia) {
    return static_cast<std::uint16_t>(cia.peek(4) | (cia.peek(5) << 8));
}

std::uint16_t timer_b(const cia_6526& cia) {
    return static_cast<std::uint16_t>(cia.peek(6) | (cia.peek(7) << 8));
}

cia_state running_a(std::uint16_t counter, std::uint16_t latch, std::uint8_t control, std::uint8_t mask) {
    cia_state state;
    state.timer_a = counter;
    state.latch_a = latch;
    state.control_a = control;
    state.timer_a_state = running_word;
    state.interrupt_mask = mask;
    return state;
}

// The counter after each of `ticks` ticks.
std::vector<std::uint16_t> timer_a_after_ticks(cia_6526& cia, int ticks) {
    std::vector<std::uint16_t> values;
    for (int i = 0; i < ticks; ++i) {
        cia.tick();
        values.push_back(timer_a(cia));
    }
    return values;
}

TEST(Cia6526, ContinuousTimerACountsThroughZeroAndReloads) {
    cia_6526 cia(running_a(3, 5, 0x01, 0x00));
    const std::vector<std::uint16_t> expected = {2, 1, 0, 5, 4, 3, 2, 1, 0, 5, 4};
    EXPECT_EQ(timer_a_after_ticks(cia, 11), expected);
}

TEST(Cia6526, ContinuousTimerAUnderflowsEveryLatchPlusOneCycles) {
    // The KERNAL's 60 Hz interrupt on a PAL machine: latch $4025.
    constexpr std::uint16_t latch = 0x4025;
    cia_6526 cia(running_a(0, latch, 0x01, 0x00));
    std::vector<int> underflows;
    for (int tick = 1; tick <= 3 * (latch + 1) + 1; ++tick) {
        cia.tick();
        if ((cia.read(icr) & 0x01) != 0) {
            underflows.push_back(tick);
        }
    }
    const std::vector<int> expected = {1, 1 + (latch + 1), 1 + 2 * (latch + 1), 1 + 3 * (latch + 1)};
    EXPECT_EQ(underflows, expected);
}

TEST(Cia6526, InterruptLineAssertsOneTickAfterTheUnderflowFlag) {
    cia_6526 cia(running_a(1, 9, 0x01, 0x01));
    cia.tick();  // 1 -> 0
    EXPECT_EQ(cia.peek(icr), 0x00);
    cia.tick();  // the underflow
    EXPECT_EQ(timer_a(cia), 9);
    EXPECT_EQ(cia.peek(icr), 0x81);
    EXPECT_FALSE(cia.is_interrupt_asserted());
    cia.tick();
    EXPECT_TRUE(cia.is_interrupt_asserted());
    cia.tick();
    EXPECT_TRUE(cia.is_interrupt_asserted());
}

TEST(Cia6526, MaskedOutUnderflowSetsTheFlagButNotTheLine) {
    cia_6526 cia(running_a(1, 9, 0x01, 0x00));
    for (int tick = 0; tick < 8; ++tick) {
        cia.tick();
        EXPECT_FALSE(cia.is_interrupt_asserted()) << "tick " << tick;
    }
    EXPECT_EQ(cia.peek(icr), 0x01);
}

TEST(Cia6526, ReadingTheIcrClearsTheFlagsAndReleasesTheLine) {
    cia_6526 cia(running_a(0, 9, 0x01, 0x01));
    cia.tick();
    cia.tick();
    ASSERT_TRUE(cia.is_interrupt_asserted());
    EXPECT_EQ(cia.peek(icr), 0x81);
    EXPECT_EQ(cia.read(icr), 0x81);
    EXPECT_FALSE(cia.is_interrupt_asserted());
    EXPECT_EQ(cia.read(icr), 0x00);
    cia.tick();
    EXPECT_FALSE(cia.is_interrupt_asserted());
}

TEST(Cia6526, ReadingTheIcrBeforeTheLineAssertsCancelsIt) {
    cia_6526 cia(running_a(0, 9, 0x01, 0x01));
    cia.tick();
    EXPECT_EQ(cia.read(icr), 0x81);
    for (int tick = 0; tick < 3; ++tick) {
        cia.tick();
        EXPECT_FALSE(cia.is_interrupt_asserted());
    }
}

TEST(Cia6526, PeekLeavesTheFlagsAndTheLine) {
    cia_6526 cia(running_a(0, 9, 0x01, 0x01));
    cia.tick();
    cia.tick();
    EXPECT_EQ(cia.peek(icr), 0x81);
    EXPECT_EQ(cia.peek(icr), 0x81);
    EXPECT_TRUE(cia.is_interrupt_asserted());
}

TEST(Cia6526, OneShotTimerStopsAtItsUnderflow) {
    cia_6526 cia(running_a(2, 4, 0x09, 0x00));
    const std::vector<std::uint16_t> expected = {1, 0, 4, 4, 4, 4, 4, 4};
    EXPECT_EQ(timer_a_after_ticks(cia, 8), expected);
    EXPECT_EQ(cia.peek(cra), 0x08);
    EXPECT_EQ(cia.read(icr), 0x01);
    EXPECT_EQ(cia.read(icr), 0x00);
}

TEST(Cia6526, StartedTimerCountsFromTheSecondCycleAfterTheWrite) {
    cia_state state;
    state.timer_a = 10;
    state.latch_a = 10;
    state.timer_a_state = stopped_word;
    cia_6526 cia(state);
    cia.write(cra, 0x01);
    const std::vector<std::uint16_t> expected = {10, 10, 9, 8, 7};
    EXPECT_EQ(timer_a_after_ticks(cia, 5), expected);
}

TEST(Cia6526, StoppedTimerCountsTheTwoCountsOnTheirWay) {
    cia_6526 cia(running_a(10, 10, 0x01, 0x00));
    cia.write(cra, 0x00);
    const std::vector<std::uint16_t> expected = {9, 8, 8, 8};
    EXPECT_EQ(timer_a_after_ticks(cia, 4), expected);
}

TEST(Cia6526, ForceLoadTakesTheLatchInPlaceOfACountAndReadsBackZero) {
    cia_6526 cia(running_a(100, 7, 0x01, 0x00));
    cia.write(cra, 0x11);
    EXPECT_EQ(cia.peek(cra), 0x01);
    const std::vector<std::uint16_t> expected = {7, 6, 5};
    EXPECT_EQ(timer_a_after_ticks(cia, 3), expected);
}

TEST(Cia6526, ForceLoadOfAStoppedTimer) {
    cia_state state;
    state.timer_a = 100;
    state.latch_a = 7;
    cia_6526 cia(state);
    cia.write(cra, 0x10);
    EXPECT_EQ(cia.peek(cra), 0x00);
    const std::vector<std::uint16_t> expected = {7, 7, 7};
    EXPECT_EQ(timer_a_after_ticks(cia, 3), expected);
}

TEST(Cia6526, HighLatchByteLoadsOnlyAStoppedTimer) {
    cia_state state;
    state.timer_a = 100;
    state.latch_a = 0;
    cia_6526 stopped(state);
    stopped.write(4, 0x34);
    stopped.tick();
    EXPECT_EQ(timer_a(stopped), 100);
    stopped.write(5, 0x12);
    stopped.tick();
    EXPECT_EQ(timer_a(stopped), 0x1234);

    cia_6526 running(running_a(2, 9, 0x01, 0x00));
    running.write(4, 0x03);
    running.write(5, 0x00);
    const std::vector<std::uint16_t> expected = {1, 0, 3, 2, 1, 0, 3};
    EXPECT_EQ(timer_a_after_ticks(running, 7), expected);
}

TEST(Cia6526, TimerACountingCntStandsStill) {
    cia_state state = running_a(5, 5, 0x21, 0x00);
    state.timer_a_state = 0;
    cia_6526 cia(state);
    const std::vector<std::uint16_t> expected = {5, 5, 5};
    EXPECT_EQ(timer_a_after_ticks(cia, 3), expected);
}

struct timer_b_input_case {
    const char* name;
    std::uint8_t control_b;
    std::uint16_t state_word;
    // The ticks at which timer B underflows, among the first 24.
    std::vector<int> underflows;
};

TEST(Cia6526, TimerBCountsPhi2OrTimerAUnderflows) {
    // Timer A: latch 2, counter 2, underflows at ticks 3, 6, 9 ... Timer B:
    // counter 1, latch 3. Counting A, each count arrives two ticks after
    // A's underflow: 1 -> 0 at tick 5, the underflow at 8, then every 12.
    const timer_b_input_case cases[] = {
        {"timer A underflows", 0x41, cascade_word, {8, 20}},
        {"timer A underflows while CNT is high", 0x61, cascade_word, {8, 20}},
        {"CNT edges, of which there are none", 0x21, cascade_word, {}},
        {"phi2", 0x01, running_word, {2, 6, 10, 14, 18, 22}},
        {"stopped", 0x40, 0, {}},
    };
    for (const timer_b_input_case& row : cases) {
        SCOPED_TRACE(row.name);
        cia_state state = running_a(2, 2, 0x01, 0x00);
        state.timer_b = 1;
        state.latch_b = 3;
        state.control_b = row.control_b;
        state.timer_b_state = row.state_word;
        cia_6526 cia(state);
        std::vector<int> underflows;
        for (int tick = 1; tick <= 24; ++tick) {
            cia.tick();
            if ((cia.read(icr) & 0x02) != 0) {
                underflows.push_back(tick);
            }
        }
        EXPECT_EQ(underflows, row.underflows);
    }
}

TEST(Cia6526, TimerBUnderflowAssertsTheLineWithItsMask) {
    cia_state state;
    state.timer_b = 0;
    state.latch_b = 5;
    state.control_b = 0x01;
    state.timer_b_state = running_word;
    state.interrupt_mask = 0x02;
    cia_6526 cia(state);
    cia.tick();
    EXPECT_EQ(cia.peek(icr), 0x82);
    EXPECT_EQ(timer_b(cia), 5);
    EXPECT_FALSE(cia.is_interrupt_asserted());
    cia.tick();
    EXPECT_TRUE(cia.is_interrupt_asserted());
}

struct mask_write_case {
    const char* name;
    std::uint8_t mask;
    std::uint8_t written;
    // Whether a set flag is enabled after the write.
    bool is_enabled;
};

TEST(Cia6526, IcrWritesSetOrClearTheMaskBitsGiven) {
    // Every flag is set; the line has not asserted.
    const mask_write_case cases[] = {
        {"bit 7 set enables", 0x00, 0x81, true},
        {"bit 7 set with no bits leaves the mask", 0x1f, 0x80, true},
        {"bit 7 clear clears the bits given", 0x01, 0x01, false},
        {"bit 7 clear keeps the other bits", 0x03, 0x01, true},
        {"bit 7 clear with every bit", 0x1f, 0x7f, false},
        {"bit 7 set enables the alarm flag", 0x00, 0x84, true},
    };
    for (const mask_write_case& row : cases) {
        SCOPED_TRACE(row.name);
        cia_state state;
        state.interrupt_flags = 0x1f;
        state.interrupt_mask = row.mask;
        state.is_interrupt_asserted = false;
        cia_6526 cia(state);
        cia.write(icr, row.written);
        EXPECT_EQ(cia.peek(icr), row.is_enabled ? 0x9f : 0x1f);
        EXPECT_FALSE(cia.is_interrupt_asserted());
        cia.tick();
        EXPECT_EQ(cia.is_interrupt_asserted(), row.is_enabled);
    }
}

TEST(Cia6526, ClearingTheMaskLeavesAnAssertedLineUntilTheIcrIsRead) {
    cia_state state;
    state.interrupt_flags = 0x81;
    state.interrupt_mask = 0x01;
    state.is_interrupt_asserted = true;
    cia_6526 cia(state);
    cia.write(icr, 0x7f);
    cia.tick();
    EXPECT_TRUE(cia.is_interrupt_asserted());
    EXPECT_EQ(cia.read(icr), 0x81);
    EXPECT_FALSE(cia.is_interrupt_asserted());
}

struct start_case {
    const char* name;
    cia_state state;
    bool is_asserted_at_once;
    bool is_asserted_after_a_tick;
};

TEST(Cia6526, StartsWithTheStoredInterruptLine) {
    cia_state asserted;
    asserted.interrupt_flags = 0x81;
    asserted.interrupt_mask = 0x01;
    asserted.is_interrupt_asserted = true;
    cia_state about_to_assert = asserted;
    about_to_assert.is_interrupt_asserted = false;
    cia_state masked_out = about_to_assert;
    masked_out.interrupt_mask = 0x02;
    const start_case cases[] = {
        {"asserted", asserted, true, true},
        {"an enabled flag set, the line not yet", about_to_assert, false, true},
        {"a flag masked out", masked_out, false, false},
    };
    for (const start_case& row : cases) {
        SCOPED_TRACE(row.name);
        cia_6526 cia(row.state);
        EXPECT_EQ(cia.is_interrupt_asserted(), row.is_asserted_at_once);
        cia.tick();
        EXPECT_EQ(cia.is_interrupt_asserted(), row.is_asserted_after_a_tick);
    }
}

struct state_word_case {
    const char* name;
    std::uint8_t control;
    std::uint16_t state_word;
    std::vector<std::uint16_t> counter_after_ticks;
};

TEST(Cia6526, TimerStateWordSaysWhichCountsAreOnTheirWay) {
    const state_word_case cases[] = {
        {"running", 0x01, running_word, {9, 8, 7}},
        {"no word, started", 0x01, 0x0000, {9, 8, 7}},
        {"no word, stopped", 0x00, 0x0000, {10, 10, 10}},
        {"just started", 0x01, 0x0021, {10, 10, 9}},
        {"started a cycle earlier", 0x01, 0x0063, {10, 9, 8}},
        {"just stopped", 0x00, 0x0862, {9, 8, 8}},
        {"a load on its way", 0x00, 0x00a0, {20, 20, 20}},
    };
    for (const state_word_case& row : cases) {
        SCOPED_TRACE(row.name);
        cia_state state;
        state.timer_a = 10;
        state.latch_a = 20;
        state.control_a = row.control;
        state.timer_a_state = row.state_word;
        cia_6526 cia(state);
        EXPECT_EQ(timer_a_after_ticks(cia, 3), row.counter_after_ticks);
    }
}

struct port_case {
    const char* name;
    std::uint8_t latch;
    std::uint8_t direction;
    std::uint8_t input;
    std::uint8_t pins;
};

TEST(Cia6526, PortsReadTheLatchOnOutputsAndTheInputElsewhere) {
    const port_case cases[] = {
        {"all outputs", 0x5a, 0xff, 0x00, 0x5a},
        {"all inputs", 0x5a, 0x00, 0xc3, 0xc3},
        {"mixed", 0xf0, 0x3c, 0x0f, 0x33},
        {"inputs pulled up", 0x00, 0x0f, 0xff, 0xf0},
    };
    for (const port_case& row : cases) {
        SCOPED_TRACE(row.name);
        cia_6526 cia{cia_state{}};
        cia.write(0, row.latch);
        cia.write(2, row.direction);
        cia.set_port_a_input(row.input);
        cia.write(1, row.latch);
        cia.write(3, row.direction);
        cia.set_port_b_input(row.input);
        EXPECT_EQ(cia.port_a_pins(), row.pins);
        EXPECT_EQ(cia.read(0), row.pins);
        EXPECT_EQ(cia.port_b_pins(), row.pins);
        EXPECT_EQ(cia.read(1), row.pins);
        EXPECT_EQ(cia.read(2), row.direction);
        EXPECT_EQ(cia.read(3), row.direction);
    }
}

TEST(Cia6526, InputsDefaultToAllHigh) {
    cia_6526 cia{cia_state{}};
    EXPECT_EQ(cia.port_a_pins(), 0xff);
    EXPECT_EQ(cia.port_b_pins(), 0xff);
}

TEST(Cia6526, Cia2PortABankBits) {
    // The KERNAL's set-up: bits 0-1 outputs; the VIC-II's bank is their
    // inverse, so latch 3 selects bank 0 and latch 0 bank 3.
    cia_state state;
    state.direction_a = 0x3f;
    for (std::uint8_t latch = 0; latch < 4; ++latch) {
        state.port_a = static_cast<std::uint8_t>(0x94 | latch);
        cia_6526 cia(state);
        EXPECT_EQ(cia.port_a_pins() & 0x03, latch);
    }
    // Bits 0-1 as inputs are pulled up: bank 0.
    state.direction_a = 0x00;
    state.port_a = 0x00;
    cia_6526 inputs(state);
    EXPECT_EQ(inputs.port_a_pins() & 0x03, 0x03);
}

// The clock moves by tenths of seconds: a hundred cycles leave it as it
// was (cia_time_of_day_test.cc runs it for seconds).
TEST(Cia6526, TimeOfDayKeepsItsBits) {
    cia_state state;
    state.time_of_day = {0x05, 0x59, 0x30, 0x91};
    state.alarm = {0x01, 0x02, 0x03, 0x04};
    cia_6526 cia(state);
    for (int tick = 0; tick < 100; ++tick) {
        cia.tick();
    }
    EXPECT_EQ(cia.read(8), 0x05);
    EXPECT_EQ(cia.read(9), 0x59);
    EXPECT_EQ(cia.read(10), 0x30);
    EXPECT_EQ(cia.read(11), 0x91);
    cia.write(11, 0xff);
    cia.write(10, 0xff);
    cia.write(9, 0xff);
    cia.write(8, 0xff);
    // Reading the hours above latched the time: reads give it until the
    // tenths are read, then what the registers now hold.
    EXPECT_EQ(cia.read(11), 0x91);
    EXPECT_EQ(cia.read(8), 0x05);
    EXPECT_EQ(cia.read(11), 0x9f);
    EXPECT_EQ(cia.read(10), 0x7f);
    EXPECT_EQ(cia.read(9), 0x7f);
    EXPECT_EQ(cia.read(8), 0x0f);
    EXPECT_EQ(cia.peek(icr), 0x00);
}

TEST(Cia6526, TimeOfDayWrittenToTheAlarmSetsTheAlarmFlag) {
    cia_state state;
    state.time_of_day = {0x01, 0x02, 0x03, 0x04};
    state.interrupt_mask = 0x04;
    cia_6526 cia(state);
    cia.write(crb, 0x80);
    cia.write(11, 0x04);
    cia.write(10, 0x03);
    cia.write(9, 0x02);
    EXPECT_EQ(cia.peek(icr), 0x00);
    cia.write(8, 0x01);
    EXPECT_EQ(cia.peek(icr), 0x84);
    // The alarm's writes leave the time as it was.
    EXPECT_EQ(cia.read(11), 0x04);
    cia.tick();
    EXPECT_TRUE(cia.is_interrupt_asserted());
}

TEST(Cia6526, SerialRegisterKeepsItsValue) {
    cia_6526 cia{cia_state{}};
    cia.write(12, 0xa5);
    cia.tick();
    EXPECT_EQ(cia.read(12), 0xa5);
}

// Between the accesses the timers and the clock run without a look: what a
// first look at any cycle finds is what the cycles before it made.
TEST(Cia6526, ALookAfterManyUnwatchedCyclesFindsWhatTheyMade) {
    // Timer A continuous from 50 with latch 99 (underflows at ticks 51, 151,
    // ...), timer B counting them from 1000 two ticks after each, timer A's
    // interrupt enabled, and a mains of 50 ticks a second on a 1000 Hz clock
    // (a tenth every 100 cycles).
    cia_state state = running_a(50, 99, 0x81, 0x01);
    state.timer_b = 1000;
    state.latch_b = 1000;
    state.control_b = 0x41;
    state.timer_b_state = cascade_word;
    state.time_of_day = {0x00, 0x00, 0x00, 0x01};
    // The cycles one tick at a time, or each run of quiet ticks passed at
    // once as a machine passes them.
    for (const bool passes_quiet_runs : {false, true})
        for (const int cycles : {1, 10, 50, 51, 52, 53, 149, 150, 151, 152, 153, 999, 1000, 12345}) {
            SCOPED_TRACE(cycles);
            SCOPED_TRACE(passes_quiet_runs ? "quiet runs passed at once" : "one tick at a time");
            cia_6526 cia(state, mains_supply{.clock_hz = 1000, .frequency_hz = 50});
            std::uint32_t runs_passed = 0;
            for (int tick = 0; tick < cycles;) {
                const auto quiet =
                    std::min<std::uint32_t>(cia.quiet_ticks(), static_cast<std::uint32_t>(cycles - tick));
                if (passes_quiet_runs && quiet != 0) {
                    cia.pass_quiet_ticks(quiet);
                    tick += static_cast<int>(quiet);
                    runs_passed += 1;
                    continue;
                }
                cia.tick();
                tick += 1;
            }
            // A long run has quiet ticks to pass.
            if (passes_quiet_runs && cycles >= 1000) {
                EXPECT_NE(runs_passed, 0u);
            }
            const int expected_a = cycles <= 50 ? 50 - cycles : 99 - (cycles - 51) % 100;
            const int underflows_counted = cycles < 53 ? 0 : (cycles - 53) / 100 + 1;
            EXPECT_EQ(timer_a(cia), expected_a);
            EXPECT_EQ(timer_b(cia), 1000 - underflows_counted);
            EXPECT_EQ(cia.is_interrupt_asserted(), cycles >= 52);
            const int tenths = cycles / 100;
            EXPECT_EQ(cia.read(8), tenths % 10);
            EXPECT_EQ(cia.read(9), (tenths / 10 / 10) * 16 + (tenths / 10) % 10);
            EXPECT_EQ(cia.read(icr), cycles >= 51 ? 0x81 : 0x00);
            // And the next tick goes on from there.
            cia.tick();
            EXPECT_EQ(timer_a(cia), cycles < 50 ? 49 - cycles : 99 - (cycles + 1 - 51) % 100);
        }
}

TEST(Cia6526, OnlyTheLowFourAddressBitsCount) {
    cia_6526 cia(running_a(0x1234, 0x1234, 0x00, 0x00));
    EXPECT_EQ(cia.read(0x14), 0x34);
    EXPECT_EQ(cia.read(0xf5), 0x12);
    cia.write(0x12, 0x0f);
    EXPECT_EQ(cia.read(2), 0x0f);
}

}  // namespace
}  // namespace memlens
