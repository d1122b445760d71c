// Reads back the animated PNG and GIF files of memlens-png --frames, as the
// tests check them: every chunk's CRC, the sequence numbers of fcTL and
// fdAT, the frame count of acTL against the frames, each frame's region
// decoded by libpng and laid over the picture before it, and each frame's
// delay; a GIF through giflib's own decoder the same way.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "image/indexed_image.h"
#include "picture/palette.h"

namespace memlens::testing {

struct animation_frame {
    // The whole picture once the frame is laid over the one before.
    indexed_image image;
    // Its delay in seconds: numerator / denominator.
    unsigned delay_numerator = 0;
    unsigned delay_denominator = 0;
    // The region the frame replaced.
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct decoded_animation {
    std::vector<animation_frame> frames;
    // acTL's num_plays, or the GIF's Netscape loop count; -1 without one.
    long loops = -1;
    std::vector<rgb_color> palette;
};

// Decodes an APNG; fails the test (and returns what it got so far) when a
// chunk's CRC is wrong, the sequence numbers do not count up from 0, acTL
// does not stand before the image data or miscounts the frames, or libpng
// refuses a frame.
decoded_animation decode_apng(std::span<const std::uint8_t> file, const c64_colors& colors);

// Decodes a GIF with giflib; fails the test when giflib refuses it.
decoded_animation decode_gif(std::span<const std::uint8_t> file, const c64_colors& colors);

}  // namespace memlens::testing
