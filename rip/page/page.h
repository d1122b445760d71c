// The HTML page of a memlens-rip run: one card per input, with the pictures
// and files written for it, or the reason it was refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace memlens {

// What the page shows of one input.
struct rip_card {
    // The input's path as the user gave it (or as found in a folder).
    std::string input;
    // The snapshot's folder relative to the output folder ("a/b/game",
    // "game-2"); empty when none was written.
    std::string folder;
    bool is_ripped = false;
    // Why it was refused; empty when ripped.
    std::string reason;
    // "standard text", "multicolor bitmap", ... (the eight mode names).
    std::string mode;
    // As memlens's report gives them.
    std::uint16_t bank = 0;
    std::uint16_t bitmap = 0;
    std::uint16_t screen = 0;
    std::uint16_t character_set = 0;
    // The size of screen.png and drawn.png: the frame VICE shows of the
    // chip's standard.
    std::size_t screen_width = 384;
    std::size_t screen_height = 272;
    // The size of replay.png: the frame of the standard the replay ran, and
    // the number of sprite images in sprites-in-frame.png.
    std::size_t replay_width = 384;
    std::size_t replay_height = 272;
    std::size_t sprites_in_frame = 0;
    // The pictures of the frames replayed after it, each with its size:
    // frames.png (the animation, shown beside the frames), then
    // sprite-animations.png and font-animation.png (shown among the
    // details); one not among `files` is not shown.
    struct sized_picture {
        std::string file;
        std::size_t width = 0;
        std::size_t height = 0;
    };
    std::vector<sized_picture> animation_pictures{};
    // The file names in the folder, in the order rip.json lists them,
    // rip.json last.
    std::vector<std::string> files;
    // The pictures of the replayed frame besides the one instant's, one
    // phrase each ("hires bitmap, rows 0-11", "FLI, rows 0-24"): its
    // regions when it shows more than one, or its FLI, AFLI, IFLI or
    // interlace picture; empty otherwise.
    std::vector<std::string> frame_pictures;
    std::vector<std::string> notes;
};

// The whole page, one card per input in input order: a single HTML5 file
// with its style inline, no scripts and no external resources, whose links
// are relative to the output folder (each path segment percent-encoded), so
// it opens from the file system and can be copied with the folder.
//
// A ripped card shows the input's name, its mode, bank and addresses, the
// pictures among its files (screen.png at twice its 384 x 272, with
// drawn.png and replay.png beside it; sprites.png, sprites-in-frame.png and
// font.png at twice their size, drawn pixel for pixel), its notes and a
// link to every file; a refused card shows the name, the reason and its
// notes, and no picture. A picture is shown only when its file is in
// `files`, so the page names no file that the card does not list. Every
// text of a card passes through html_escaped().
//
// The footer names the colours of the pictures: `palette_description`, as
// chosen_palette gives it ("the Pepto PAL palette"); without it, the
// default palette's.
std::string rip_page(const std::vector<rip_card>& cards, const std::string& palette_description);
std::string rip_page(const std::vector<rip_card>& cards);

}  // namespace memlens
