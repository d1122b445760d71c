// VICE's palette files read from their text: comments, blank lines and the
// dither number of older files pass; every broken file is refused at the
// line that breaks it.
#include "picture/palette_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/refusal.h"

namespace memlens {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Sixteen colour lines, colour n as "n*16+1 n*8 255-n" in two-digit
// hexadecimal, in the given letters' case.
std::string colour_lines(bool is_upper_case = false) {
    const char* digits = is_upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
    const auto hex = [&](unsigned value) {
        return std::string{digits[value >> 4], digits[value & 15]};
    };
    std::string text;
    for (unsigned n = 0; n < 16; ++n) {
        text += hex(n * 16 + 1) + " " + hex(n * 8) + " " + hex(255 - n) + "\n";
    }
    return text;
}

c64_colors expected_colours() {
    c64_colors colours{};
    for (unsigned n = 0; n < 16; ++n) {
        colours[n] = {static_cast<std::uint8_t>(n * 16 + 1), static_cast<std::uint8_t>(n * 8),
                      static_cast<std::uint8_t>(255 - n)};
    }
    return colours;
}

// The refusal's line, "FILE: reason", or "" when the text was taken.
std::string refusal_of(const std::string& text) {
    try {
        parse_palette_file(bytes_of(text), "palette.vpl");
    } catch (const refusal& refused) {
        return refused.what();
    }
    return "";
}

TEST(PaletteFile, ReadsVicesFileWithCommentsBlankLinesAndDitherValues) {
    // As VICE ships its palettes: a comment block, a comment before each
    // colour, four numbers a line.
    std::string text =
        "#\n"
        "# VICE Palette file\n"
        "#\n"
        "# Syntax:\n"
        "# Red Green Blue Dither\n"
        "#\n"
        "\n";
    const std::string lines = colour_lines();
    std::size_t start = 0;
    for (unsigned n = 0; n < 16; ++n) {
        const std::size_t end = lines.find('\n', start);
        text += "# colour " + std::to_string(n) + "\n" + lines.substr(start, end - start) + " " +
                std::to_string(n % 16 == 0 ? 0 : 8) + "\n\n";
        start = end + 1;
    }
    EXPECT_EQ(parse_palette_file(bytes_of(text), "palette.vpl"), expected_colours());
}

TEST(PaletteFile, TakesEveryFormOfTheSameColours) {
    struct form_case {
        const char* name;
        std::string text;
    };
    std::string trailing_comments;
    std::string short_numbers;
    std::string tabs_and_carriage_returns;
    std::string no_last_line_end = colour_lines();
    no_last_line_end.pop_back();
    const std::string lines = colour_lines();
    std::size_t start = 0;
    for (unsigned n = 0; n < 16; ++n) {
        const std::size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end - start);
        trailing_comments += "  " + line + "   # colour " + std::to_string(n) + ", ünïcode in a comment\n";
        tabs_and_carriage_returns += "\t" + line + "\t\r\n";
        start = end + 1;
    }
    // Leading zeros, and a single digit, are the same numbers.
    for (unsigned n = 0; n < 16; ++n) {
        const auto hex = [](unsigned value) {
            const char* digits = "0123456789abcdef";
            return value < 16 ? std::string{digits[value]} : std::string{'0', digits[value >> 4], digits[value & 15]};
        };
        short_numbers += hex(n * 16 + 1) + " " + hex(n * 8) + " " + hex(255 - n) + "\n";
    }
    const form_case cases[] = {
        {"three numbers a line", colour_lines()},
        {"upper-case digits", colour_lines(true)},
        {"comments behind the colours", trailing_comments},
        {"one digit, three digits", short_numbers},
        {"tabs and CR LF line ends", tabs_and_carriage_returns},
        {"no line end after the last colour", no_last_line_end},
        {"blank and comment lines at the end", colour_lines() + "\n   \n# end\n"},
    };
    for (const form_case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(parse_palette_file(bytes_of(row.text), "palette.vpl"), expected_colours());
    }
}

