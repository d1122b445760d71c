#include "c64/vic_geometry.h"

#include <gtest/gtest.h>

namespace memlens {
namespace {

TEST(VicGeometry, TheBorderLeavesOpenThePartOfTheWindowItsModesSay) {
    struct open_case {
        bool has_25_rows;
        bool has_40_columns;
        pixel_window open;
    };
    // By hand: 24 rows hide 4 lines at the top and 4 at the bottom, 38
    // columns 7 pixels at the left and 9 at the right.
    const open_case cases[] = {
        {true, true, {0, 0, 320, 200}},
        {false, true, {0, 4, 320, 192}},
        {true, false, {7, 0, 304, 200}},
        {false, false, {7, 4, 304, 192}},
    };
    for (const open_case& each : cases) {
        SCOPED_TRACE(std::to_string(each.has_25_rows) + " " + std::to_string(each.has_40_columns));
        const pixel_window open = open_window(each.has_25_rows, each.has_40_columns);
        EXPECT_EQ(open.left, each.open.left);
        EXPECT_EQ(open.top, each.open.top);
        EXPECT_EQ(open.width, each.open.width);
        EXPECT_EQ(open.height, each.open.height);
    }
}

TEST(VicGeometry, TheDisplayWindowStandsWhereEachStandardsFrameHasIt) {
    const pixel_window pal = display_window_of(visible_frame_of(video_standard::pal));
    EXPECT_EQ(pal.left, 32u);
    EXPECT_EQ(pal.top, 35u);
    EXPECT_EQ(pal.width, 320u);
    EXPECT_EQ(pal.height, 200u);
    const pixel_window ntsc = display_window_of(visible_frame_of(video_standard::ntsc));
    EXPECT_EQ(ntsc.left, 32u);
    EXPECT_EQ(ntsc.top, 23u);
    EXPECT_EQ(ntsc.width, 320u);
    EXPECT_EQ(ntsc.height, 200u);
}

}  // namespace
}  // namespace memlens
