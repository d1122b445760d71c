/*
 * Chooses the image kind, builds the layout for a kind and flattens a layout into bytes.
 */
#include "export/file_layout.h"

#include "export/image_layouts.h"
#include "export/sprite_set_layout.h"

namespace memlens {

std::vector<std::uint8_t> layout_bytes(const file_layout& layout) {
    std::vector<std::uint8_t> bytes;
    // This only sets the capacity; the length comes from the parts, and one without bytes adds
    // nothing.
    bytes.reserve(format_size(*layout.format));
    for (const layout_part& part : layout.parts) {
        bytes.insert(bytes.end(), part.bytes.begin(), part.bytes.end());
    }
    return bytes;
}

file_kind image_kind(const video_state& video) {
    // Tested first, so the multicolour bit has no say in text mode.
    if (video.is_bitmap_mode == false) {
        return file_kind::petscii;
    }
    return video.is_multicolor ? file_kind::koala : file_kind::hires;
}

file_layout layout_of(file_kind kind, const machine_state& machine, const video_state& video) {
    switch (kind) {
    case file_kind::koala:
        return koala_layout(machine, video);
    case file_kind::hires:
        return hires_layout(machine, video);
    case file_kind::petscii:
        return petscii_layout(machine, video);
    case file_kind::sprite_set:
        return sprite_set_layout(machine, video);
    }
    // Reached only when the kind matches no case above.
    return sprite_set_layout(machine, video);
}

}  // namespace memlens
