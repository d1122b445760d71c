#include "picture/gif_encode.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <exception>
#include <limits>
#include <memory>
#include <new>

#include "picture/frame_change.h"

namespace memlens {

// Where giflib's output goes, and what stopped it.
struct gif_output {
    byte_store* out = nullptr;
    std::exception_ptr failure;
};

namespace {

GifFileType* gif_of(void* handle) {
    return static_cast<GifFileType*>(handle);
}

// giflib's output. Nothing may unwind through giflib's C frames, so a
// failure (no memory, a full disk) is a short write, taken up again by
// check().
int append_to_file(GifFileType* gif, const GifByteType* data, int length) {
    auto* output = static_cast<gif_output*>(gif->UserData);
    try {
        output->out->append(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)));
    } catch (...) {
        output->failure = std::current_exception();
        return 0;
    }
    return length;
}

void check(int status, const gif_output& output) {
    if (status != GIF_OK) {
        if (output.failure) {
            std::rethrow_exception(output.failure);
        }
        throw std::bad_alloc();
    }
}

// The Netscape application extension: loop for ever.
void put_loop_forever(GifFileType* gif, const gif_output& output) {
    static constexpr std::array<GifByteType, 11> name = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static constexpr std::array<GifByteType, 3> loop = {1, 0, 0};
    check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), output);
    check(EGifPutExtensionBlock(gif, static_cast<int>(name.size()), name.data()), output);
    check(EGifPutExtensionBlock(gif, static_cast<int>(loop.size()), loop.data()), output);
    check(EGifPutExtensionTrailer(gif), output);
}

}  // namespace

gif_encoder::gif_encoder(const c64_colors& colors, std::size_t scale, byte_store& out)
    : colors_(colors), scale_(scale), output_(std::make_unique<gif_output>(gif_output{.out = &out, .failure = {}})) {
    assert(scale > 0);
    int error = 0;
    gif_ = EGifOpen(output_.get(), append_to_file, &error);
    if (gif_ == nullptr) {
        throw std::bad_alloc();
    }
    EGifSetGifVersion(gif_of(gif_), true);
}

gif_encoder::~gif_encoder() {
    if (gif_ != nullptr) {
        int error = 0;
        EGifCloseFile(gif_of(gif_), &error);
    }
}

void gif_encoder::flush_pending() {
    GifFileType* gif = gif_of(gif_);
    const unsigned most_repeats = std::numeric_limits<std::uint16_t>::max() / gif_frame_delay;
    unsigned left = pending_repeats_;
    bool is_first_piece = true;
    std::vector<GifPixelType> row;
    while (left > 0) {
        const unsigned repeats = std::min(left, most_repeats);
        // A piece after the first lays one unchanged pixel again.
        // A piece after the first lays the top left pixel again.
        const indexed_image image = is_first_piece ? pending_ : indexed_image(1, 1, pending_corner_);
        const std::size_t x = is_first_piece ? pending_area_.left : 0;
        const std::size_t y = is_first_piece ? pending_area_.top : 0;
        const unsigned delay = repeats * gif_frame_delay;
        // Graphics control: disposal 1 (leave in place), the delay, no
        // transparent colour.
        const std::array<GifByteType, 4> control = {static_cast<GifByteType>(1 << 2),
                                                    static_cast<GifByteType>(delay & 0xff),
                                                    static_cast<GifByteType>(delay >> 8), 0};
        check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(control.size()), control.data()),
              *output_);
        const std::size_t width = image.width * scale_;
        check(EGifPutImageDesc(gif, static_cast<int>(x * scale_), static_cast<int>(y * scale_), static_cast<int>(width),
                               static_cast<int>(image.height * scale_), false, nullptr),
              *output_);
        row.resize(width);
        for (std::size_t source_y = 0; source_y < image.height; ++source_y) {
            for (std::size_t source_x = 0; source_x < image.width; ++source_x) {
                std::fill_n(row.begin() + static_cast<std::ptrdiff_t>(source_x * scale_), scale_,
                            static_cast<GifPixelType>(image.at(source_x, source_y) & 0x0f));
            }
            for (std::size_t repeat = 0; repeat < scale_; ++repeat) {
                check(EGifPutLine(gif, row.data(), static_cast<int>(width)), *output_);
            }
        }
        left -= repeats;
        is_first_piece = false;
    }
    pending_repeats_ = 0;
}

void gif_encoder::add(const indexed_image& frame) {
    assert(frame.width > 0 && frame.height > 0);
    const frame_changes::step step = changes_.add(frame);
    if (step == frame_changes::step::repeat) {
        pending_repeats_ += 1;
        return;
    }
    if (step == frame_changes::step::first) {
        std::array<GifColorType, c64_color_count> table{};
        for (std::size_t i = 0; i < c64_color_count; ++i) {
            table[i] = {colors_[i].red, colors_[i].green, colors_[i].blue};
        }
        ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
        if (map == nullptr) {
            throw std::bad_alloc();
        }
        const int status = EGifPutScreenDesc(gif_of(gif_), static_cast<int>(frame.width * scale_),
                                             static_cast<int>(frame.height * scale_), 8, 0, map);
        GifFreeMapObject(map);
        check(status, *output_);
        put_loop_forever(gif_of(gif_), *output_);
    } else {
        flush_pending();
    }
    pending_area_ = changes_.area();
    pending_ = cut_area(frame, pending_area_);
    pending_corner_ = frame.at(0, 0);
    pending_repeats_ = 1;
}

void gif_encoder::finish() {
    assert(changes_.shown().width > 0);
    flush_pending();
    int error = 0;
    const int status = EGifCloseFile(gif_of(gif_), &error);
    gif_ = nullptr;
    check(status, *output_);
}

}  // namespace memlens
