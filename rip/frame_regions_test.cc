// The video setups of a frame, line by line, from small records built
// here: the registers it began with, its writes and its bank switches.
#include "rip/frame_regions.h"

#include <gtest/gtest.h>

namespace memlens {
namespace {

// A frame that began in `control_1`, `control_2`, `memory` ($d011, $d016,
// $d018) in bank $4000, with `writes` and `switches`.
frame_replay frame(std::uint8_t control_1, std::uint8_t control_2, std::uint8_t memory,
                   std::vector<register_write> writes = {}, std::vector<bank_switch> switches = {}) {
    frame_replay replay;
    replay.start_registers[0x11] = control_1;
    replay.start_registers[0x16] = control_2;
    replay.start_registers[0x18] = memory;
    replay.start_registers[0x21] = 6;
    replay.start_bank = 0x4000;
    replay.writes = std::move(writes);
    replay.bank_switches = std::move(switches);
    return replay;
}

struct expected_region {
    unsigned first_line;
    unsigned last_line;
    unsigned first_row;
    unsigned last_row;
    bool is_bitmap;
    bool is_multicolor;
    std::uint16_t bank;
    std::uint16_t screen;
    std::uint16_t data;
};

struct regions_case {
    const char* name;
    frame_replay replay;
    std::vector<expected_region> regions;
};

TEST(FrameRegions, RunsOfLinesWithOneSetup) {
    const regions_case cases[] = {
        {"one text screen", frame(0x1b, 0x08, 0x14), {{51, 250, 0, 24, false, false, 0x4000, 0x4400, 0x5000}}},
        // The split sample's switch: $d016, $d011 and $d018 at cycles 1, 5
        // and 9 of line 147, before the line's first fetch.
        {"hires over text",
         frame(0x3b, 0x08, 0x08, {{147, 1, 0x16, 0x08}, {147, 5, 0x11, 0x1b}, {147, 9, 0x18, 0x12}}),
         {{51, 146, 0, 11, true, false, 0x4000, 0x4000, 0x6000},
          {147, 250, 12, 24, false, false, 0x4000, 0x4400, 0x4800}}},
        // A write after the line's first fetch counts from the next line.
        {"late write",
         frame(0x3b, 0x18, 0x18, {{100, 16, 0x11, 0x1b}}),
         {{51, 100, 0, 6, true, true, 0x4000, 0x4400, 0x6000}, {101, 250, 6, 24, false, true, 0x4000, 0x4400, 0x6000}}},
        // CIA2 moves the chip to bank 2 at line 120.
        {"bank switch",
         frame(0x1b, 0x08, 0x14, {}, {{120, 3, 0x8000}}),
         {{51, 119, 0, 8, false, false, 0x4000, 0x4400, 0x5000},
          {120, 250, 8, 24, false, false, 0x8000, 0x8400, 0x9000}}},
        // A text screen's background is part of its setup; a bitmap's is not.
        {"text colours",
         frame(0x1b, 0x08, 0x14, {{80, 62, 0x21, 2}}),
         {{51, 80, 0, 3, false, false, 0x4000, 0x4400, 0x5000},
          {81, 250, 3, 24, false, false, 0x4000, 0x4400, 0x5000}}},
        {"bitmap colours",
         frame(0x3b, 0x18, 0x18, {{80, 62, 0x21, 2}, {160, 62, 0x21, 9}}),
         {{51, 250, 0, 24, true, true, 0x4000, 0x4400, 0x6000}}},
        // Writes of the frame's top border and bottom count where they stand.
        {"outside the window",
         frame(0x1b, 0x08, 0x14, {{10, 5, 0x18, 0x18}, {260, 5, 0x11, 0x3b}}),
         {{51, 250, 0, 24, false, false, 0x4000, 0x4400, 0x6000}}},
    };
    for (const regions_case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::vector<frame_region> regions = regions_of(window_line_setups(row.replay));
        ASSERT_EQ(regions.size(), row.regions.size());
        for (std::size_t k = 0; k < regions.size(); ++k) {
            SCOPED_TRACE(k);
            const expected_region& want = row.regions[k];
            EXPECT_EQ(regions[k].first_line, want.first_line);
            EXPECT_EQ(regions[k].last_line, want.last_line);
            EXPECT_EQ(regions[k].first_row, want.first_row);
            EXPECT_EQ(regions[k].last_row, want.last_row);
            EXPECT_EQ(regions[k].setup.is_bitmap, want.is_bitmap);
            EXPECT_EQ(regions[k].setup.is_multicolor, want.is_multicolor);
            EXPECT_EQ(regions[k].setup.bank, want.bank);
            EXPECT_EQ(regions[k].setup.screen, want.screen);
            EXPECT_EQ(regions[k].setup.data, want.data);
        }
    }
}

TEST(FrameRegions, AWriteWithinTheFetchesMarksItsLine) {
    const std::vector<line_setup> lines = window_line_setups(frame(0x3b, 0x08, 0x18, {{100, 30, 0x18, 0x28}}));
    for (const line_setup& line : lines) {
        EXPECT_EQ(line.changes_within, line.line == 100) << line.line;
    }
}

// An FLI program's writes: from line 50 on, $d021 at cycle 61 of the line
// before, $d018 at 4 and $d011 at 13 (a bad line forced on each), screen
// (r % 8) for pixel row r, through line `last`; `screen_of` may change the
// sequence.
frame_replay fli_frame(
    std::uint8_t control_2, unsigned last = last_bad_line,
    unsigned (*screen_of)(unsigned row) = [](unsigned row) { return row % 8; }) {
    std::vector<register_write> writes;
    for (unsigned line = window_first_line; line <= last; ++line) {
        const unsigned row = line - window_first_line;
        writes.push_back({line - 1, 61, 0x21, static_cast<std::uint8_t>(row % 16)});
        writes.push_back({line, 4, 0x18, static_cast<std::uint8_t>((screen_of(row) << 4) | 0x08)});
        writes.push_back({line, 13, 0x11, static_cast<std::uint8_t>(0x38 | (line & 7))});
    }
    return frame(0x3b, control_2, 0x08, writes);
}

TEST(FrameRegions, AnFliFrameIsOnePictureOfEightScreens) {
    for (const std::uint8_t control_2 : {std::uint8_t{0x18}, std::uint8_t{0x08}}) {
        const fli_finding found = find_fli(window_line_setups(fli_frame(control_2)));
        ASSERT_TRUE(found.picture.has_value()) << found.near_miss;
        EXPECT_EQ(found.picture->kind, control_2 == 0x18 ? picture_kind::fli : picture_kind::afli);
        EXPECT_EQ(found.picture->bitmap, 0x6000);
        for (unsigned k = 0; k < 8; ++k) {
            EXPECT_EQ(found.picture->screens[k], 0x4000 + k * 0x400);
        }
        EXPECT_EQ(found.picture->backgrounds[0], 0);
        EXPECT_EQ(found.picture->backgrounds[17], 1);
        // Past line $f7 no bad line shows a new screen: the last one's
        // colours stand.
        EXPECT_EQ(found.picture->shown_screens[196], 0x4000 + 4 * 0x400);
        EXPECT_EQ(found.picture->shown_screens[197], 0x4000 + 4 * 0x400);
        EXPECT_EQ(found.picture->shown_screens[199], 0x4000 + 4 * 0x400);
    }
}

TEST(FrameRegions, NearlyFliIsNamedWhyNot) {
    struct near_case {
        const char* name;
        frame_replay replay;
        const char* near_miss;
    };
    const near_case cases[] = {
        {"another sequence",
         fli_frame(0x18, last_bad_line, [](unsigned row) { return row < 100 ? row % 8 : 7 - row % 8; }),
         "pixel row 100 (line 151) takes another screen than pixel row 4"},
        {"a partial FLI area", fli_frame(0x18, 150), "pixel row 100 (line 151) is not a bad line"},
    };
    for (const near_case& row : cases) {
        SCOPED_TRACE(row.name);
        const fli_finding found = find_fli(window_line_setups(row.replay));
        EXPECT_FALSE(found.picture.has_value());
        EXPECT_EQ(found.near_miss, row.near_miss);
    }
    // A plain bitmap, a split: not near an FLI picture at all.
    EXPECT_EQ(find_fli(window_line_setups(frame(0x3b, 0x18, 0x18))).near_miss, "");
    EXPECT_EQ(find_fli(window_line_setups(frame(0x3b, 0x08, 0x08, {{147, 9, 0x18, 0x12}}))).near_miss, "");
}

// A multicolour bitmap frame in bank 1 with $d016's x-scroll `scroll` and
// $d018 `memory`, background `background`.
frame_replay still_bitmap(unsigned scroll, std::uint8_t memory, std::uint8_t background = 6) {
    frame_replay replay;
    replay.start_registers[0x11] = 0x3b;
    replay.start_registers[0x16] = static_cast<std::uint8_t>(0x18 | scroll);
    replay.start_registers[0x18] = memory;
    replay.start_registers[0x21] = background;
    replay.start_bank = 0x4000;
    return replay;
}

TEST(FrameRegions, TwoBitmapsInTurnWithTheXScrollToggledAreAnInterlacePicture) {
    struct interlace_case {
        const char* name;
        frame_replay first;
        frame_replay second;
        bool is_interlace;
        std::uint16_t scroll_0_bitmap;
        const char* near_miss;
    };
    const interlace_case cases[] = {
        {"drazlace", still_bitmap(0, 0x18), still_bitmap(1, 0x10), true, 0x6000, ""},
        {"the other way round", still_bitmap(1, 0x18), still_bitmap(0, 0x10), true, 0x4000, ""},
        {"one bitmap twice", still_bitmap(0, 0x18), still_bitmap(1, 0x18), true, 0x6000, ""},
        {"two screens", still_bitmap(0, 0x18), still_bitmap(1, 0x28), false, 0,
         "the two frames show different screens"},
        {"two backgrounds", still_bitmap(0, 0x18, 6), still_bitmap(1, 0x10, 7), false, 0,
         "the two frames have different backgrounds"},
        {"no toggle", still_bitmap(0, 0x18), still_bitmap(0, 0x10), false, 0, ""},
        {"a scroll of 2", still_bitmap(0, 0x18), still_bitmap(2, 0x10), false, 0, ""},
    };
    for (const interlace_case& row : cases) {
        SCOPED_TRACE(row.name);
        const interlace_finding found = find_interlace(window_line_setups(row.first), window_line_setups(row.second));
        EXPECT_EQ(found.picture.has_value(), row.is_interlace);
        EXPECT_EQ(found.near_miss, row.near_miss);
        if (found.picture.has_value()) {
            EXPECT_EQ(found.picture->bitmaps[0], row.scroll_0_bitmap);
            EXPECT_EQ(found.picture->screen, 0x4400);
            EXPECT_EQ(found.picture->background, 6);
        }
    }
    // A hires frame is no multicolour interlace field.
    frame_replay hires = still_bitmap(1, 0x10);
    hires.start_registers[0x16] = 0x09;
    EXPECT_FALSE(find_interlace(window_line_setups(still_bitmap(0, 0x18)), window_line_setups(hires)).picture);
}

}  // namespace
}  // namespace memlens
