// The HTML page of a memlens-rip run: one card per input, with the pictures
// and files written for it, or the reason it was refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
    // A snapshot of another machine found by a folder search: passed over,
    // not refused; `reason` says which machine.
    bool is_skipped = false;
    // A rip folder of an earlier run, read back from its rip.json; not one
    // of this run's inputs.
    bool is_earlier = false;
    // Why it was refused or skipped; empty when ripped.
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
    // The pixels a side of each C64 pixel in the pictures (--scale).
    std::size_t scale = 1;
    // $d015: sprite n is enabled when bit n is set; sprites.png draws the
    // others faded, and the caption says which are which.
    std::uint8_t enabled_sprites = 0xff;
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

// The whole page: a single HTML5 file with its style inline, no scripts and
// no external resources, whose links are relative to the output folder
// (each path segment percent-encoded), so it opens from the file system and
// can be copied with the folder. `cards` are the run's, in input order,
// then the earlier runs' (is_earlier).
//
// It opens with a grid of thumbnails, one for every ripped card (the
// replayed frame where there is one, else the screen), each a link to its
// card by its anchor ("#rip-1", "#rip-2", ... in page order), then the
// refused inputs and the skipped ones, each a list apart with its reason
// (and its notes), then the cards of the run's rips, then those of earlier
// runs under a heading of their own. Pictures below the first screenful
// load lazily.
//
// A ripped card shows the input's name, its mode, bank and addresses, the
// pictures among its files (screen.png at twice its 384 x 272, with
// drawn.png and replay.png beside it; sprites.png, sprites-in-frame.png and
// font.png at twice their size, drawn pixel for pixel), its notes and a
// link to every file; a refused card shows the name, the reason and its
// notes, and no picture (in the list of refused inputs). A picture is shown
// only when its file is in
// `files`, so the page names no file that the card does not list. Every
// text of a card passes through html_escaped().
//
// The footer names the colours of the pictures: `palette_description`, as
// chosen_palette gives it ("the Pepto PAL palette"); without it, the
// default palette's.
std::string rip_page(const std::vector<rip_card>& cards, const std::string& palette_description);
// How every page rip_page writes begins: an index.html that does not is
// someone else's.
constexpr std::string_view page_head =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>memlens-rip: ";
std::string rip_page(const std::vector<rip_card>& cards);

}  // namespace memlens
