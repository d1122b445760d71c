// The frame VICE drew, as a picture, and how it compares with the picture
// of the registers at the snapshot's instant.
#pragma once

#include <string_view>

#include "c64/vic_model.h"
#include "image/indexed_image.h"
#include "vice/drawn_frame.h"

namespace memlens {

struct drawn_options {
    // The frame the drawn one is in: where its display window stands.
    visible_frame frame = visible_frame_of(video_standard::pal);
    // false: only the 320 x 200 display window, cut out of the frame.
    bool shows_border = true;
};

// `drawn` as an image, whole or its display window. `drawn` must be of
// options.frame's size.
indexed_image drawn_frame_picture(const drawn_frame& drawn, const drawn_options& options);

// The 320 x 200 display window of `framed`, a picture of `frame`'s size.
indexed_image window_of(const indexed_image& framed, const visible_frame& frame);

// Whether the display windows of `drawn` and `instant` (the one-instant
// picture of the same frame, border included) differ in any pixel. The
// border is left out: on a screen whose border colour changes with the
// raster the two always differ there, and a user asks of the window's
// picture which one to trust.
bool window_differs(const drawn_frame& drawn, const indexed_image& instant, const visible_frame& frame);

// The note that says so, behind "FILE: ".
constexpr std::string_view drawn_frame_differs_note =
    "the frame VICE drew differs from the picture of the registers at this instant: raster effects or motion";

// What a frame of zeros (drawn_frame::is_blank) is, and why, as memlens-png
// --drawn refuses it ("...all black: nothing...") and memlens-rip notes it
// ("...all black, nothing...: no drawn.png").
constexpr std::string_view drawn_frame_blank_text = "the frame VICE drew is all black";
constexpr std::string_view drawn_frame_blank_reason = "nothing had been drawn yet";

}  // namespace memlens
