// The rip of one snapshot, pure: from the snapshot and the character ROM
// chosen for it to every file of its folder (name and bytes), rip.json
// among them, and the card the page shows. Nothing here touches the file
// system.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "c64/character_rom_search.h"
#include "c64/picture_formats.h"
#include "machine/frame_replay.h"
#include "picture/palette_choice.h"
#include "rip/animation_rip.h"
#include "rip/page/page.h"
#include "rip/rip_file.h"
#include "vice/vice_snapshot.h"

namespace memlens {

struct rip_naming {
    // The input's path as the user gave it, or as it was found in a folder.
    std::string input;
    // What memlens's own files are named after: "game" gives
    // game-koala.kla and game-spriteset.spr.
    std::string stem;
};

struct snapshot_rip {
    // In the order they are written and listed: screen.png, drawn.png (when
    // the snapshot holds a frame VICE drew that is not empty), replay.png
    // (when the frame was replayed), memlens's image
    // file and sprite set, the editors' files of its picture (STEM.art,
    // STEM.ocp and the formats asked for), font.64c and font.png (when the
    // mode fetches a character set and it is known), STEM.ctm, sprites.spd,
    // sprites.png, sprites-in-frame.png (when the replayed frame showed a
    // sprite), the files of the frames replayed after it (frames.png and
    // on), bank-sprites.spd, bank-sprites.png, the files of the replayed
    // frame's regions or its FLI or interlace picture, and rip.json last.
    std::vector<rip_file> files;
    // Ripped, with the mode, addresses, file names and notes; the folder is
    // left to the caller.
    rip_card card;
    // The card's notes but those of a missing ROM, which a run sums up in
    // one line for all its snapshots.
    std::vector<std::string> console_notes;
    // A picture, a file or the replay lacked a ROM.
    bool lacks_roms = false;
};

// The files of `snapshot`, drawn with `rom`'s ROM (its notes become the
// first notes) in the colours that `palette` gives the snapshot's chip
// model, which rip.json names. A ROM that is needed and missing costs the
// files or blocks that need it, each with a note, never the rip.
// `replay` is the frame replayed from the snapshot's state (replay_frame),
// or null when none was run.
// `animation` is what the frames replayed after it gave (animation_rip.h),
// or null when none were run: its files are moved into the rip, behind
// sprites-in-frame.png, its summary into rip.json. `formats` are the
// editors' formats asked for besides the ones always written. Every
// picture of the snapshot's own has each of its pixels `scale` x `scale`
// pixels large.
snapshot_rip rip_snapshot(const c64_snapshot& snapshot, const rom_choice& rom, const rip_naming& naming,
                          const frame_replay* replay, const chosen_palette& palette, animation_rip* animation = nullptr,
                          const std::vector<const picture_format_row*>& formats = {}, std::size_t scale = 1);

// The name of the JSON file, which the folder's owner test looks for.
constexpr const char* rip_json_name = "rip.json";

}  // namespace memlens
