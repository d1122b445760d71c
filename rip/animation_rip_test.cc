// The rip's record of the next frames, from a machine built in the test: a
// sprite that a raster interrupt shows twice a frame (two bands of lines,
// the upper one switching between two images every frame) and a glyph that
// it rewrites every frame; the loop of the frames; the files.
#include "rip/animation_rip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/frame_replay.h"
#include "machine/testing/quiet_machine.h"
#include "picture/testing/decoded_apng.h"
#include "picture/testing/decoded_png.h"

namespace memlens {
namespace {

using testing::put_bytes;

// Sprite 1 at lines 60-80 with pointer $80 or $81 by turns, frame by frame,
// and at lines 150-170 with $82: the handler runs at line 100 and at 250,
// as $c100 says; at 250 it also adds 1 to the first byte of character 1 of
// the font at $3000.
std::unique_ptr<replay_state> multiplexed_sprite_machine() {
    auto state = testing::raster_interrupt_machine(100, {
                                                            0xad, 0x00, 0xc1,  // c000 LDA $c100
                                                            0xd0, 0x16,        //      BNE $c01b
                                                            0xa9, 0x96,        //      LDA #150
                                                            0x8d, 0x01, 0xd0,  //      STA $d001
                                                            0xa9, 0x82,        //      LDA #$82
                                                            0x8d, 0xf8, 0x07,  //      STA $07f8
                                                            0xa9, 0xfa,        //      LDA #250
                                                            0x8d, 0x12, 0xd0,  //      STA $d012
                                                            0xee, 0x00, 0xc1,  //      INC $c100
                                                            0x0e, 0x19, 0xd0,  //      ASL $d019
                                                            0x40,              //      RTI
                                                            0xa9, 0x3c,        // c01b LDA #60
                                                            0x8d, 0x01, 0xd0,  //      STA $d001
                                                            0xad, 0x01, 0xc1,  //      LDA $c101
                                                            0x49, 0x01,        //      EOR #1
                                                            0x8d, 0x01, 0xc1,  //      STA $c101
                                                            0x8d, 0xf8, 0x07,  //      STA $07f8
                                                            0xa9, 0x64,        //      LDA #100
                                                            0x8d, 0x12, 0xd0,  //      STA $d012
                                                            0xce, 0x00, 0xc1,  //      DEC $c100
                                                            0xee, 0x08, 0x30,  //      INC $3008
                                                            0x0e, 0x19, 0xd0,  //      ASL $d019
                                                            0x40,              //      RTI
                                                        });
    // The display on, the screen at $0400, the font at $3000 in the RAM.
    state->vic.registers[0x11] = 0x1b;
    state->vic.registers[0x18] = 0x1c;
    state->vic.registers[0x15] = 0x01;
    state->vic.registers[0x00] = 100;
    state->vic.registers[0x01] = 60;
    state->vic.registers[0x27] = 0x07;
    put_bytes(*state, 0x07f8, {0x80});
    put_bytes(*state, 0xc100, {0x00, 0x80});
    // Three images: a bar on row 0, 1 or 2 of the block.
    for (std::uint16_t block = 0; block < 3; ++block) {
        const auto row = static_cast<std::uint16_t>(0x2000 + block * 64 + block * 3 * 4);
        put_bytes(*state, row, {0xff, 0xff, 0xff});
    }
    return state;
}

animation_rip recorded(const replay_state& state, unsigned count) {
    const chosen_palette palette = choose_palette("pepto");
    animation_recorder recorder(count, palette, nullptr, 0);
    const frames_replay run = replay_frames(state, {}, count, recorder);
    EXPECT_EQ(run.end_reason, "");
    return recorder.finish(run);
}

TEST(AnimationRip, SpriteBandsImagesAndTheGlyphThatChanges) {
    const auto state = multiplexed_sprite_machine();
    const animation_rip rip = recorded(*state, 8);
    const animation_summary& summary = rip.summary;
    EXPECT_EQ(summary.frames, 8u);
    EXPECT_EQ(summary.frames_asked, 8u);
    // The frames show the two upper images by turns: two pictures, a loop of
    // two.
    EXPECT_EQ(summary.distinct, 2u);
    EXPECT_EQ(summary.loop, std::optional<unsigned>(2));
    ASSERT_EQ(summary.sprite_images.size(), 3u);
    ASSERT_EQ(summary.sprite_animations.size(), 2u);
    const sprite_animation& upper = summary.sprite_animations[0];
    const sprite_animation& lower = summary.sprite_animations[1];
    EXPECT_EQ(upper.sprite, 0u);
    EXPECT_EQ(upper.band, 0u);
    EXPECT_EQ(lower.band, 1u);
    EXPECT_LT(upper.last_line, lower.first_line);
    // The upper band: $81, $80, $81, ... one frame each.
    ASSERT_EQ(upper.runs.size(), 8u);
    for (std::size_t n = 0; n < upper.runs.size(); ++n) {
        EXPECT_EQ(upper.runs[n].frames, 1u);
        EXPECT_EQ(upper.runs[n].from_frame, n + 1);
        EXPECT_EQ(summary.sprite_images[upper.runs[n].image].image.address, n % 2 == 0 ? 0x2040 : 0x2000);
    }
    // The lower band: $82 all along.
    ASSERT_EQ(lower.runs.size(), 1u);
    EXPECT_EQ(lower.runs[0].frames, 8u);
    EXPECT_EQ(summary.sprite_images[lower.runs[0].image].image.address, 0x2080);
    EXPECT_EQ(summary.sprite_images[lower.runs[0].image].frames, (std::vector<std::pair<unsigned, unsigned>>{{1, 8}}));
    // Character 1 of the font at $3000, one glyph a frame.
    ASSERT_EQ(summary.character_animations.size(), 1u);
    const character_animation& character = summary.character_animations[0];
    EXPECT_EQ(character.character_set, 0x3000);
    EXPECT_EQ(character.code, 1);
    ASSERT_EQ(character.runs.size(), 8u);
    EXPECT_EQ(character.runs[1].rows[0], static_cast<std::uint8_t>(character.runs[0].rows[0] + 1));
    // The files: the animation, the two rows of sprites, a strip each, the
    // glyphs.
    std::vector<std::string> names;
    for (const rip_file& file : rip.files) {
        names.push_back(file.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"frames.png", "sprite-animations.png", "sprite-animation-1.png",
                                               "sprite-animation-2.png", "font-animation.png"}));
    const testing::decoded_animation frames = testing::decode_apng(rip.files[0].bytes, c64_palette);
    EXPECT_EQ(frames.frames.size(), 8u);
    const testing::decoded_animation strip = testing::decode_apng(rip.files[2].bytes, c64_palette);
    EXPECT_EQ(strip.frames.size(), 8u);
    const testing::decoded_animation still = testing::decode_apng(rip.files[3].bytes, c64_palette);
    ASSERT_EQ(still.frames.size(), 1u);
    EXPECT_EQ(still.frames[0].delay_numerator, 8u * 273u);
    const indexed_image rows = testing::c64_picture(rip.files[1].bytes);
    EXPECT_EQ(rows.width, rip.sprite_animations_width);
    EXPECT_EQ(rows.height, 2u * 30u);
    const indexed_image glyphs = testing::c64_picture(rip.files[4].bytes);
    EXPECT_EQ(glyphs.width, 8u * 9u + 1u);
    EXPECT_EQ(glyphs.height, 10u);
}

struct loop_case {
    const char* name;
    std::vector<std::uint64_t> frames;
    std::optional<unsigned> loop;
};

TEST(AnimationRip, TheLoopIsTheShortestPeriodOfTheSecondHalf) {
    const loop_case cases[] = {
        {"none", {}, std::nullopt},
        {"one frame", {7}, std::nullopt},
        {"two alike: the half holds no period twice", {7, 7}, std::nullopt},
        {"still", {7, 7, 7, 7}, 1},
        {"two by turns", {1, 2, 1, 2, 1, 2, 1, 2}, 2},
        {"three by turns", {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}, 3},
        {"settling into a still", {1, 2, 3, 4, 5, 5, 5, 5}, 1},
        {"settling into two", {9, 8, 7, 6, 5, 4, 1, 2, 1, 2, 1, 2}, 2},
        {"all different", {1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt},
        {"a period longer than half the half", {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}, std::nullopt},
    };
    for (const loop_case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(loop_period(each.frames), each.loop);
    }
}

}  // namespace
}  // namespace memlens
