// The frame VICE had drawn when it wrote the snapshot: VICE 3.6 and later
// end the VIC-II record with the emulator's draw buffer, one colour number
// a pixel. It holds the lines above the raster line from this frame and the
// rest from the frame before, so raster splits and multiplexed sprites are
// in it as the user saw them, where a picture of the registers at one
// instant has only one state of the chip.
//
// The record's tail, behind the fields of its layout (x64sc 2055 payload
// bytes, x64 1233):
//   0    the raster line VICE was drawing (32 bits, little-endian)
//   4    width
//   8    height
//   12   pitch: the bytes from one row to the next, the width
//   16   width x (height + 4) bytes, the visible rows starting two rows in
// Of those rows VICE's own screenshot is the part kept here: rows 16-287 of
// a PAL buffer (x64sc 384 x 312), rows 28-274 of an NTSC one (384 x 275),
// and of x64's 504-wide buffer columns 104-487.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "c64/vic_model.h"

namespace memlens {

class regular_file;
struct record_header;

// VICE's screenshot of the draw buffer: visible_frame_of the chip's standard
// in size, one colour number 0-15 a pixel, row by row from the top left.
struct drawn_frame {
    std::size_t width = 0;
    std::size_t height = 0;
    std::vector<std::uint8_t> pixels;
    // The raster line VICE was drawing: the rows above it are this frame's.
    std::uint32_t raster_line = 0;

    // Every pixel 0: VICE had drawn nothing yet (a snapshot written before
    // the first frame, or with the display off in the emulator).
    bool is_blank() const;
};

struct drawn_frame_reading {
    std::optional<drawn_frame> frame;
    // Why there is none, to follow "no frame VICE drew: ", for example
    // "record \"VIC-II\" 1.1 has no place for one (VICE writes it from 3.6
    // on)"; empty when `frame` is engaged.
    std::string missing;
};

// The largest width and height of a draw buffer that is taken for one.
// VICE's are at most 504 x 312; a header beyond this is not a buffer.
constexpr std::uint32_t drawn_frame_size_limit = 1024;

// Whether a VIC-II record of this version ends with the frame VICE drew
// (1.3 on, VICE 3.6 on): one that holds none has a broken tail.
bool has_place_for_drawn_frame(const record_header& record);

// The drawn frame at the end of `record`, a VIC-II record of `layout`
// ("x64" or "x64sc") whose chip belongs to `standard`. A record before
// version 1.3, or one whose tail is cut short, claims a width or height of 0
// or above the limit, a pitch other than its width, sizes that do not add up
// to the record, a buffer too small for the screenshot, or a pixel above 15,
// holds none, and `missing` says why. Reads the buffer at once (at most
// 1 MiB, for the limit's 1024 x 1024 pixels) and keeps its screenshot.
drawn_frame_reading read_drawn_frame(const regular_file& file, const record_header& record, std::string_view layout,
                                     video_standard standard);

}  // namespace memlens
