// An animated GIF of indexed frames, through giflib: one global colour
// table of the sixteen C64 colours (a pixel's stored index is its colour
// number, as in the PNG form), the Netscape extension's loop count 0 (for
// ever), and each frame 2/100 s, the shortest delay that browsers honour
// (50.0 frames a second, against PAL's 50.12). As in the animated PNG
// (apng_encode.h), a later frame is the rectangle in which it differs from
// the one before, left in place (disposal none), and a frame equal to the
// one before is merged into it, the delays added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/byte_store.h"
#include "image/indexed_image.h"
#include "picture/frame_change.h"
#include "picture/palette.h"

namespace memlens {

// A frame's delay in the GIF's units of 1/100 s.
constexpr std::uint16_t gif_frame_delay = 2;

struct gif_output;

class gif_encoder {
public:
    // Every frame is drawn in `colors`, each pixel `scale` x `scale`; all
    // frames have the first one's size. Throws std::bad_alloc when giflib
    // cannot get memory.
    // The file goes to `out` as the frames come, which must outlive the
    // encoder.
    gif_encoder(const c64_colors& colors, std::size_t scale, byte_store& out);
    ~gif_encoder();
    gif_encoder(const gif_encoder&) = delete;
    gif_encoder& operator=(const gif_encoder&) = delete;

    // Adds the next frame (pixels 0-15, at least 1 x 1).
    void add(const indexed_image& frame);

    // Writes the rest of the file; at least one frame must have been added.
    void finish();

private:
    void flush_pending();

    const c64_colors& colors_;
    std::size_t scale_;
    std::unique_ptr<gif_output> output_;
    void* gif_ = nullptr;
    frame_changes changes_;
    // The last distinct frame, not yet written: its changed rectangle, its
    // pixels there, its top left pixel and how many frames it lasts.
    pixel_window pending_area_;
    indexed_image pending_;
    std::uint8_t pending_corner_ = 0;
    unsigned pending_repeats_ = 0;
};

}  // namespace memlens
