// The display mode that the VIC-II's mode bits select: extended colour
// ($d011 bit 6), bitmap ($d011 bit 5) and multicolour ($d016 bit 4). The
// renderer draws by it and the ripper names it and draws its character set by it.
#pragma once

#include <cstdint>
#include <string_view>

namespace memlens {

enum class display_mode {
    standard_text,
    multicolor_text,
    extended_color_text,
    hires_bitmap,
    multicolor_bitmap,
    // The combinations with extended colour besides plain text: the chip
    // draws black, but still tells foreground from background as in the
    // mode without the extended-colour bit.
    invalid_multicolor_text,
    invalid_hires_bitmap,
    invalid_multicolor_bitmap,
};

// The mode of the control registers $d011 and $d016.
display_mode mode_of(std::uint8_t control_1, std::uint8_t control_2);

// The extended-colour combinations, which show black.
bool is_invalid(display_mode mode);

// Whether the chip fetches a character set in the mode: the text modes,
// the invalid multicolour text mode included.
bool fetches_character_set(display_mode mode);

// How a user calls the mode: "standard text", "multicolor bitmap",
// "invalid multicolor text", ...
std::string_view mode_name(display_mode mode);

}  // namespace memlens
