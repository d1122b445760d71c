// The CIA's time-of-day clock: tenths at the mains frequency through the
// divider CRA bit 7 chooses, from the stored countdown and tick count; the
// BCD carries up to the hours and their AM/PM; the alarm, the read latch
// and the stop on writing the hours.
#include "machine/cia_time_of_day.h"

#include <gtest/gtest.h>

#include "machine/cia_6526.h"

namespace memlens {
namespace {

using time_array = std::array<std::uint8_t, 4>;

constexpr mains_supply pal_mains{985248, 50};
constexpr mains_supply ntsc_mains{1022730, 60};

void run(cia_time_of_day& clock, std::uint64_t cycles, bool expects_50_hz) {
    for (std::uint64_t n = 0; n < cycles; ++n) {
        clock.tick(expects_50_hz);
    }
}

time_array time_of(const cia_time_of_day& clock) {
    return {clock.peek(0), clock.peek(1), clock.peek(2), clock.peek(3)};
}

struct rate_case {
    const char* name;
    mains_supply mains;
    bool expects_50_hz;
    std::uint64_t cycles;
    std::uint8_t tenths;
};

TEST(TimeOfDay, TenthsFollowTheMainsThroughTheDivider) {
    const rate_case cases[] = {
        {"PAL, one second", pal_mains, true, 985248, 0x10},
        {"PAL, one cycle short of it", pal_mains, true, 985247, 0x09},
        {"NTSC, one second", ntsc_mains, false, 1022730, 0x10},
        // A program that sets the 60 Hz divider on a PAL machine: 50 ticks
        // make 8 tenths.
        {"PAL mains, 60 Hz divider", pal_mains, false, 985248, 0x08},
        {"NTSC mains, 50 Hz divider", ntsc_mains, true, 1022730, 0x12},
    };
    for (const rate_case& each : cases) {
        SCOPED_TRACE(each.name);
        cia_time_of_day clock({.time = {0, 0, 0, 1}}, each.mains);
        run(clock, each.cycles, each.expects_50_hz);
        // Seconds in the high nibble of the count: 0x10 is 1.0 s.
        const time_array time = time_of(clock);
        EXPECT_EQ(time[1] * 10 + time[0], (each.tenths >> 4) * 10 + (each.tenths & 0x0f));
        EXPECT_EQ(time[3], 1);
    }
}

TEST(TimeOfDay, TheStoredCountdownAndTicksComeFirst) {
    cia_time_of_day clock({.time = {3, 0, 0, 1}, .cycles_to_tick = 10, .ticks = 4}, pal_mains);
    run(clock, 9, true);
    EXPECT_EQ(clock.peek(0), 3);
    run(clock, 1, true);
    EXPECT_EQ(clock.peek(0), 4);
}

struct carry_case {
    time_array before;
    time_array after;
};

TEST(TimeOfDay, ATenthCarriesUpToTheHours) {
    const carry_case cases[] = {
        {{0x09, 0x59, 0x59, 0x11}, {0x00, 0x00, 0x00, 0x92}},  // 11:59:59.9 AM to 12 PM
        {{0x09, 0x59, 0x59, 0x91}, {0x00, 0x00, 0x00, 0x12}},  // 11 PM to 12 AM
        {{0x09, 0x59, 0x59, 0x92}, {0x00, 0x00, 0x00, 0x81}},  // 12 PM to 1 PM
        {{0x09, 0x59, 0x59, 0x09}, {0x00, 0x00, 0x00, 0x10}},  // 9 to 10
        {{0x09, 0x09, 0x00, 0x01}, {0x00, 0x10, 0x00, 0x01}}, {{0x05, 0x00, 0x00, 0x01}, {0x06, 0x00, 0x00, 0x01}},
    };
    for (const carry_case& each : cases) {
        cia_time_of_day clock({.time = each.before, .cycles_to_tick = 1, .ticks = 4}, pal_mains);
        clock.tick(true);
        EXPECT_EQ(time_of(clock), each.after);
    }
}

TEST(TimeOfDay, ReadingTheHoursLatchesUntilTheTenths) {
    cia_time_of_day clock({.time = {0x05, 0x00, 0x00, 0x01}, .cycles_to_tick = 1, .ticks = 4}, pal_mains);
    EXPECT_EQ(clock.read(3), 0x01);
    clock.tick(true);
    EXPECT_EQ(clock.read(0), 0x05) << "still latched";
    EXPECT_EQ(clock.read(0), 0x06) << "released by the read before";
}

TEST(TimeOfDay, WritingTheHoursStopsUntilTheTenths) {
    cia_time_of_day clock({.time = {0, 0, 0, 1}, .cycles_to_tick = 1, .ticks = 4}, pal_mains);
    clock.write(3, 0x02, false);
    run(clock, 200000, true);
    EXPECT_EQ(clock.peek(0), 0);
    clock.write(0, 0x00, false);
    run(clock, 985248, true);
    EXPECT_EQ(clock.peek(1), 0x01);
    EXPECT_EQ(clock.peek(3), 0x02);
}

TEST(TimeOfDay, TheAlarmInterruptsWhenTheTimeReachesIt) {
    cia_state state;
    state.time_of_day = {0x08, 0x00, 0x00, 0x01};
    state.alarm = {0x09, 0x00, 0x00, 0x01};
    state.control_a = 0x80;
    state.interrupt_mask = 0x04;
    cia_6526 cia(state, pal_mains);
    // The tenth comes with the fifth mains tick.
    std::uint64_t cycles = 0;
    while (cia.is_interrupt_asserted() == false && cycles < 200000) {
        cia.tick();
        ++cycles;
    }
    EXPECT_TRUE(cia.is_interrupt_asserted());
    EXPECT_EQ(cia.peek(13) & 0x84, 0x84);
    EXPECT_GE(cycles, 5 * 19704u);
    EXPECT_LE(cycles, 5 * 19705u + 1);
}

}  // namespace
}  // namespace memlens
