/*
 * Turns the report's values into labelled lines first and into text second, so the labels, their
 * order and the values can also be used without parsing the printed report.
 */
#include "tests/reference/processing_report.h"

#include <string_view>

namespace memlens::reference {

std::array<report_line, report_line_count> report_lines(const report_values& values) {
    std::array<report_line, report_line_count> lines = {{
        {"addr_vicbank", values.bank},
        {"addr_bitmap", values.bitmap},
        {"addr_screen", values.screen},
        {"addr_font", values.character_set},
        {"$d011", values.d011},
        {"$d015", values.d015},
        {"$d016", values.d016},
        {"$d018", values.d018},
        {"$d020", values.d020},
        {"$d021", values.d021},
    }};
    // The sprites follow the ten lines filled above, so sprite 1 goes to index 10 and sprite 8 to
    // index 17, the last one.
    constexpr std::size_t first_sprite_line = 4 + 6;
    for (std::size_t i = 0; i < values.sprites.size(); ++i) {
        lines[first_sprite_line + i] = {"value_sprite" + std::to_string(i + 1) + "_memory", values.sprites[i]};
    }
    return lines;
}

std::string processing_report(const report_values& values) {
    std::string report = "processing...\n";
    for (const report_line& line : report_lines(values)) {
        report += " " + line.label + " = " + hex_text(line.value) + "\n";
    }
    report += "processing done.\n\n";
    return report;
}

std::string hex_text(std::uint16_t value) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "$";
    // Runs from the highest digit to the lowest, shifting by 12, 8, 4 and 0 bits: 0x0400 gives 0,
    // 4, 0, 0. Leading zeros stay, so a register byte 0x1b reads "$001b".
    for (unsigned digit = 4; digit > 0; --digit) {
        text += digits[(unsigned{value} >> (4 * (digit - 1))) & 0xfu];
    }
    return text;
}

}  // namespace memlens::reference
