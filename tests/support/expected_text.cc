#include "tests/support/expected_text.h"

#include <cstdio>

namespace memlens::testing {

namespace {

std::string hex(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04x", static_cast<unsigned>(value));
    return text;
}

std::string value_line(const std::string& label, std::uint16_t value) {
    return " " + label + " = " + hex(value) + "\n";
}

}  // namespace

std::string opening_text(std::string_view opening, const std::string& name, std::string_view ending) {
    constexpr std::size_t max_text_length = 255;
    const std::string joined = std::string(opening) + "\"" + name + "\"" + std::string(ending);
    return joined.substr(0, max_text_length);
}

std::string opening_line(const std::string& input_name) {
    return opening_text("Opening snapshot ", input_name, " for reading...") + " done.\n";
}

namespace {

std::string writing_opened(std::string_view opening, const std::string& name) {
    return opening_text(opening, name, " for writing...") + " done.\n";
}

}  // namespace

std::string header_line(bool has_version_block) {
    return std::string(
               "snapshot header check: VICE snapshot file (ok), version 1.1 (ok), machine: \"C64\" (ok), "
               "vice version ") +
           (has_version_block ? "given" : "not given") + ", done.\n";
}

std::string machine_reading_lines() {
    return " reading module \"MAINCPU\" (v1.1) 69bytes -> skipping\n"
           " reading module \"C64MEM\" (v0.0) 65565bytes -> reading...(65536b) done.\n"
           " reading module \"CIA2\" (v2.2) 67bytes -> reading...(15b) done.\n"
           " reading module \"VIC-II\" (v1.1) 1251bytes -> reading...(48b)(1000b) done.\n"
           " reading module \"KEYBOARD\" (v1.1) 118bytes -> skipping\n"
           "reading done.\n"
           "\n";
}

std::string processing_report(const report_values& values) {
    std::string report = "processing...\n";
    report += value_line("addr_vicbank", values.vicbank);
    report += value_line("addr_bitmap", values.bitmap);
    report += value_line("addr_screen", values.screen);
    report += value_line("addr_font", values.font);
    report += value_line("$d011", values.d011);
    report += value_line("$d015", values.d015);
    report += value_line("$d016", values.d016);
    report += value_line("$d018", values.d018);
    report += value_line("$d020", values.d020);
    report += value_line("$d021", values.d021);
    for (std::size_t i = 0; i < values.sprites.size(); ++i) {
        report += value_line("value_sprite" + std::to_string(i + 1) + "_memory", values.sprites[i]);
    }
    report += "processing done.\n\n";
    return report;
}

std::string koala_lines(const std::string& name) {
    return writing_opened("Opening file ", name) +
           " writing koala-image ($6000): load address, bitmap, screen, colram, background color\n"
           "writing done.\n";
}

std::string hires_lines(const std::string& name) {
    return writing_opened("Opening file ", name) +
           " writing hires-image ($6000): load address, bitmap, screen, border color\n"
           "writing done.\n";
}

std::string petscii_lines(const std::string& name, bool has_font) {
    return writing_opened("Opening file ", name) + " writing petscii ($3000): load address" +
           (has_font ? ", font" : ", skipping original font") + ", screen, colram, border color\n" + "writing done.\n";
}

std::string sprite_lines(const std::string& name) {
    return writing_opened("Opening sprites ", name) +
           " writing sprites: load address, sprite 1, sprite 2, sprite 3, sprite 4, sprite 5, sprite 6, "
           "sprite 7, sprite 8 writing done.\n";
}

}  // namespace memlens::testing
