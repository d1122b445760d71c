// The display mode of the three mode bits, its name and whether it fetches
// a font: all eight combinations.
#include "picture/display_mode.h"

#include <gtest/gtest.h>

namespace memlens {
namespace {

TEST(DisplayMode, EveryCombinationOfTheModeBits) {
    struct mode_case {
        std::uint8_t control_1;
        std::uint8_t control_2;
        const char* name;
        bool is_invalid;
        bool fetches_character_set;
    };
    // The other bits of both registers are set, so that only the three
    // mode bits can count.
    const mode_case rows[] = {
        {0x9f, 0xef, "standard text", false, true},        {0x9f, 0xff, "multicolor text", false, true},
        {0xdf, 0xef, "extended color text", false, true},  {0xbf, 0xef, "hires bitmap", false, false},
        {0xbf, 0xff, "multicolor bitmap", false, false},   {0xdf, 0xff, "invalid multicolor text", true, true},
        {0xff, 0xef, "invalid hires bitmap", true, false}, {0xff, 0xff, "invalid multicolor bitmap", true, false},
    };
    for (const mode_case& row : rows) {
        SCOPED_TRACE(row.name);
        const display_mode mode = mode_of(row.control_1, row.control_2);
        EXPECT_EQ(mode_name(mode), row.name);
        EXPECT_EQ(is_invalid(mode), row.is_invalid);
        EXPECT_EQ(fetches_character_set(mode), row.fetches_character_set);
    }
}

}  // namespace
}  // namespace memlens