TEST(PaletteFile, ABrokenFileIsRefusedAtItsLine) {
    struct broken_case {
        const char* name;
        std::string text;
        // Behind "palette.vpl: ".
        std::string line;
    };
    const std::string good = colour_lines();
    // The header comment of two lines puts colour n on line n + 3.
    const std::string header = "# a palette\n\n";
    const auto with_line = [&](std::size_t colour, const std::string& replacement) {
        std::string lines = header;
        std::size_t start = 0;
        for (std::size_t n = 0; n < 16; ++n) {
            const std::size_t end = good.find('\n', start);
            lines += (n == colour ? replacement : good.substr(start, end - start)) + "\n";
            start = end + 1;
        }
        return lines;
    };
    std::string fifteen = header + good.substr(0, good.size() - 9);
    const broken_case cases[] = {
        {"an empty file", "", "line 1: the file ends after 0 colours; a palette has 16"},
        {"comments only", "# nothing\n# here\n", "line 2: the file ends after 0 colours; a palette has 16"},
        {"fifteen colours", fifteen, "line 17: the file ends after 15 colours; a palette has 16"},
        {"one colour", "00 00 00\n", "line 1: the file ends after 1 colour; a palette has 16"},
        {"fifteen colours and a blank line", fifteen + "\n",
         "line 18: the file ends after 15 colours; a palette has 16"},
        {"seventeen colours", header + good + "# one more\nff ff ff\n", "line 20: a 17th colour; a palette has 16"},
        {"two numbers", with_line(4, "12 34"),
         "line 7: a colour is 3 hexadecimal numbers, red green blue (or 4, with a dither value), this line has 2"},
        {"five numbers", with_line(0, "12 34 56 0 0"),
         "line 3: a colour is 3 hexadecimal numbers, red green blue (or 4, with a dither value), this line has 5"},
        {"a number above ff", with_line(15, "12 100 56"), "line 18: '100' is above ff"},
        {"a long number above ff", with_line(2, "12 34 ffffffffffffffffffffffffffffffff"),
         "line 5: 'ffffffffffffffff...' is above ff"},
        {"a number with a prefix", with_line(1, "0x12 34 56"), "line 4: '0x12' is not a hexadecimal number"},
        {"a decimal point", with_line(1, "12 3.4 56"), "line 4: '3.4' is not a hexadecimal number"},
        {"a sign", with_line(6, "-1 34 56"), "line 9: '-1' is not a hexadecimal number"},
        {"a dither value that is no number", with_line(3, "12 34 56 x"), "line 6: 'x' is not a hexadecimal number"},
        {"a number in UTF-8 letters", with_line(2, "12 34 5\xc3\xa9"),
         "line 5: '5\\xc3\\xa9' is not a hexadecimal number"},
        {"a long field cut within a UTF-8 letter", with_line(2, "12 34 fffffffffffffff\xc3\xa9"),
         "line 5: 'fffffffffffffff\\xc3...' is not a hexadecimal number"},
        {"a comma between the numbers", with_line(8, "12,34,56"),
         "line 11: a colour is 3 hexadecimal numbers, red green blue (or 4, with a dither value), this line has 1"},
        {"a NUL byte", with_line(4, std::string("12 34 56", 8) + std::string(1, '\0')),
         "line 7: not text: it holds the byte 0x00"},
        {"a NUL byte in a comment", std::string("# made by\0 hand\n", 16) + good,
         "line 1: not text: it holds the byte 0x00"},
        {"an escape byte", with_line(0, "\x1b[2J12 34 56"), "line 3: not text: it holds the byte 0x1b"},
        {"a delete byte", with_line(9, "12 34 56\x7f"), "line 12: not text: it holds the byte 0x7f"},
    };
    for (const broken_case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(refusal_of(row.text), "palette.vpl: " + row.line);
    }
}

TEST(PaletteFile, EveryPrefixOfAFileIsRefusedAtALineItHoldsOrReadAsFarAsItGoes) {
    std::string text = "# VICE Palette file\n#\n# Red Green Blue Dither\n\n";
    const std::string lines = colour_lines();
    std::size_t start = 0;
    for (unsigned n = 0; n < 16; ++n) {
        const std::size_t end = lines.find('\n', start);
        text += lines.substr(start, end - start) + " 0 # colour " + std::to_string(n) + "\n";
        start = end + 1;
    }
    const c64_colors expected = expected_colours();
    for (std::size_t length = 0; length <= text.size(); ++length) {
        SCOPED_TRACE(length);
        const std::string prefix = text.substr(0, length);
        const std::size_t line_ends = static_cast<std::size_t>(std::count(prefix.begin(), prefix.end(), '\n'));
        // The last line the prefix holds, a cut one included.
        const std::size_t last_line = std::max<std::size_t>(1, prefix.ends_with('\n') ? line_ends : line_ends + 1);
        try {
            const c64_colors colours = parse_palette_file(bytes_of(prefix), "palette.vpl");
            // Only a cut within the last colour's line can still read:
            // the first fifteen colours are whole.
            EXPECT_TRUE(std::equal(colours.begin(), colours.end() - 1, expected.begin()));
            EXPECT_GE(length, text.rfind("\n", text.size() - 2));
        } catch (const refusal& refused) {
            const std::string line = refused.what();
            ASSERT_TRUE(line.starts_with("palette.vpl: line ")) << line;
            const std::size_t number = std::stoul(line.substr(std::string("palette.vpl: line ").size()));
            EXPECT_GE(number, 1u);
            EXPECT_LE(number, last_line) << line;
        }
    }
    EXPECT_EQ(parse_palette_file(bytes_of(text), "palette.vpl"), expected);
}

}  // namespace
}  // namespace memlens
