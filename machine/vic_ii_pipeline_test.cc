// The chip's delays, pinned cycle by cycle on small frames built in code:
// XSCROLL taken with the graphics fetched after its write, a sprite's X
// reaching the pixels from the next cycle, the light pen latching the
// cycle after its line goes low, and the border flip-flops a snapshot
// stores.
#include <gtest/gtest.h>

#include <string>

#include "machine/testing/vic_chip_fixture.h"
#include "machine/vic_ii.h"

namespace memlens {
namespace {

using testing::finish_frame;
using testing::run_frame;
using testing::run_to;
using testing::vic_chip_fixture;

constexpr std::size_t row_of(unsigned line) {
    return line - 16;
}

// A write to $d016 in cycle 30's access: the shifter takes each column at
// pixel XSCROLL two cycles after its fetch, with the XSCROLL the pipeline
// took once the cycle after the fetch drew; so column 15, fetched in cycle
// 30 itself, already loads at pixel 4 of cycle 32's group (x 156), and
// column 14 still at pixel 0 of cycle 31's.
TEST(xscroll, TakesEffectWithTheColumnFetchedInItsCycle) {
    vic_chip_fixture machine;
    machine.fill_with_noise(0x5eed);
    vic_chip_fixture scrolled = machine;
    scrolled.reg(0xd016) = 0x0c;
    const indexed_image before = machine.rendered();
    const indexed_image after = scrolled.rendered();
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    run_to(chip, 100, 30);
    chip.write(0x16, 0x0c);
    finish_frame(chip);
    const std::size_t y = row_of(100);
    for (std::size_t x = 32; x < 352; ++x) {
        // Column 14 leaves at x 151; pixels 152-155 wait for column 15.
        const std::uint8_t expected = x < 152 ? before.at(x, y) : x < 156 ? std::uint8_t{0x06} : after.at(x, y);
        EXPECT_EQ(chip.frame().at(x, y), expected) << x;
    }
}

// A sprite's X written in cycle 20 is the one its line matches: the pipe
// takes it with that cycle's pixels, long before the sprite's X comes.
TEST(sprite_x, WrittenEarlyInTheLineMovesTheSpriteOnThatLine) {
    vic_chip_fixture machine;
    machine.sprite(0, 200, 100, 0xc0);
    for (std::uint16_t i = 0; i < 63; ++i) {
        machine.in_bank(static_cast<std::uint16_t>(0x3000 + i)) = 0xff;
    }
    vic_ii chip(machine.start, machine);
    run_frame(chip);
    run_to(chip, 110, 20);
    chip.write(0x00, 100);
    finish_frame(chip);
    const indexed_image& frame = chip.frame();
    // Frame x is sprite X + 8.
    EXPECT_EQ(frame.at(208, row_of(109)), 0x08);
    EXPECT_EQ(frame.at(108, row_of(109)), 0x06);
    EXPECT_EQ(frame.at(108, row_of(110)), 0x08);
    EXPECT_EQ(frame.at(131, row_of(110)), 0x08);
    EXPECT_EQ(frame.at(132, row_of(110)), 0x06);
    EXPECT_EQ(frame.at(208, row_of(110)), 0x06);
}

struct light_pen_case {
    const char* name;
    vic_model model;
    // $d013 for a line that goes low in cycle 20's access: half the X of
    // cycle 21's first pixel, and the pixels the model sees late.
    std::uint8_t x;
};

class light_pen_test : public ::testing::TestWithParam<light_pen_case> {};

TEST_P(light_pen_test, LatchesTheNextCycleOnceAFrameAndAgainAtItsStart) {
    const light_pen_case& row = GetParam();
    vic_chip_fixture machine;
    machine.start.model = row.model;
    machine.start.interrupt_mask = 0x08;
    vic_ii chip(machine.start, machine);
    run_to(chip, 100, 20);
    chip.set_light_pen_line(true);
    chip.tick();
    EXPECT_EQ(chip.read(0x13), row.x);
    EXPECT_EQ(chip.read(0x14), 100);
    EXPECT_EQ(chip.read(0x19) & 0x08, 0x08);
    chip.write(0x19, 0x08);
    // Once a frame: a second edge in the frame latches nothing.
    run_to(chip, 120, 30);
    chip.set_light_pen_line(false);
    chip.tick();
    chip.set_light_pen_line(true);
    chip.tick();
    EXPECT_EQ(chip.read(0x14), 100);
    EXPECT_EQ(chip.read(0x19) & 0x08, 0);
    // Held low into the next frame, it latches in line 0's second cycle.
    run_to(chip, 0, 1);
    EXPECT_EQ(chip.read(0x14), 0);
    EXPECT_EQ(chip.read(0x13), timing_of(row.model).cycles_per_line == 65 ? 0xd5 : 0xd1);
}

// Cycle 21's first pixel stands at X $18 + 8 * (21 - 16) = $40 on every
// line layout: $20 + 2 on the NMOS chips, + 1 on the 8565 and 8562.
INSTANTIATE_TEST_SUITE_P(models, light_pen_test,
                         ::testing::Values(light_pen_case{"mos6569", vic_model::mos6569r3, 0x22},
                                           light_pen_case{"mos8565", vic_model::mos8565, 0x21},
                                           light_pen_case{"mos6567", vic_model::mos6567r8, 0x22},
                                           light_pen_case{"mos8562", vic_model::mos8562, 0x21}),
                         [](const ::testing::TestParamInfo<light_pen_case>& param_info) {
                             return std::string(param_info.param.name);
                         });

// A border opened frames ago (RSEL switched off before line 251) stays
// open over the top lines whatever DEN and RSEL say there: the snapshot's
// flip-flops, not the rule, start the chip.
TEST(border_latches, AnOpenedBorderStaysOpenFromTheSnapshot) {
    vic_chip_fixture machine;
    machine.start.raster_line = 300;
    machine.reg(0xd011) = 0x93;  // 24 rows: no bottom compare at line 251
    vic_record_state::sequencer_latches latches;
    latches.is_vertical_border = false;
    latches.sets_vertical_border = false;
    latches.is_main_border = false;
    vic_chip_fixture opened = machine;
    opened.start.latches = latches;
    vic_ii closed_chip(machine.start, machine);
    vic_ii open_chip(opened.start, opened);
    finish_frame(closed_chip);
    finish_frame(open_chip);
    run_to(closed_chip, 40, 0);
    run_to(open_chip, 40, 0);
    // Line 30, above the window: the idle state's byte ($3fff: 0) on the
    // background where the border stayed open; the border where it closed.
    EXPECT_EQ(closed_chip.frame().at(100, row_of(30)), 0x0e);
    EXPECT_EQ(open_chip.frame().at(100, row_of(30)), 0x06);
    // The side border closes and opens on every line all the same.
    EXPECT_EQ(open_chip.frame().at(10, row_of(30)), 0x0e);
}

}  // namespace
}  // namespace memlens
