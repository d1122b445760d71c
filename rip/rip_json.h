// rip.json: what was read of a snapshot and what was written for it, for
// scripts, built with a JSON library so that every name from a file is
// escaped as JSON requires.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/frame_replay.h"
#include "rip/animation_rip.h"
#include "rip/bank_sprite_look.h"
#include "rip/frame_pictures.h"
#include "vice/vice_snapshot.h"
#include "video/video_state.h"

namespace memlens {

struct rip_json_fields {
    std::string input;
    std::string mode;
    // drawn.png, the frame VICE drew, is among the files.
    bool has_drawn_frame = false;
    // The palette's name as chosen_palette gives it; the default one's
    // unless given.
    std::string palette = "pepto";
    // --scale: each C64 pixel is scale x scale pixels of the pictures.
    std::size_t scale = 1;
    // The files written beside rip.json, in order: name and size.
    std::vector<std::pair<std::string, std::size_t>> files;
    std::vector<std::string> notes;
    // The frame replayed from the snapshot's state; null when none was run.
    const frame_replay* replay = nullptr;
    // How bank-sprites.png drew the blocks; null: not written.
    const bank_sprite_look* bank_look = nullptr;
    // The frames replayed after it (--frames); null when none were run.
    const animation_summary* animation = nullptr;
    // The replayed frame's regions; null or empty when none was replayed.
    const std::vector<listed_region>* regions = nullptr;
};

// The JSON text: the keys input, machine, format, vice_version, chip (the
// VIC-II model, "6569", "6567", ...; null when the snapshot stores none
// that VICE writes), standard ("PAL", "NTSC", "PAL-N": the frame the
// pictures are drawn in), drawn_frame (whether drawn.png is written), mode,
// addresses (bank, bitmap, screen, font as memlens's report gives them),
// border, background ($d021-$d024), sprite_multicolor ($d025, $d026),
// sprites (eight objects, sprite 1 first), bank_sprites (the colours
// bank-sprites.png was drawn in and its multicolour blocks), replay
// (whether the frame was replayed, and why not, and the chip and standard
// it was replayed as), sprites_in_frame (every sprite image the replayed
// frame showed; empty when none was replayed), animation (the frames
// replayed after it: how many were asked for and made, how many distinct,
// the loop's period, whether and why the run ended early, every sprite image
// shown with its frames, the sprite animations and the character
// animations; null when none were run), regions (the replayed frame's
// regions, top first: first_line, last_line, rows, mode, bank, screen,
// bitmap or font, files; empty when none was replayed), palette, scale (the
// pixels a side of each C64 pixel in every picture), files and notes, in
// this order,
// indented by two, with a line end. Bytes of a name that are not UTF-8 are
// written as U+FFFD instead of failing.
std::string rip_json_text(const c64_snapshot& snapshot, const video_state& video, const rip_json_fields& fields);

// The names that a rip.json text lists under "files", as it stores them;
// none when the text is no such file (not JSON, no list of names), so that
// a folder whose rip.json cannot be read is nobody's to replace.
std::vector<std::string> rip_json_listed_files(std::string_view text);

// `name` as rip.json stores it: bytes that are not UTF-8 as U+FFFD, so that
// a file of the folder can be compared with the list.
std::string rip_json_stored_name(const std::string& name);

}  // namespace memlens
