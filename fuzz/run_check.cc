#include "fuzz/run_check.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "tests/reference/processing_report.h"

namespace memlens::fuzzing {

namespace {

using reference::hex_text;

constexpr std::string_view module_line_start = " reading module \"";

// A text as a C string literal would show it: control bytes and bytes
// above 126 as escapes, so that a line can be read on a terminal.
std::string visible(std::string_view text) {
    std::string shown;
    for (const char each : text) {
        const auto byte = static_cast<unsigned char>(each);
        if (byte == '\\' || byte == '"') {
            shown += '\\';
            shown += each;
        } else if (byte < 0x20 || byte > 0x7e) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            shown += escape;
        } else {
            shown += each;
        }
    }
    return shown;
}

std::string byte_text(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%02x", static_cast<unsigned>(value));
    return text;
}

std::string shape_of(const laid_run& laid) {
    std::string shape = std::to_string(laid.setup.arguments.size()) + " arguments";
    for (const std::string& argument : laid.setup.arguments) {
        shape += ", one of " + std::to_string(argument.size()) + " characters";
    }
    shape += "; snapshot of " + std::to_string(laid.setup.snapshot.size()) + " bytes";
    return shape;
}

[[noreturn]] void finding(const laid_run& laid, const std::string& what, const std::string& details = {}) {
    std::fprintf(stderr, "memlens_fuzz finding: %s\n  run: %s\n", what.c_str(), shape_of(laid).c_str());
    if (details.empty() == false) {
        std::fprintf(stderr, "%s", details.c_str());
    }
    __builtin_trap();
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (text.empty() == false) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, end + 1));
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The first line at which `actual` and `expected` differ, both shown;
// empty when they are the same.
std::string first_difference(std::string_view expected, std::string_view actual) {
    if (expected == actual) {
        return {};
    }
    const std::vector<std::string_view> wanted = lines_of(expected);
    const std::vector<std::string_view> got = lines_of(actual);
    std::size_t line = 0;
    while (line < wanted.size() && line < got.size() && wanted[line] == got[line]) {
        ++line;
    }
    const std::string_view wanted_line = line < wanted.size() ? wanted[line] : "(the end of the text)";
    const std::string_view got_line = line < got.size() ? got[line] : "(the end of the text)";
    return "  line " + std::to_string(line + 1) + "\n  expected: " + visible(wanted_line) +
           "\n  printed:  " + visible(got_line) + "\n";
}

std::size_t module_lines_in(std::string_view text) {
    std::size_t count = 0;
    for (const std::string_view line : lines_of(text)) {
        if (line.starts_with(module_line_start)) {
            ++count;
        }
    }
    return count;
}

bool is_address_field(std::string_view text) {
    constexpr std::size_t width = 8;
    return text.size() == width && std::all_of(text.begin(), text.end(),
                                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// What is wrong with `report` as the error report of `error_number`:
// "Runtime error N at $XXXXXXXX", the same field behind "  $", caller
// lines of that form, an empty line and nothing more. Empty when it is one.
std::string error_report_fault(std::string_view report, int error_number) {
    const std::vector<std::string_view> lines = lines_of(report);
    const std::string first_start = "Runtime error " + std::to_string(error_number) + " at $";
    if (lines.size() < 3 || lines[0].starts_with(first_start) == false || lines[0].ends_with("\n") == false) {
        return "no error report for error " + std::to_string(error_number) + " behind the expected text";
    }
    const std::string_view address = lines[0].substr(first_start.size(), lines[0].size() - first_start.size() - 1);
    if (is_address_field(address) == false) {
        return "an error report whose address field is not 8 upper-case hexadecimal digits";
    }
    if (lines[1] != "  $" + std::string(address) + "\n") {
        return "an error report whose second line does not repeat the address of the first";
    }
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.starts_with("  $") == false || line.ends_with("\n") == false ||
            is_address_field(line.substr(3, line.size() - 4)) == false) {
            return "an error report with a caller line that is not \"  $\" and an address field";
        }
    }
    if (lines.back() != "\n") {
        return "an error report that does not end with an empty line";
    }
    return {};
}

