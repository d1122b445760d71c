#include "picture/apng_encode.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>

#include "picture/frame_change.h"
#include "picture/png_encode.h"

namespace memlens {

namespace {

constexpr std::array<char, 4> idat_type = {'I', 'D', 'A', 'T'};
constexpr std::array<char, 4> iend_type = {'I', 'E', 'N', 'D'};
constexpr std::array<char, 4> actl_type = {'a', 'c', 'T', 'L'};
constexpr std::array<char, 4> fctl_type = {'f', 'c', 'T', 'L'};
constexpr std::array<char, 4> fdat_type = {'f', 'd', 'A', 'T'};

constexpr std::size_t signature_size = 8;
// Length and type in front of a chunk's data, the CRC behind it.
constexpr std::size_t chunk_head_size = 8;
constexpr std::size_t chunk_crc_size = 4;
constexpr std::size_t animation_control_size = 8;
constexpr std::size_t frame_control_size = 26;
// fcTL: the region stays as it is drawn, and its pixels replace those
// beneath.
constexpr std::uint8_t dispose_none = 0;
constexpr std::uint8_t blend_source = 0;

void put_be32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

void put_be16(std::uint8_t* out, std::uint16_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 8);
    out[1] = static_cast<std::uint8_t>(value);
}

std::uint32_t be32(const std::uint8_t* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) | (std::uint32_t{in[2]} << 8) | in[3];
}

std::uint32_t chunk_crc(std::span<const std::uint8_t> type_and_data) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), type_and_data.data(), static_cast<uInt>(type_and_data.size())));
}

// One chunk of a PNG file that libpng wrote.
struct png_chunk {
    std::span<const std::uint8_t> whole;
    std::span<const std::uint8_t> type;
    std::span<const std::uint8_t> data;
};

// The chunks of `file`, which png_encode wrote and which is therefore well
// formed.
std::vector<png_chunk> chunks_of(std::span<const std::uint8_t> file) {
    std::vector<png_chunk> chunks;
    std::size_t at = signature_size;
    while (at + chunk_head_size + chunk_crc_size <= file.size()) {
        const std::size_t length = be32(&file[at]);
        const std::size_t whole = chunk_head_size + length + chunk_crc_size;
        chunks.push_back({.whole = file.subspan(at, whole),
                          .type = file.subspan(at + 4, 4),
                          .data = file.subspan(at + chunk_head_size, length)});
        at += whole;
    }
    return chunks;
}

bool is_type(const png_chunk& chunk, const std::array<char, 4>& type) {
    return std::equal(chunk.type.begin(), chunk.type.end(), type.begin(),
                      [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); });
}

// The compressed image data of `file`: its IDAT chunks' data, one zlib
// stream.
std::vector<std::uint8_t> image_stream(std::span<const std::uint8_t> file) {
    std::vector<std::uint8_t> stream;
    for (const png_chunk& chunk : chunks_of(file)) {
        if (is_type(chunk, idat_type)) {
            stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
        }
    }
    return stream;
}

std::vector<std::uint8_t> chunk_bytes(std::span<const char, 4> type, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> chunk(chunk_head_size + data.size() + chunk_crc_size);
    std::uint8_t* out = chunk.data();
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    std::copy(type.begin(), type.end(), out + 4);
    std::copy(data.begin(), data.end(), out + chunk_head_size);
    const std::span<const std::uint8_t> covered(out + 4, 4 + data.size());
    put_be32(out + chunk_head_size + data.size(), chunk_crc(covered));
    return chunk;
}

}  // namespace

frame_delay nearest_delay(std::uint64_t cycles, std::uint64_t clock_hz) {
    assert(cycles > 0 && clock_hz > 0);
    constexpr std::uint64_t largest = std::numeric_limits<std::uint16_t>::max();
    frame_delay best{};
    // The error of numerator / denominator, |n * hz - cycles * d|, over
    // d * hz: compared across denominators by cross multiplication.
    std::uint64_t best_error = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t best_denominator = 1;
    for (std::uint64_t denominator = 1; denominator <= largest; ++denominator) {
        const std::uint64_t numerator = (cycles * denominator * 2 + clock_hz) / (clock_hz * 2);
        if (numerator == 0 || numerator > largest) {
            continue;
        }
        const std::uint64_t product = numerator * clock_hz;
        const std::uint64_t target = cycles * denominator;
        const std::uint64_t error = product > target ? product - target : target - product;
        if (best_error == std::numeric_limits<std::uint64_t>::max() ||
            error * best_denominator < best_error * denominator) {
            best = {static_cast<std::uint16_t>(numerator), static_cast<std::uint16_t>(denominator)};
            best_error = error;
            best_denominator = denominator;
            if (error == 0) {
                break;
            }
        }
    }
    return best;
}

