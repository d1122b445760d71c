// The console text that memlens is expected to print, line by line, for the
// tests to compare against byte for byte.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace memlens::testing {

// An opening text as it is printed before the open: `opening`, the name
// between double-quote marks and `ending` (" for reading..." or
// " for writing..."), the join cut after its 255th character.
std::string opening_text(std::string_view opening, const std::string& name, std::string_view ending);

// "Opening snapshot "<name>" for reading... done." (the opening text cut at
// 255 characters) and its line end.
std::string opening_line(const std::string& input_name);

// The accepted header's line.
std::string header_line(bool has_version_block);

// The module lines and the end of reading for a snapshot built by
// snapshot_bytes::machine: MAINCPU, C64MEM, CIA2, VIC-II, KEYBOARD, then
// "reading done." and an empty line.
std::string machine_reading_lines();

// The values that the processing report shows, as a test states them.
struct report_values {
    std::uint16_t vicbank = 0;
    std::uint16_t bitmap = 0;
    std::uint16_t screen = 0;
    std::uint16_t font = 0;
    std::uint8_t d011 = 0;
    std::uint8_t d015 = 0;
    std::uint8_t d016 = 0;
    std::uint8_t d018 = 0;
    std::uint8_t d020 = 0;
    std::uint8_t d021 = 0;
    std::array<std::uint16_t, 8> sprites{};
};

// The 21 lines of the processing report, written out here without the
// program's own formatting code.
std::string processing_report(const report_values& values);

// Each writer's lines for the file `name`.
std::string koala_lines(const std::string& name);
std::string hires_lines(const std::string& name);
std::string petscii_lines(const std::string& name, bool has_font);
std::string sprite_lines(const std::string& name);

}  // namespace memlens::testing