// The value that `report` shows on the line of `label`.
std::optional<std::uint16_t> printed_value(std::string_view report, std::string_view label) {
    const std::string start = "\n " + std::string(label) + " = $";
    const std::size_t at = report.find(start);
    if (at == std::string_view::npos || at + start.size() + 4 > report.size()) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char digit : report.substr(at + start.size(), 4)) {
        const std::size_t index = std::string_view("0123456789abcdef").find(digit);
        if (index == std::string_view::npos) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<unsigned>(index);
    }
    return static_cast<std::uint16_t>(value);
}

void check_report_values(const laid_run& laid, const expected_run& expected, const observed_run& observed) {
    if (expected.video.has_value() == false) {
        return;
    }
    // Only a text that agrees up to the report's start can be read for its
    // values; the line comparison names any earlier difference.
    const std::string_view before = std::string_view(expected.console).substr(0, expected.report_offset);
    if (observed.console.starts_with(before) == false) {
        return;
    }
    const std::string_view report = std::string_view(observed.console).substr(expected.report_offset - 1);
    const reference::video_analysis& video = *expected.video;
    for (const reference::report_line& value : reference::report_lines(video.report)) {
        const std::optional<std::uint16_t> printed = printed_value(report, value.label);
        if (printed.has_value() && *printed != value.value) {
            finding(laid,
                    "the report prints " + value.label + " = " + hex_text(*printed) + " where the harness computes " +
                        hex_text(value.value),
                    "  $dd00 = " + byte_text(video.port_a) + ", $d011 = " + byte_text(video.report.d011) +
                        ", $d016 = " + byte_text(video.report.d016) + ", $d018 = " + byte_text(video.report.d018) +
                        "\n");
        }
    }
}

void check_module_lines(const laid_run& laid, const expected_run& expected, const observed_run& observed) {
    const std::size_t lines_expected = module_lines_in(expected.console);
    const std::size_t lines_printed = module_lines_in(observed.console);
    if (lines_printed != lines_expected) {
        finding(laid,
                std::to_string(lines_printed) + " module lines where the walk meets " +
                    std::to_string(expected.records_walked) + " records",
                first_difference(expected.console, observed.console));
    }
}

void check_console(const laid_run& laid, const expected_run& expected, const observed_run& observed) {
    if (expected.error_number == 0) {
        if (observed.console != expected.console) {
            finding(laid, "console text that differs from the expected text",
                    first_difference(expected.console, observed.console));
        }
        return;
    }
    const std::string_view printed = observed.console;
    if (printed.starts_with(expected.console) == false) {
        finding(
            laid, "console text in front of the error report that differs from the expected text",
            first_difference(expected.console, printed.substr(0, std::min(printed.size(), expected.console.size()))));
    }
    const std::string fault = error_report_fault(printed.substr(expected.console.size()), expected.error_number);
    if (fault.empty() == false) {
        finding(laid, fault,
                "  printed behind the expected text: " + visible(printed.substr(expected.console.size())) + "\n");
    }
}

std::string mode_bits(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "0%03o", mode);
    return text;
}

// What the mode registers select, for a message about a file of the wrong kind.
std::string mode_story(const expected_run& expected) {
    if (expected.video.has_value() == false) {
        return "a run that ends before the writers, with exit status " + std::to_string(expected.exit_status);
    }
    const reference::video_analysis& video = *expected.video;
    return "$d011 = " + byte_text(video.report.d011) + " and $d016 = " + byte_text(video.report.d016) +
           ", which select the " + std::string(reference::row_of(reference::image_form(video)).kind) + " writer";
}

