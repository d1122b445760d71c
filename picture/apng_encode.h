// An animated PNG (APNG) of indexed frames, written as they come. libpng
// writes each frame's IHDR, PLTE and compressed image data (png_encode.h),
// and this writer puts them together with the three chunks of the
// animation, which libpng does not know: acTL (the frame count and the
// loop count, 0 for ever), fcTL (each frame's region, delay and how it is
// laid over the last) and fdAT (the image data of every frame after the
// first, behind the frame's sequence number), as the third edition of the
// PNG specification lays them out.
//
// The first frame is the file's own image (fcTL before IDAT), so a reader
// that knows no animation shows it. Each later frame is the rectangle in
// which it differs from the one before, laid over it (dispose none, blend
// source). A frame equal to the one before is merged into it, their delays
// added; a delay that would outgrow the 16-bit numerator is split over a
// frame of one unchanged pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "c64/vic_model.h"
#include "common/byte_store.h"
#include "image/indexed_image.h"
#include "picture/frame_change.h"
#include "picture/palette.h"

namespace memlens {

// A frame's time on the screen in seconds, numerator / denominator.
struct frame_delay {
    std::uint16_t numerator = 1;
    std::uint16_t denominator = 50;

    friend bool operator==(const frame_delay&, const frame_delay&) = default;
};

// The fraction with 16-bit terms nearest to `cycles` / `clock_hz` (a
// smaller denominator wins a tie): exact when the reduced fraction fits.
frame_delay nearest_delay(std::uint64_t cycles, std::uint64_t clock_hz);

// The time of one frame of `model`'s chip: its cycles per frame at VICE's
// clock of the standard. PAL 273/13684 s (exact), NTSC 731/43733 s (the
// 6567R56A 995/60688 s), PAL-N 507/25586 s (exact).
frame_delay frame_delay_of(vic_model model);

class apng_encoder {
public:
    // Every frame is drawn in `colors`, each pixel `scale` x `scale`; all
    // frames have the first one's size.
    // The file goes to `out` as the frames come, which must outlive the
    // encoder.
    apng_encoder(const c64_colors& colors, std::size_t scale, frame_delay delay, byte_store& out);

    // Adds the next frame (pixels 0-15, at least 1 x 1). Its image data is
    // compressed now; only the frame before it is kept.
    void add(const indexed_image& frame);

    // How many frames were added, and how many of them differ from the one
    // before (the first counts).
    unsigned frames() const { return frames_; }
    unsigned changes() const { return distinct_; }

    // Writes the rest of the file; at least one frame must have been added.
    // The encoder is spent.
    void finish();

private:
    void write_chunk(std::span<const char, 4> type, std::span<const std::uint8_t> data);
    void write_frame_control(const pixel_window& area, unsigned repeats);
    void write_image_data(std::span<const std::uint8_t> stream, bool is_default_image);
    void flush_pending();

    const c64_colors& colors_;
    std::size_t scale_;
    frame_delay delay_;
    byte_store& out_;
    std::uint64_t animation_control_at_ = 0;
    frame_changes changes_;
    // The last distinct frame, not yet written: its region, its compressed
    // image data, its top left pixel and how many frames it lasts.
    pixel_window pending_area_;
    std::uint8_t pending_corner_ = 0;
    std::vector<std::uint8_t> pending_stream_;
    unsigned pending_repeats_ = 0;
    bool is_pending_first_ = true;
    std::uint32_t sequence_ = 0;
    std::uint32_t written_frames_ = 0;
    unsigned frames_ = 0;
    unsigned distinct_ = 0;
};

}  // namespace memlens
