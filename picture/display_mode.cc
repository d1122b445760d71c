#include "picture/display_mode.h"

#include "c64/vic_registers.h"

namespace memlens {

display_mode mode_of(std::uint8_t control_1, std::uint8_t control_2) {
    const bool is_extended = (control_1 & extended_color_bit) != 0;
    const bool is_bitmap = (control_1 & bitmap_mode_bit) != 0;
    const bool is_multicolor = (control_2 & multicolor_mode_bit) != 0;
    if (is_extended) {
        if (is_bitmap) {
            return is_multicolor ? display_mode::invalid_multicolor_bitmap : display_mode::invalid_hires_bitmap;
        }
        return is_multicolor ? display_mode::invalid_multicolor_text : display_mode::extended_color_text;
    }
    if (is_bitmap) {
        return is_multicolor ? display_mode::multicolor_bitmap : display_mode::hires_bitmap;
    }
    return is_multicolor ? display_mode::multicolor_text : display_mode::standard_text;
}

bool is_invalid(display_mode mode) {
    return mode == display_mode::invalid_multicolor_text || mode == display_mode::invalid_hires_bitmap ||
           mode == display_mode::invalid_multicolor_bitmap;
}

bool fetches_character_set(display_mode mode) {
    return mode == display_mode::standard_text || mode == display_mode::multicolor_text ||
           mode == display_mode::extended_color_text || mode == display_mode::invalid_multicolor_text;
}

std::string_view mode_name(display_mode mode) {
    switch (mode) {
    case display_mode::standard_text:
        return "standard text";
    case display_mode::multicolor_text:
        return "multicolor text";
    case display_mode::extended_color_text:
        return "extended color text";
    case display_mode::hires_bitmap:
        return "hires bitmap";
    case display_mode::multicolor_bitmap:
        return "multicolor bitmap";
    case display_mode::invalid_multicolor_text:
        return "invalid multicolor text";
    case display_mode::invalid_hires_bitmap:
        return "invalid hires bitmap";
    case display_mode::invalid_multicolor_bitmap:
        return "invalid multicolor bitmap";
    }
    return "standard text";
}

}  // namespace memlens
