#include "picture/drawn_picture.h"

#include <algorithm>
#include <cassert>

#include "c64/pixel_window.h"
#include "picture/screen_render.h"

namespace memlens {

namespace {

indexed_image whole_frame(const drawn_frame& drawn) {
    indexed_image image(drawn.width, drawn.height);
    image.pixels = drawn.pixels;
    return image;
}

}  // namespace

indexed_image window_of(const indexed_image& framed, const visible_frame& frame) {
    assert(framed.width == frame.width && framed.height == frame.height);
    indexed_image window(window_width, window_height);
    window.pixels = window_pixels(framed.pixels, framed.width, display_window_of(frame));
    return window;
}

indexed_image drawn_frame_picture(const drawn_frame& drawn, const drawn_options& options) {
    assert(drawn.width == options.frame.width && drawn.height == options.frame.height);
    indexed_image image = whole_frame(drawn);
    return options.shows_border ? image : window_of(image, options.frame);
}

bool window_differs(const drawn_frame& drawn, const indexed_image& instant, const visible_frame& frame) {
    return window_of(whole_frame(drawn), frame) != window_of(instant, frame);
}

}  // namespace memlens
