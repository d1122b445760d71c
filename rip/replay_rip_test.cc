// The replayed frame's share of a rip: replay.png holds the frame, the
// strip holds every sprite image shown in its own colours, and a replay
// that fell back leaves a note instead of a picture.
#include "rip/replay_rip.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "picture/sprite_sheet.h"
#include "picture/testing/decoded_png.h"
#include "rip/rip_json.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

sprite_in_frame shown_sprite(std::uint16_t address, std::uint8_t multicolor_0, std::uint8_t multicolor_1) {
    sprite_in_frame sprite;
    sprite.address = address;
    // Pairs 01 10 11 00 in the first byte.
    sprite.data[0] = 0x6c;
    sprite.color = 7;
    sprite.is_multicolor = true;
    sprite.multicolor_0 = multicolor_0;
    sprite.multicolor_1 = multicolor_1;
    sprite.is_wide = true;
    sprite.first_line = 60;
    sprite.last_line = 80;
    return sprite;
}

frame_replay replayed_frame() {
    frame_replay replay;
    replay.frame = indexed_image(384, 272, 6);
    replay.frame->at(40, 50) = 1;
    return replay;
}

TEST(ReplayRip, AFallbackWritesNoPictureAndSaysWhy) {
    frame_replay replay;
    replay.fallback_reason = "the frame needs the KERNAL ROM";
    const replay_rip rip = rip_replay(replay, "game.vsf", 0, c64_palette);
    EXPECT_FALSE(rip.frame.has_value());
    EXPECT_FALSE(rip.sprites.has_value());
    EXPECT_EQ(rip.notes, std::vector<std::string>{"game.vsf: no replay.png: the frame needs the KERNAL ROM"});
}

TEST(ReplayRip, TheFrameAndEachShownSpriteInItsOwnColours) {
    frame_replay replay = replayed_frame();
    replay.sprites_in_frame = {shown_sprite(0x2000, 3, 4), shown_sprite(0x2040, 10, 5)};
    const replay_rip rip = rip_replay(replay, "game.vsf", 6, c64_palette);
    ASSERT_TRUE(rip.frame.has_value());
    EXPECT_EQ(rip.frame->name, "replay.png");
    EXPECT_EQ(testing::decode_png(rip.frame->bytes).image, *replay.frame);
    ASSERT_TRUE(rip.sprites.has_value());
    EXPECT_EQ(rip.sprites->name, "sprites-in-frame.png");
    const indexed_image strip = testing::decode_png(rip.sprites->bytes).image;
    ASSERT_EQ(strip.width, sprite_sheet_width(2));
    ASSERT_EQ(strip.height, sprite_sheet_height(2, 2));
    const std::uint8_t first[] = {3, 3, 7, 7, 4, 4, 6, 6};
    const std::uint8_t second[] = {10, 10, 7, 7, 5, 5, 6, 6};
    for (std::size_t x = 0; x < 8; ++x) {
        EXPECT_EQ(strip.at(1 + x, 1), first[x]) << x;
        EXPECT_EQ(strip.at(26 + x, 1), second[x]) << x;
    }
    EXPECT_EQ(rip.notes, std::vector<std::string>{});
}

TEST(ReplayRip, ManySpritesWrapSixteenToARowAndNoneMeansNoStrip) {
    frame_replay replay = replayed_frame();
    for (std::uint16_t n = 0; n < 20; ++n) {
        replay.sprites_in_frame.push_back(shown_sprite(static_cast<std::uint16_t>(n * 64), 1, 2));
    }
    const indexed_image strip = testing::decode_png(rip_replay(replay, "g", 0, c64_palette).sprites->bytes).image;
    EXPECT_EQ(strip.width, sprite_sheet_width(16));
    EXPECT_EQ(strip.height, sprite_sheet_height(20, 16));

    replay.sprites_in_frame.clear();
    const replay_rip rip = rip_replay(replay, "g", 0, c64_palette);
    EXPECT_TRUE(rip.frame.has_value());
    EXPECT_FALSE(rip.sprites.has_value());
}

TEST(ReplayRip, BothPicturesTakeThePaletteOfTheRip) {
    frame_replay replay = replayed_frame();
    replay.sprites_in_frame = {shown_sprite(0x2000, 3, 4)};
    // Colours of no built-in palette, each its own.
    c64_colors colors{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        colors[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(100 + i),
                     static_cast<std::uint8_t>(200 + i)};
    }
    const replay_rip rip = rip_replay(replay, "g", 6, colors);
    const replay_rip pepto = rip_replay(replay, "g", 6, c64_palette);
    ASSERT_TRUE(rip.frame.has_value());
    ASSERT_TRUE(rip.sprites.has_value());
    EXPECT_EQ(testing::c64_picture(rip.frame->bytes, colors), testing::c64_picture(pepto.frame->bytes));
    EXPECT_EQ(testing::c64_picture(rip.sprites->bytes, colors), testing::c64_picture(pepto.sprites->bytes));
}

TEST(ReplayRip, RipJsonSaysWhetherTheFrameWasReplayedAndListsItsSprites) {
    const c64_snapshot snapshot;
    const video_state video{};
    frame_replay replay = replayed_frame();
    replay.sprites_in_frame = {shown_sprite(0x2040, 0x13, 4)};
    // The chip the replay ran, as an x64 snapshot's timing gives it, where
    // the snapshot names none.
    replay.model = vic_model::mos6567r8;
    const auto document = nlohmann::json::parse(rip_json_text(
        snapshot, video, {.input = "g", .mode = "standard text", .files = {}, .notes = {}, .replay = &replay}));
    EXPECT_EQ(document["chip"], nullptr);
    EXPECT_EQ(document["replay"],
              nlohmann::json::parse(R"({"replayed": true, "fallback": null, "chip": "6567", "standard": "NTSC"})"));
    EXPECT_EQ(document["sprites_in_frame"], nlohmann::json::parse(R"([{"address": 8256, "color": 7,
        "multicolor": true, "multicolors": [3, 4], "expand_x": true, "expand_y": false,
        "first_line": 60, "last_line": 80}])"));

    frame_replay fallen;
    fallen.fallback_reason = "no CIA1 record";
    fallen.sprites_in_frame = {shown_sprite(0x2040, 3, 4)};
    const auto without = nlohmann::json::parse(rip_json_text(
        snapshot, video, {.input = "g", .mode = "standard text", .files = {}, .notes = {}, .replay = &fallen}));
    EXPECT_EQ(
        without["replay"],
        nlohmann::json::parse(R"({"replayed": false, "fallback": "no CIA1 record", "chip": null, "standard": null})"));
    EXPECT_EQ(without["sprites_in_frame"], nlohmann::json::array());
}

}  // namespace
}  // namespace memlens