frame_delay frame_delay_of(vic_model model) {
    return nearest_delay(timing_of(model).cycles_per_frame(), cpu_clock_hz(standard_of(model)));
}

apng_encoder::apng_encoder(const c64_colors& colors, std::size_t scale, frame_delay delay, byte_store& out)
    : colors_(colors), scale_(scale), delay_(delay), out_(out) {
    assert(scale > 0 && delay.numerator > 0 && delay.denominator > 0);
}

void apng_encoder::write_chunk(std::span<const char, 4> type, std::span<const std::uint8_t> data) {
    out_.append(chunk_bytes(type, data));
}

void apng_encoder::write_frame_control(const pixel_window& area, unsigned repeats) {
    std::array<std::uint8_t, frame_control_size> control{};
    put_be32(&control[0], sequence_++);
    put_be32(&control[4], static_cast<std::uint32_t>(area.width * scale_));
    put_be32(&control[8], static_cast<std::uint32_t>(area.height * scale_));
    put_be32(&control[12], static_cast<std::uint32_t>(area.left * scale_));
    put_be32(&control[16], static_cast<std::uint32_t>(area.top * scale_));
    put_be16(&control[20], static_cast<std::uint16_t>(delay_.numerator * repeats));
    put_be16(&control[22], delay_.denominator);
    control[24] = dispose_none;
    control[25] = blend_source;
    write_chunk(fctl_type, control);
    written_frames_ += 1;
}

void apng_encoder::write_image_data(std::span<const std::uint8_t> stream, bool is_default_image) {
    if (is_default_image) {
        write_chunk(idat_type, stream);
        return;
    }
    std::vector<std::uint8_t> data(4 + stream.size());
    put_be32(data.data(), sequence_++);
    std::copy(stream.begin(), stream.end(), data.begin() + 4);
    write_chunk(fdat_type, data);
}

void apng_encoder::flush_pending() {
    // The most frames one fcTL's 16-bit numerator can last.
    const unsigned most_repeats = std::numeric_limits<std::uint16_t>::max() / delay_.numerator;
    constexpr pixel_window one_pixel{.left = 0, .top = 0, .width = 1, .height = 1};
    unsigned left = pending_repeats_;
    const unsigned first = std::min(left, most_repeats);
    write_frame_control(pending_area_, first);
    write_image_data(pending_stream_, is_pending_first_);
    left -= first;
    while (left > 0) {
        // One pixel laid again as it stands: the picture shows on.
        const indexed_image pixel(1, 1, pending_corner_);
        const std::vector<std::uint8_t> stream = image_stream(encode_png(pixel, colors_, scale_));
        const unsigned repeats = std::min(left, most_repeats);
        write_frame_control(one_pixel, repeats);
        write_image_data(stream, false);
        left -= repeats;
    }
    is_pending_first_ = false;
    pending_repeats_ = 0;
}

void apng_encoder::add(const indexed_image& frame) {
    assert(frame.width > 0 && frame.height > 0);
    frames_ += 1;
    const frame_changes::step step = changes_.add(frame);
    if (step == frame_changes::step::repeat) {
        pending_repeats_ += 1;
        return;
    }
    if (step == frame_changes::step::first) {
        const std::vector<std::uint8_t> still = encode_png(frame, colors_, scale_);
        // The signature and every chunk before the image data: IHDR, sRGB
        // and PLTE, as libpng wrote them; then acTL, filled in at the end.
        const std::vector<png_chunk> chunks = chunks_of(still);
        out_.append(std::span(still).first(signature_size));
        for (const png_chunk& chunk : chunks) {
            if (is_type(chunk, idat_type)) {
                break;
            }
            out_.append(chunk.whole);
        }
        animation_control_at_ = out_.size();
        write_chunk(actl_type, std::array<std::uint8_t, animation_control_size>{});
        pending_stream_ = image_stream(still);
    } else {
        flush_pending();
        pending_stream_ = image_stream(encode_png(cut_area(frame, changes_.area()), colors_, scale_));
    }
    pending_area_ = changes_.area();
    pending_corner_ = frame.at(0, 0);
    pending_repeats_ = 1;
    distinct_ += 1;
}

void apng_encoder::finish() {
    assert(frames_ > 0);
    flush_pending();
    write_chunk(iend_type, {});
    std::array<std::uint8_t, animation_control_size> control{};
    put_be32(&control[0], written_frames_);
    // 0 plays: the animation loops for ever.
    put_be32(&control[4], 0);
    out_.patch(animation_control_at_, chunk_bytes(actl_type, control));
}

}  // namespace memlens
