// The video setups of a replayed frame, line by line, from the registers
// the frame began with, its VIC-II register writes and CIA2's bank
// switches: which mode, bank, screen matrix and bitmap or character set
// each line of the display window was fetched with, the regions of lines
// that share one, and the FLI and AFLI pictures whose screens change every
// line. Pure: the replay's record in, the analysis out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "c64/picture_formats.h"
#include "machine/frame_replay.h"

namespace memlens {

// The display window's lines: pixel row r of a 25-row screen is raster line
// window_first_line + r.
constexpr unsigned window_first_line = 51;
constexpr unsigned window_lines = 200;
// A line's setup is what stands at the cycle of its first graphics fetch
// (VICE's count): a write that lands in it or before counts for the line.
constexpr unsigned setup_cycle = 15;
constexpr unsigned fetch_cycles = 40;

struct video_setup {
    bool is_extended_color = false;
    bool is_bitmap = false;
    bool is_multicolor = false;
    // CPU addresses.
    std::uint16_t bank = 0;
    std::uint16_t screen = 0;
    // The bitmap in bitmap modes, the character set in text modes.
    std::uint16_t data = 0;
    // $d021-$d024 as a text mode uses them ($d021 alone in standard text,
    // to $d023 in multicolour text, all four in extended colour), the others
    // zero; a bitmap mode's colours are not part of its setup.
    std::array<std::uint8_t, 4> text_colors{};

    friend bool operator==(const video_setup&, const video_setup&) = default;
};

struct line_setup {
    unsigned line = 0;
    video_setup setup;
    // $d011, $d016 and $d021 as they stood.
    std::uint8_t control_1 = 0;
    std::uint8_t control_2 = 0;
    std::uint8_t background = 0;
    // A write within the line's graphics fetches changed its setup: the line
    // shows two setups, the first counted.
    bool changes_within = false;
};

// The setup that `registers` and `bank` select.
video_setup setup_of(const std::array<std::uint8_t, 64>& registers, std::uint16_t bank);

// The window's lines, window_first_line first.
std::vector<line_setup> window_line_setups(const frame_replay& replay);

struct frame_region {
    unsigned first_line = 0;
    unsigned last_line = 0;
    // The character rows the lines fall in (0-24), by the y-scroll of the
    // region's first line.
    unsigned first_row = 0;
    unsigned last_row = 0;
    video_setup setup;
};

// Maximal runs of lines with one setup, top first.
std::vector<frame_region> regions_of(std::span<const line_setup> lines);

// An FLI (multicolour) or AFLI (hires) picture: one bitmap over the whole
// window, its colours from screen `screens[r % 8]` at pixel row r, a bad
// line forced on every line the chip allows.
struct fli_picture {
    picture_kind kind = picture_kind::fli;
    std::uint16_t bank = 0;
    std::uint16_t bitmap = 0;
    std::array<std::uint16_t, 8> screens{};
    // $d021 of every pixel row.
    std::array<std::uint8_t, window_lines> backgrounds{};
    // The screen whose colours each pixel row shows: its own line's on a
    // bad line, the last bad line's past it. The file shows screens[r % 8]
    // there; the two must hold the same row.
    std::array<std::uint16_t, window_lines> shown_screens{};
};

struct fli_finding {
    std::optional<fli_picture> picture;
    // Screens that change line by line in a bitmap mode, but not in a
    // pattern the FLI and AFLI files hold: why, as a phrase ("the screen of
    // pixel row 9 is not the one of row 1"); empty when the frame is not
    // near one.
    std::string near_miss;
};

fli_finding find_fli(std::span<const line_setup> lines);

// An interlace picture: two multicolour bitmaps shown in turn over one
// screen, colour RAM and background, frame after frame, the x-scroll 0 in
// one frame and 1 in the other.
struct interlace_picture {
    std::uint16_t bank = 0;
    std::uint16_t screen = 0;
    // The bitmap shown with x-scroll 0, then the one with x-scroll 1.
    std::array<std::uint16_t, 2> bitmaps{};
    std::uint8_t background = 0;
    // Whether the first of the two frames is the x-scroll 0 one.
    bool is_first_frame_scroll_0 = true;
};

struct interlace_finding {
    std::optional<interlace_picture> picture;
    // Two frames of one multicolour bitmap mode with the x-scroll toggled,
    // but not as Drazlace holds them: why, as a phrase; empty when the
    // frames are not near one.
    std::string near_miss;
};

// The interlace picture of a frame's lines and those of the frame after.
interlace_finding find_interlace(std::span<const line_setup> first, std::span<const line_setup> second);

// The last raster line on which the chip starts a bad line.
constexpr unsigned last_bad_line = 0xf7;

}  // namespace memlens
