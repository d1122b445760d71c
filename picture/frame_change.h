// Where one frame of an animation differs from the one before: the
// rectangle that the animated PNG and GIF lay over the picture.
#pragma once

#include <cstddef>

#include "c64/pixel_window.h"
#include "image/indexed_image.h"

namespace memlens {

// The smallest rectangle holding every pixel in which `after` differs from
// `before` (of the same size); 1 x 1 at the top left when none does.
pixel_window changed_area(const indexed_image& before, const indexed_image& after);

// The pixels of `image` in `area`, which lies within it.
indexed_image cut_area(const indexed_image& image, const pixel_window& area);

// Follows the frames of an animation for an encoder that merges a frame
// equal to the one before into it and draws every other one as the
// rectangle that changed.
class frame_changes {
public:
    enum class step { first, repeat, change };

    // Takes the next frame (of the first one's size): the picture shown
    // becomes it.
    step add(const indexed_image& frame);

    // The picture as the frames so far leave it.
    const indexed_image& shown() const { return shown_; }
    // The rectangle of the last frame that was the first or a change: the
    // whole frame, or where it differs from the one before.
    const pixel_window& area() const { return area_; }

private:
    indexed_image shown_;
    pixel_window area_;
};

}  // namespace memlens
