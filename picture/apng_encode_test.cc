// The animated PNG and GIF of a few frames made in the test, read back by
// the tests' own decoders (chunk by chunk, each frame through libpng or
// giflib): the frames as they were added, equal ones merged with their
// delays added, long holds split where a delay outgrows its field, and
// the frame time of each chip.
#include "picture/apng_encode.h"

#include <gtest/gtest.h>

#include <numeric>

#include "picture/gif_encode.h"
#include "picture/testing/decoded_apng.h"
#include "picture/testing/scaled_image.h"

namespace memlens {
namespace {

// A small frame: colour `base` with a block of `block` at (x, x).
indexed_image frame_with_block(std::uint8_t base, std::uint8_t block, std::size_t x) {
    indexed_image image(40, 30, base);
    for (std::size_t dy = 0; dy < 4; ++dy) {
        for (std::size_t dx = 0; dx < 5; ++dx) {
            image.at(x + dx, x + dy) = block;
        }
    }
    return image;
}

struct delay_case {
    const char* chip;
    vic_model model;
    frame_delay delay;
};

TEST(FrameDelay, EachChipsFrameTimeInSixteenBitTerms) {
    const delay_case cases[] = {
        {"6569", vic_model::mos6569r3, {273, 13684}}, {"8565", vic_model::mos8565, {273, 13684}},
        {"6567", vic_model::mos6567r8, {731, 43733}}, {"6567R56A", vic_model::mos6567r56a, {995, 60688}},
        {"6572", vic_model::mos6572, {507, 25586}},
    };
    for (const delay_case& each : cases) {
        SCOPED_TRACE(each.chip);
        EXPECT_EQ(frame_delay_of(each.model), each.delay);
    }
    // 19656 / 985248 reduces to 273 / 13684 exactly; 17095 / 1022730 is
    // 3419 / 204546, whose nearest fraction below 65536 is 731 / 43733.
    EXPECT_EQ(nearest_delay(19656, 985248), (frame_delay{273, 13684}));
    EXPECT_EQ(nearest_delay(1, 3), (frame_delay{1, 3}));
    EXPECT_EQ(nearest_delay(2, 100), (frame_delay{1, 50}));
}

TEST(AnimatedPng, FramesComeBackAsAddedWithEqualOnesMerged) {
    const indexed_image a = frame_with_block(6, 14, 2);
    const indexed_image b = frame_with_block(6, 14, 9);
    const indexed_image c = frame_with_block(6, 2, 9);
    for (const std::size_t scale : {std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE(scale);
        memory_bytes file;
        apng_encoder encoder(c64_palette, scale, {273, 13684}, file);
        for (const indexed_image* frame : {&a, &a, &b, &c, &c, &c}) {
            encoder.add(*frame);
        }
        EXPECT_EQ(encoder.frames(), 6u);
        EXPECT_EQ(encoder.changes(), 3u);
        encoder.finish();
        const testing::decoded_animation decoded = testing::decode_apng(file.bytes(), c64_palette);
        ASSERT_EQ(decoded.frames.size(), 3u);
        EXPECT_EQ(decoded.loops, 0);
        const std::vector<indexed_image> expected = {scaled(a, scale), scaled(b, scale), scaled(c, scale)};
        const unsigned repeats[] = {2, 1, 3};
        for (std::size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(decoded.frames[n].image, expected[n]);
            EXPECT_EQ(decoded.frames[n].delay_numerator, 273 * repeats[n]);
            EXPECT_EQ(decoded.frames[n].delay_denominator, 13684u);
        }
        // The first frame is the whole picture; the next ones only the
        // rectangle that changed: from a's block to b's, then b's block.
        EXPECT_EQ(decoded.frames[0].width, 40 * scale);
        EXPECT_EQ(decoded.frames[1].x, 2 * scale);
        EXPECT_EQ(decoded.frames[1].width, 12 * scale);
        EXPECT_EQ(decoded.frames[2].x, 9 * scale);
        EXPECT_EQ(decoded.frames[2].width, 5 * scale);
        EXPECT_EQ(decoded.frames[2].height, 4 * scale);
    }
}

TEST(AnimatedPng, AHoldLongerThanADelayFieldIsSplitWithoutAChange) {
    // a's block covers the top left pixel, which the frames that go on
    // repeat; b's does not.
    const indexed_image a = frame_with_block(0, 1, 0);
    const indexed_image b = frame_with_block(0, 1, 4);
    memory_bytes file;
    apng_encoder encoder(c64_palette, 1, {273, 13684}, file);
    encoder.add(b);
    for (int n = 0; n < 500; ++n) {
        encoder.add(a);
    }
    encoder.finish();
    const testing::decoded_animation decoded = testing::decode_apng(file.bytes(), c64_palette);
    // 65535 / 273 = 240 frames a field: b, then a as 240 + 240 + 20.
    ASSERT_EQ(decoded.frames.size(), 4u);
    unsigned total = 0;
    for (std::size_t n = 1; n < decoded.frames.size(); ++n) {
        EXPECT_EQ(decoded.frames[n].image, a);
        EXPECT_LE(decoded.frames[n].delay_numerator, 65535u);
        total += decoded.frames[n].delay_numerator;
    }
    EXPECT_EQ(total, 500u * 273u);
}

TEST(AnimatedGif, FramesComeBackAsAddedAtTwoHundredthsEach) {
    const indexed_image a = frame_with_block(6, 14, 2);
    const indexed_image b = frame_with_block(6, 14, 9);
    for (const std::size_t scale : {std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(scale);
        memory_bytes file;
        gif_encoder encoder(c64_palette, scale, file);
        for (const indexed_image* frame : {&a, &b, &b, &b, &a}) {
            encoder.add(*frame);
        }
        encoder.finish();
        const testing::decoded_animation decoded = testing::decode_gif(file.bytes(), c64_palette);
        ASSERT_EQ(decoded.frames.size(), 3u);
        EXPECT_EQ(decoded.loops, 0);
        const unsigned delays[] = {2, 6, 2};
        const indexed_image* expected[] = {&a, &b, &a};
        for (std::size_t n = 0; n < 3; ++n) {
            SCOPED_TRACE(n);
            EXPECT_EQ(decoded.frames[n].image, scaled(*expected[n], scale));
            EXPECT_EQ(decoded.frames[n].delay_numerator, delays[n]);
        }
        EXPECT_EQ(decoded.frames[1].width, 12 * scale);
    }
}

}  // namespace
}  // namespace memlens