void check_content(const laid_run& laid, const expected_run& expected, const reference::expected_file& file,
                   const file_bytes& content) {
    const std::string name(reference::row_of(file.form).kind);
    if (content.size() != file.content.size()) {
        std::string what = "a " + name + " file of " + std::to_string(content.size()) + " bytes where " +
                           std::to_string(file.content.size()) + " are expected";
        if (reference::row_of(file.form).suffix == reference::petscii_suffix && expected.video.has_value()) {
            // 4051 bytes with the character set, 2003 without: only a
            // character set in RAM is stored.
            what += ": the character set at " + hex_text(expected.video->report.character_set) +
                    (expected.video->is_character_set_in_rom ? " lies in the character ROM" : " lies in RAM");
        }
        finding(laid, what);
    }
    const auto differs = std::mismatch(file.content.begin(), file.content.end(), content.begin());
    if (differs.first == file.content.end()) {
        return;
    }
    const std::size_t offset = static_cast<std::size_t>(differs.first - file.content.begin());
    const reference::file_part& part = reference::part_at(file, offset);
    const std::size_t inside = offset - part.offset;
    std::string source = part.source;
    if (part.ram_address.has_value()) {
        source = "RAM " + hex_text(static_cast<std::uint16_t>(*part.ram_address + inside));
    }
    finding(laid, "byte " + std::to_string(inside) + " of the " + part.what + " in the " + name + " file (offset " +
                      std::to_string(offset) + ") is " + byte_text(*differs.second) + " where " + source + " gives " +
                      byte_text(*differs.first));
}

void check_files(const laid_run& laid, const expected_run& expected, const observed_run& observed,
                 unsigned created_mode) {
    for (std::size_t i = 0; i < output_suffixes.size(); ++i) {
        const std::string_view suffix = output_suffixes[i];
        const auto written = std::find_if(
            expected.written.begin(), expected.written.end(),
            [&](const reference::expected_file& file) { return reference::row_of(file.form).suffix == suffix; });
        const std::optional<file_bytes>& there = observed.files[i];
        if (written != expected.written.end()) {
            if (there.has_value() == false) {
                finding(laid, "no " + std::string(reference::row_of(written->form).kind) +
                                  " file after the run wrote it to its end");
            }
            check_content(laid, expected, *written, *there);
        } else if (laid.before[i].has_value()) {
            if (there != laid.before[i]) {
                finding(laid, "a file ending in " + std::string(suffix) + " that stood there before was changed by " +
                                  mode_story(expected));
            }
        } else if (there.has_value()) {
            finding(laid, "a file ending in " + std::string(suffix) + " after " + mode_story(expected));
        }
        if (there.has_value() && observed.modes[i] != created_mode) {
            finding(laid, "the file ending in " + std::string(suffix) + " has mode " + mode_bits(observed.modes[i]) +
                              " where 0666 less the umask gives " + mode_bits(created_mode));
        }
    }
}

}  // namespace

void check_run(const laid_run& laid, const expected_run& expected, const observed_run& observed,
               unsigned created_mode) {
    if (observed.exit_status != expected.exit_status) {
        finding(laid,
                "exit status " + std::to_string(observed.exit_status) + " where " +
                    std::to_string(expected.exit_status) + " is expected",
                first_difference(expected.console, observed.console));
    }
    // The checks that name the most go first: the record count, the
    // addresses, the files part by part; then every line of the text.
    check_module_lines(laid, expected, observed);
    check_report_values(laid, expected, observed);
    check_files(laid, expected, observed, created_mode);
    check_console(laid, expected, observed);
}

void check_repeat(const laid_run& laid, const observed_run& first, const observed_run& second) {
    if (second.exit_status != first.exit_status) {
        finding(laid, "a second run on the same bytes ends with exit status " + std::to_string(second.exit_status) +
                          ", the first with " + std::to_string(first.exit_status));
    }
    if (second.console != first.console) {
        finding(laid, "a second run on the same bytes prints another text",
                first_difference(first.console, second.console));
    }
    for (std::size_t i = 0; i < output_suffixes.size(); ++i) {
        if (second.files[i] != first.files[i]) {
            finding(laid,
                    "a second run on the same bytes leaves another file ending in " + std::string(output_suffixes[i]));
        }
    }
}

}  // namespace memlens::fuzzing
