// The fuzz harness's own video analysis: from the captured registers to the
// bank, the blocks the VIC-II reads, the mode and the sprite addresses, and
// the processing report that shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/snapshot_model.h"

namespace memlens::fuzzing {

struct reference_video {
    std::uint8_t d011 = 0;
    std::uint8_t d015 = 0;
    std::uint8_t d016 = 0;
    std::uint8_t d018 = 0;
    std::uint8_t d020 = 0;
    std::uint8_t d021 = 0;
    std::uint8_t dd00 = 0;
    std::uint16_t bank = 0;
    std::uint16_t bitmap = 0;
    std::uint16_t screen = 0;
    std::uint16_t font = 0;
    // Sprite 1 first.
    std::array<std::uint16_t, 8> sprites{};
    bool is_bitmap_mode = false;
    bool is_multicolor = false;
    // False where the VIC-II sees the character ROM.
    bool is_font_in_ram = false;
};

reference_video analyse_video(const reference_machine& machine);

// One value line of the processing report: " " + label + " = " + the value
// as "$" and four lower-case hexadecimal digits.
struct report_value {
    std::string label;
    std::uint16_t value = 0;
};

constexpr std::size_t report_value_count = 4 + 6 + 8;

// The value lines in the order the report prints them.
std::array<report_value, report_value_count> report_values(const reference_video& video);

// The 21 lines of the processing report, its closing empty line included.
std::string processing_report(const reference_video& video);

// "$" and the four lower-case hexadecimal digits of `value`.
std::string hex_text(std::uint16_t value);

}  // namespace memlens::fuzzing
