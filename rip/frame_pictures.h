// What a rip adds of the pictures a frame shows besides the one instant:
// the editors' files of the instant's picture (Art Studio, Advanced Art
// Studio, CharPad and the formats asked for), the files of every region
// of a replayed frame that shows more than one, and the FLI or AFLI
// picture of a frame whose screens change line by line. Pure, like the rest
// of a snapshot's rip.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "c64/character_rom.h"
#include "c64/picture_formats.h"
#include "machine/frame_replay.h"
#include "picture/palette.h"
#include "rip/frame_regions.h"
#include "rip/rip_file.h"
#include "vice/vice_snapshot.h"

namespace memlens {

// A region as rip.json lists it.
struct listed_region {
    frame_region region;
    // "hires bitmap", "standard text", ..., "FLI", "AFLI".
    std::string mode;
    std::vector<std::string> files;
};

struct frame_pictures {
    std::vector<rip_file> files;
    std::vector<listed_region> regions;
    std::vector<std::string> notes;
};

struct frame_picture_request {
    // The input, as notes name it.
    std::string input;
    // What the instant's files are named after.
    std::string stem;
    // The formats --formats named, besides the ones always written.
    std::vector<const picture_format_row*> formats;
    // --scale: every pixel of the PNGs scale x scale pixels large.
    std::size_t scale = 1;
};

// The region files of at most this many regions are written; rip.json
// lists every region.
constexpr std::size_t region_file_limit = 8;

// The editors' files of the snapshot's own instant, drawn with `rom`
// (null: not known).
frame_pictures instant_pictures(const c64_snapshot& snapshot, const character_rom* rom,
                                const frame_picture_request& request);

// The regions, FLI or AFLI picture of `replay`'s frame (none when it was
// not replayed), read from the snapshot's memory, their PNGs in `colors`.
frame_pictures replayed_pictures(const c64_snapshot& snapshot, const character_rom* rom, const frame_replay& replay,
                                 const frame_picture_request& request, const c64_colors& colors);

}  // namespace memlens
