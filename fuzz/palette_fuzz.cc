// The palette file's fuzz target: each input is the text of a VICE palette
// file, read by parse_palette_file. Besides what the sanitizers catch, a
// finding is a palette that reads otherwise when written out again in the
// plain form or with a comment behind it, or a refusal that names another
// file or whose reason is not one short line naming a line of the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "common/refusal.h"
#include "picture/palette_file.h"

namespace memlens::palette_fuzz {
namespace {

const std::string file_name = "in.vpl";

// Longer than any reason with a field of the file in it: a field is quoted
// cut short, so that no line of the file becomes a long message.
constexpr std::size_t longest_reason = 160;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "memlens_palette_fuzz finding: %s\n", what);
    __builtin_trap();
}

std::vector<std::uint8_t> plain_text(const c64_colors& colors) {
    std::string text;
    char line[16];
    for (const rgb_color& color : colors) {
        std::snprintf(line, sizeof line, "%02x %02x %02x\n", color.red, color.green, color.blue);
        text += line;
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The lines the reader counts: an empty input is one line, and a line end
// at the very end starts none.
std::size_t line_count(std::span<const std::uint8_t> text) {
    const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.empty() || text.back() != '\n' ? ends + 1 : ends;
}

void check_refusal(const refusal& refused, std::span<const std::uint8_t> text) {
    if (refused.file() != file_name) {
        finding("a refusal that names another file");
    }
    const std::string& reason = refused.reason();
    if (reason.size() > longest_reason) {
        finding("a reason too long for a line");
    }
    if (std::any_of(reason.begin(), reason.end(),
                    [](char c) { return static_cast<std::uint8_t>(c) < 0x20 || c == 0x7f; })) {
        finding("a reason with a control byte in it");
    }
    std::size_t number = 0;
    std::size_t at = std::string("line ").size();
    if (reason.starts_with("line ") == false) {
        finding("a reason that names no line");
    }
    while (at < reason.size() && reason[at] >= '0' && reason[at] <= '9') {
        number = number * 10 + static_cast<std::size_t>(reason[at] - '0');
        ++at;
    }
    if (reason.compare(at, 2, ": ") != 0 || number == 0 || number > line_count(text)) {
        finding("a reason that names a line the file does not have");
    }
}

void read_palette(std::span<const std::uint8_t> text) {
    c64_colors colors;
    try {
        colors = parse_palette_file(text, file_name);
    } catch (const refusal& refused) {
        check_refusal(refused, text);
        return;
    }
    try {
        if (parse_palette_file(plain_text(colors), file_name) != colors) {
            finding("a palette that reads otherwise written out plainly");
        }
        std::vector<std::uint8_t> commented(text.begin(), text.end());
        const std::string comment = "\n# a comment\n";
        commented.insert(commented.end(), comment.begin(), comment.end());
        if (parse_palette_file(commented, file_name) != colors) {
            finding("a palette that reads otherwise with a comment behind it");
        }
    } catch (const refusal&) {
        finding("a palette refused when written out again");
    }
}

}  // namespace
}  // namespace memlens::palette_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    memlens::palette_fuzz::read_palette(std::span<const std::uint8_t>(data, size));
    return 0;
}
