// The PNG form of an indexed image: colour type 3 (palette), bit depth 4,
// an sRGB chunk and a PLTE chunk of the sixteen C64 colours of the palette
// chosen (picture/palette.h), so that a pixel's stored index is its C64
// colour number whatever the palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/indexed_image.h"
#include "picture/palette.h"

namespace memlens {

// How hard zlib works on the rows. The files' bytes depend on it.
enum class png_compression {
    // zlib's default level: the pictures of the screen and the frames,
    // whose bytes scripts compare from one release to the next.
    thorough,
    // zlib's level 2, its fast matcher with a short search: for
    // memlens-rip's sheets of sprites and glyphs, which only the rip draws;
    // about a third of the default level's instructions for files 1.3 to
    // 1.5 times as large (doc/rip-collections.md).
    quick,
};

// The whole PNG file of `image`, whose pixels are 0-15 and which is at
// least 1 x 1, with `colors` as its PLTE and every pixel drawn as a square of `scale` x `scale`
// pixels (scale at least 1). The enlarged picture is never held in memory:
// each row is widened and packed once, two pixels a byte, and handed to the
// compressor `scale` times, so the memory used beyond the file is one
// enlarged row, a byte a pixel, and its packed form. Rows are stored
// unfiltered below scale 4; from scale 4 on libpng chooses for each row
// between no filter and the difference to the row above, which turns a
// repeated row into zeros. Compressed once, at the level `compression`
// gives and zlib's default strategy. Throws std::bad_alloc when libpng or
// the file cannot get the memory they need.
std::vector<std::uint8_t> encode_png(const indexed_image& image, const c64_colors& colors, std::size_t scale,
                                     png_compression compression = png_compression::thorough);

// The whole PNG file of `image` at its own size, its pixels indices into
// `palette` (1 to 256 colours): colour type 3 at bit depth 8, for a picture
// of more colours than the C64's, such as two frames blended.
std::vector<std::uint8_t> encode_png_with_palette(const indexed_image& image, std::span<const rgb_color> palette);

// The picture at its own size in the default palette:
// encode_png(image, c64_palette, 1).
std::vector<std::uint8_t> encode_png(const indexed_image& image);

}  // namespace memlens
