#include "machine/frame_record.h"

#include <algorithm>

#include "c64/vic_geometry.h"
#include "c64/vic_registers.h"

namespace memlens {

namespace {

bool is_set(std::uint8_t value, unsigned n) {
    return ((unsigned{value} >> n) & 1u) != 0;
}

}  // namespace

void frame_record::begin_frame_if_due() {
    if (is_frame_over_) {
        sprites_.clear();
        writes_.clear();
        is_frame_over_ = false;
    }
}

void frame_record::vic_written(const vic_ii& vic, std::uint8_t reg, std::uint8_t value) {
    begin_frame_if_due();
    writes_.push_back({.line = vic.raster_line(), .cycle = vic.raster_cycle(), .reg = reg, .value = value});
}

void frame_record::cycle_ended(const vic_ii& vic, const vic_bus& memory) {
    begin_frame_if_due();
    // A line's first cycle: the line before is drawn, its sprites known.
    if (vic.raster_cycle() == 0) {
        add_line(vic, memory);
    }
    is_frame_over_ = vic.has_begun_frame();
}

void frame_record::add_line(const vic_ii& vic, const vic_bus& memory) {
    const vic_ii::line_sprites& line = vic.last_line_sprites();
    for (unsigned n = 0; n < sprite_count; ++n) {
        if (is_set(line.shown, n) == false) {
            continue;
        }
        // The image is read for the record, not fetched: the bus's last
        // byte, which the CPU reads as open bus, stays the chip's fetch.
        const auto block = static_cast<std::uint16_t>(line.pointers[n] * sprite_block_size);
        sprite_in_frame shown{
            .address = static_cast<std::uint16_t>(memory.bank_address() + block),
            .color = static_cast<std::uint8_t>(vic.register_value(sprite_color_register + n) & 0x0f),
            .is_multicolor = is_set(line.multicolor, n),
            .multicolor_0 = static_cast<std::uint8_t>(vic.register_value(sprite_multicolor_0_register) & 0x0f),
            .multicolor_1 = static_cast<std::uint8_t>(vic.register_value(sprite_multicolor_1_register) & 0x0f),
            .is_wide = is_set(line.wide, n),
            .is_tall = is_set(vic.register_value(sprite_y_expand_register), n),
            .first_line = line.line,
            .last_line = line.line,
            .sprites = static_cast<std::uint8_t>(1u << n)};
        for (unsigned i = 0; i < sprite_data_bytes; ++i) {
            shown.data[i] = memory.peek(static_cast<std::uint16_t>(block + i));
        }
        const auto same_image = [&](const sprite_in_frame& other) {
            return other.address == shown.address && other.data == shown.data && other.color == shown.color &&
                   other.is_multicolor == shown.is_multicolor && other.multicolor_0 == shown.multicolor_0 &&
                   other.multicolor_1 == shown.multicolor_1 && other.is_wide == shown.is_wide &&
                   other.is_tall == shown.is_tall;
        };
        const auto known = std::find_if(sprites_.begin(), sprites_.end(), same_image);
        if (known != sprites_.end()) {
            known->last_line = line.line;
            known->sprites |= static_cast<std::uint8_t>(1u << n);
        } else {
            sprites_.push_back(shown);
        }
    }
}

}  // namespace memlens
