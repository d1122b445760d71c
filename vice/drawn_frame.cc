#include "vice/drawn_frame.h"

#include <algorithm>
#include <array>
#include <span>

#include "c64/pixel_window.h"
#include "common/byte_fields.h"
#include "common/regular_file.h"
#include "vice/vice_format.h"
#include "vice/vice_layouts.h"
#include "vice/vice_snapshot.h"

namespace memlens {

namespace {

// Where the tail begins in the payload: behind the last field that each
// emulator's writer puts before the raster's own part.
constexpr std::uint64_t x64sc_tail_offset = x64sc_layout::vicii_tail_offset;
constexpr std::uint64_t x64_tail_offset = x64_layout::vicii_tail_offset;
// The first record version whose writer appends the draw buffer.
constexpr std::uint8_t first_minor_with_frame = 3;
constexpr std::uint64_t tail_header_size = 4 * 4;
// Rows of padding that VICE keeps above and below the visible rows.
constexpr std::uint64_t padding_rows = 2;
// x64's buffer is wider than its screenshot; this is the screenshot's first
// column in it.
constexpr std::size_t x64_first_column = 104;
constexpr std::uint8_t highest_color = 15;

std::string record_name_text(const record_header& record) {
    return "record \"" + record.name + "\" " + vice_format::version_text(record.major, record.minor);
}

std::string size_text(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

bool drawn_frame::is_blank() const {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t pixel) { return pixel == 0; });
}

bool has_place_for_drawn_frame(const record_header& record) {
    return record.major > 1 || (record.major == 1 && record.minor >= first_minor_with_frame);
}

drawn_frame_reading read_drawn_frame(const regular_file& file, const record_header& record, std::string_view layout,
                                     video_standard standard) {
    drawn_frame_reading reading;
    const auto fail = [&](const std::string& why) {
        reading.missing = why;
        return reading;
    };
    if (has_place_for_drawn_frame(record) == false) {
        return fail(record_name_text(record) + " has no place for one (VICE writes it from 3.6 on)");
    }
    const std::uint64_t tail_offset = layout == "x64" ? x64_tail_offset : x64sc_tail_offset;
    const std::uint64_t payload_size = record.size - vice_format::record_header_size;
    if (payload_size <= tail_offset) {
        return fail(record_name_text(record) + " ends before it");
    }
    const std::uint64_t tail_size = payload_size - tail_offset;
    if (tail_size < tail_header_size) {
        return fail("the drawn frame's sizes are cut short (" + std::to_string(tail_size) + " of " +
                    std::to_string(tail_header_size) + " bytes)");
    }
    const std::uint64_t tail = record.offset + vice_format::record_header_size + tail_offset;
    std::array<std::uint8_t, tail_header_size> sizes{};
    file.read_at(tail, sizes);
    const std::span<const std::uint8_t> fields(sizes);
    const std::uint32_t raster_line = le32(fields.subspan<0, 4>());
    const std::uint64_t width = le32(fields.subspan<4, 4>());
    const std::uint64_t height = le32(fields.subspan<8, 4>());
    const std::uint64_t pitch = le32(fields.subspan<12, 4>());
    if (width == 0 || height == 0 || width > drawn_frame_size_limit || height > drawn_frame_size_limit) {
        return fail("the drawn frame claims " + size_text(width, height) + " pixels");
    }
    if (pitch != width) {
        return fail("the drawn frame's rows are " + std::to_string(pitch) + " bytes apart, its width is " +
                    std::to_string(width));
    }
    // Both at most 1024: the product cannot wrap.
    const std::uint64_t buffer_size = width * (height + 2 * padding_rows);
    if (tail_header_size + buffer_size != tail_size) {
        return fail("the drawn frame of " + size_text(width, height) + " pixels needs " +
                    std::to_string(tail_header_size + buffer_size) + " bytes, the record holds " +
                    std::to_string(tail_size));
    }
    const visible_frame shown = visible_frame_of(standard);
    const std::size_t first_column = layout == "x64" ? x64_first_column : 0;
    if (first_column + shown.width > width || shown.first_raster_line + shown.height > height) {
        return fail("the drawn frame of " + size_text(width, height) + " pixels is smaller than VICE's " +
                    size_text(shown.width, shown.height) + " " + std::string(standard_name(standard)) + " screenshot");
    }

    // At most 1024 x 1028 bytes, checked above to lie in the record.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(buffer_size));
    file.read_at(tail + tail_header_size, buffer);
    const auto above =
        std::find_if(buffer.begin(), buffer.end(), [](std::uint8_t pixel) { return pixel > highest_color; });
    if (above != buffer.end()) {
        return fail("the drawn frame holds the colour number " + std::to_string(*above) + ", above 15");
    }
    drawn_frame frame;
    frame.width = shown.width;
    frame.height = shown.height;
    frame.raster_line = raster_line;
    // The visible rows begin behind the padding.
    frame.pixels = window_pixels(buffer, static_cast<std::size_t>(width),
                                 {.left = first_column,
                                  .top = static_cast<std::size_t>(padding_rows) + shown.first_raster_line,
                                  .width = shown.width,
                                  .height = shown.height});
    reading.frame = std::move(frame);
    return reading;
}

}  // namespace memlens
