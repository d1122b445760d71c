// Writes the palette fuzzer's seed corpus into the directory named by its
// argument: the built-in palettes as VICE's files hold them, with comments
// and the dither number, in both cases of the digits, with tabs, carriage
// returns and no last line end; and a file of each refusal.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/seed_corpus.h"
#include "picture/built_in_palettes.h"
#include "picture/palette.h"

namespace memlens::palette_fuzz {
namespace {

using fuzzing::seed;

struct text_form {
    const char* format;  // of one colour: red, green, blue
    const char* line_end;
    bool has_dither = false;
};

// A palette file of `colors`, or of its first `count`: a header of
// comments, then each colour under a comment of its number.
std::string palette_text(const c64_colors& colors, const text_form& form, std::size_t count = c64_color_count) {
    std::string text = std::string("# VICE Palette file") + form.line_end + "#" + form.line_end +
                       "# Syntax:" + form.line_end + "# Red Green Blue" + (form.has_dither ? " Dither" : "") +
                       form.line_end + form.line_end;
    char line[64];
    for (std::size_t n = 0; n < count; ++n) {
        std::snprintf(line, sizeof line, "# colour %zu", n);
        text += line;
        text += form.line_end;
        std::snprintf(line, sizeof line, form.format, colors[n].red, colors[n].green, colors[n].blue);
        text += line;
        if (form.has_dither) {
            text += n < 8 ? " 0" : " F";
        }
        text += form.line_end;
    }
    return text;
}

seed text_seed(std::string name, const std::string& text) {
    return {std::move(name), bytes(text.begin(), text.end())};
}

std::vector<seed> all_seeds() {
    const text_form vice_form{"%02X %02X %02X", "\n", true};
    const text_form plain_form{"%02x %02x %02x", "\n"};
    const text_form spread_form{"\t%x\t%x  %x ", "\r\n"};
    std::vector<seed> seeds;
    seeds.push_back(text_seed("pepto-vice", palette_text(c64_palette, vice_form)));
    seeds.push_back(text_seed("colodore-plain", palette_text(colodore_palette, plain_form)));
    seeds.push_back(text_seed("6567-spread", palette_text(vice_palette_of(vic_model::mos6567r8), spread_form)));
    std::string unended = palette_text(vice_palette_of(vic_model::mos8565), plain_form);
    unended.pop_back();
    seeds.push_back(text_seed("8565-unended", unended + "  # light grey, and no line end"));
    seeds.push_back(text_seed("utf8-comment", "# Farben von J\xc3\xbcrgen\n" + palette_text(c64_palette, plain_form)));

    seeds.push_back(text_seed("fifteen", palette_text(c64_palette, plain_form, 15)));
    seeds.push_back(text_seed("seventeen", palette_text(c64_palette, plain_form) + "10 20 30\n"));
    seeds.push_back(text_seed("above-ff", "100 00 00\n"));
    seeds.push_back(text_seed("not-hex", "00 0g 00\n"));
    seeds.push_back(text_seed("two-numbers", "00 00\n"));
    seeds.push_back(text_seed("five-numbers", "00 00 00 0 0\n"));
    seeds.push_back(text_seed("nul-byte", std::string("00 00 00\n00 \0 00\n", 18)));
    seeds.push_back(text_seed("long-field", "ffffffffffffffffffffffffffffffff 00 00\n"));
    seeds.push_back(text_seed("empty", ""));
    return seeds;
}

}  // namespace
}  // namespace memlens::palette_fuzz

int main(int argc, char** argv) {
    return memlens::fuzzing::write_seed_corpus("make_palette_seed_corpus", argc, argv,
                                               memlens::palette_fuzz::all_seeds());
}
