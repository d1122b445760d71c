// The processing report that memlens prints between reading and writing:
// its values, their labels and order, and its 21 lines of text, written out
// here in the oracles' own words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace memlens::reference {

// The values the report shows, in the order it shows them. The register
// bytes are shown widened to four digits.
struct report_values {
    std::uint16_t bank = 0;
    std::uint16_t bitmap = 0;
    std::uint16_t screen = 0;
    std::uint16_t character_set = 0;
    std::uint8_t d011 = 0;
    std::uint8_t d015 = 0;
    std::uint8_t d016 = 0;
    std::uint8_t d018 = 0;
    std::uint8_t d020 = 0;
    std::uint8_t d021 = 0;
    // Sprite 1 first.
    std::array<std::uint16_t, 8> sprites{};
};

// One value line: " " + label + " = " + hex_text(value).
struct report_line {
    std::string label;
    std::uint16_t value = 0;
};

// Four addresses, six registers, eight sprites.
constexpr std::size_t report_line_count = 4 + 6 + 8;

// The value lines in the order the report prints them.
std::array<report_line, report_line_count> report_lines(const report_values& values);

// The whole report: "processing...", the value lines, "processing done."
// and an empty line.
std::string processing_report(const report_values& values);

// "$" and the four lower-case hexadecimal digits of `value`.
std::string hex_text(std::uint16_t value);

}  // namespace memlens::reference
