// The screen in the frame of each standard: PAL's 384 x 272 with the
// display window at (32, 35), NTSC's 384 x 247 with it at (32, 23). The
// window, its 24-row and 38-column borders, the fine scroll and the sprites
// stand in each frame at the window's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/screen_render.h"
#include "picture/testing/decoded_png.h"
#include "picture/testing/screen_fixture.h"

namespace memlens {
namespace {

using testing::pixel_text;
using testing::screen_fixture;

struct frame_case {
    const char* name;
    video_standard standard;
    std::size_t width;
    std::size_t height;
    // The display window's top-left pixel in the frame.
    std::size_t left;
    std::size_t top;
};

const frame_case frames[] = {
    {"PAL", video_standard::pal, 384, 272, 32, 35},
    {"PAL_N", video_standard::pal_n, 384, 272, 32, 35},
    {"NTSC", video_standard::ntsc, 384, 247, 32, 23},
};

class FrameOfStandard : public ::testing::TestWithParam<frame_case> {
protected:
    screen_options framed() const {
        return {.frame = visible_frame_of(GetParam().standard), .shows_border = true, .shows_sprites = true};
    }
    screen_options bare() const {
        return {.frame = visible_frame_of(GetParam().standard), .shows_border = false, .shows_sprites = true};
    }
};

// Every cell shows character 1, whose top-left and bottom-right pixels are
// set (colour 1 on 6), in a light blue border.
screen_fixture border_screen() {
    screen_fixture machine;
    machine.vic(0xd020) = 14;
    machine.vic(0xd021) = 6;
    machine.vic(0xd027) = 2;
    machine.vic(0xd028) = 2;
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        machine.cell(cell, 1, 1);
    }
    machine.character_row(1, 0, 0x80);
    machine.character_row(1, 7, 0x01);
    return machine;
}

TEST_P(FrameOfStandard, TheWindowStandsInItsBorderAtItsPlace) {
    const frame_case& frame = GetParam();
    const indexed_image image = border_screen().drawn(framed());
    ASSERT_EQ(image.width, frame.width);
    ASSERT_EQ(image.height, frame.height);
    EXPECT_EQ(pixel_text(image, 0, 0, 4), "eeee");
    EXPECT_EQ(pixel_text(image, frame.left - 2, frame.top, 4), "ee16");
    EXPECT_EQ(pixel_text(image, frame.left - 2, frame.top - 1, 4), "eeee");
    // The last cell's bottom-right pixel, then the border right of and
    // below the window.
    EXPECT_EQ(pixel_text(image, frame.left + 316, frame.top + 199, 6), "6661ee");
    EXPECT_EQ(pixel_text(image, frame.left + 316, frame.top + 200, 6), "eeeeee");
    EXPECT_EQ(pixel_text(image, frame.width - 4, frame.height - 1, 4), "eeee");
    // Every border pixel is the border colour.
    std::size_t border_pixels = 0;
    for (std::size_t y = 0; y < image.height; ++y) {
        for (std::size_t x = 0; x < image.width; ++x) {
            const bool is_window = x >= frame.left && x < frame.left + 320 && y >= frame.top && y < frame.top + 200;
            if (is_window == false) {
                ASSERT_EQ(image.at(x, y), 14) << x << ", " << y;
                ++border_pixels;
            }
        }
    }
    EXPECT_EQ(border_pixels, frame.width * frame.height - 320 * 200);
}

TEST_P(FrameOfStandard, TwentyFourRowsAndThirtyEightColumnsWidenTheBorder) {
    const frame_case& frame = GetParam();
    screen_fixture machine = border_screen();
    machine.vic(0xd011) = 0x13;
    machine.vic(0xd016) = 0x00;
    const indexed_image image = machine.drawn(framed());
    // Rows: the window's lines 0-3 and 196-199 are border.
    EXPECT_EQ(pixel_text(image, frame.left + 8, frame.top + 3, 1), "e");
    EXPECT_EQ(pixel_text(image, frame.left + 8, frame.top + 4, 1), "6");
    EXPECT_EQ(pixel_text(image, frame.left + 15, frame.top + 191, 1), "1");
    EXPECT_EQ(pixel_text(image, frame.left + 15, frame.top + 195, 1), "6");
    EXPECT_EQ(pixel_text(image, frame.left + 15, frame.top + 196, 1), "e");
    // Columns: the window's pixels 0-6 and 311-319 are border.
    EXPECT_EQ(pixel_text(image, frame.left + 6, frame.top + 8, 3), "e61");
    EXPECT_EQ(pixel_text(image, frame.left + 309, frame.top + 8, 3), "66e");
}

TEST_P(FrameOfStandard, FineScrollMovesThePictureInTheWindow) {
    const frame_case& frame = GetParam();
    screen_fixture machine = border_screen();
    // x scroll 3: window pixels 0-2 uncovered, pixel 3 is the picture's 0.
    machine.vic(0xd016) = 0x0b;
    const indexed_image right = machine.drawn(framed());
    EXPECT_EQ(pixel_text(right, frame.left - 1, frame.top, 6), "e66616");
    // y scroll 7: four lines down; 3 is the unscrolled position.
    machine.vic(0xd016) = 0x08;
    machine.vic(0xd011) = 0x1f;
    const indexed_image down = machine.drawn(framed());
    EXPECT_EQ(pixel_text(down, frame.left, frame.top + 3, 2), "66");
    EXPECT_EQ(pixel_text(down, frame.left, frame.top + 4, 2), "16");
    // y scroll 0: three lines up, the window's last three lines uncovered.
    machine.vic(0xd011) = 0x18;
    const indexed_image up = machine.drawn(framed());
    EXPECT_EQ(pixel_text(up, frame.left + 319, frame.top + 196, 1), "1");
    EXPECT_EQ(pixel_text(up, frame.left + 319, frame.top + 197, 1), "6");
    EXPECT_EQ(pixel_text(up, frame.left + 319, frame.top + 200, 1), "e");
    // The bare picture is 320 x 200 in every frame and ignores the scroll.
    const indexed_image window = machine.drawn(bare());
    ASSERT_EQ(window.width, 320u);
    ASSERT_EQ(window.height, 200u);
    EXPECT_EQ(pixel_text(window, 0, 0, 2), "16");
}

TEST_P(FrameOfStandard, SpritesStandWhereTheWindowIs) {
    const frame_case& frame = GetParam();
    screen_fixture machine = border_screen();
    for (std::size_t cell = 0; cell < 1000; ++cell) {
        machine.cell(cell, 0x20, 1);
    }
    // X 24, Y 50 is the window's top-left pixel; a sprite at Y 249 has its
    // first row on the window's last line, and the bottom border hides the
    // rest.
    machine.sprite(0, 24, 50, 0x30, {0x800001});
    machine.sprite(1, 100, 249, 0x31, std::vector<std::uint32_t>(21, 0x800000));
    const indexed_image image = machine.drawn(framed());
    EXPECT_EQ(pixel_text(image, frame.left - 1, frame.top, 3), "e26");
    EXPECT_EQ(pixel_text(image, frame.left + 22, frame.top, 3), "626");
    EXPECT_EQ(pixel_text(image, frame.left + 76, frame.top + 199, 1), "2");
    EXPECT_EQ(pixel_text(image, frame.left + 76, frame.top + 200, 1), "e");
    // Without the border the sprite stays at the window's place.
    EXPECT_EQ(pixel_text(machine.drawn(bare()), 0, 0, 2), "26");
}

TEST_P(FrameOfStandard, DisplayOffShowsOnlyTheBorder) {
    const frame_case& frame = GetParam();
    screen_fixture machine = border_screen();
    machine.sprite(0, 24, 50, 0x30, {0x800000});
    machine.vic(0xd011) = 0x0b;
    EXPECT_EQ(machine.drawn(framed()), indexed_image(frame.width, frame.height, 14));
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameOfStandard, ::testing::ValuesIn(frames),
                         [](const ::testing::TestParamInfo<frame_case>& each) { return each.param.name; });

}  // namespace
}  // namespace memlens
