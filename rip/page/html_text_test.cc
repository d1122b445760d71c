// The one escape that every name takes on its way into the page.
#include "rip/page/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace memlens {
namespace {

struct escape_case {
    const char* name;
    std::string text;
    std::string escaped;
};

const escape_case escape_cases[] = {
    {"plain_name", "game-2.vsf", "game-2.vsf"},
    {"script_tag", "<script>alert(1)</script>.vsf", "&lt;script&gt;alert(1)&lt;/script&gt;.vsf"},
    {"both_quotes", "a\"b'c", "a&quot;b&#39;c"},
    // An escape written in the name stays visible as written.
    {"entity_in_name", "&amp;", "&amp;amp;"},
    {"attribute_breakout", "x\" onerror=\"y", "x&quot; onerror=&quot;y"},
    {"newline", "line1\nline2", "line1\\x0aline2"},
    {"tab_and_carriage_return", "a\tb\r", "a\\x09b\\x0d"},
    {"nul_byte", std::string("a\0b", 3), "a\\x00b"},
    {"escape_and_delete", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
    // U+0085 (next line) and U+009B (CSI) in their UTF-8 form.
    {"c1_controls",
     "a\xc2\x85"
     "b\xc2\x9b",
     "a\\x85b\\x9b"},
    {"valid_utf8_stays", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
    {"largest_code_point_stays", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
    {"lone_continuation", "a\x80z", "a\xef\xbf\xbdz"},
    {"latin1_byte", "caf\xe9.vsf", "caf\xef\xbf\xbd.vsf"},
    // A sequence cut short counts once, and the byte that cut it is read
    // on its own.
    {"cut_sequence_then_ascii", "\xe2\x82<", "\xef\xbf\xbd&lt;"},
    {"cut_at_end", "ab\xf0\x9f\x98", "ab\xef\xbf\xbd"},
    {"overlong_slash", "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
    {"overlong_three_bytes", "\xe0\x80\xaf", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"surrogate", "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"beyond_u10ffff", "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
    {"byte_ff", "\xff", "\xef\xbf\xbd"},
    {"empty", "", ""},
};

TEST(HtmlText, ShowsEachTextSafely) {
    for (const auto& row : escape_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(html_escaped(row.text), row.escaped);
    }
}

// Whatever the bytes, the result holds none of the characters that end a
// text or an attribute, and no control byte.
TEST(HtmlText, NoByteValueSurvivesThatCouldBreakThePage) {
    std::string every_byte;
    for (int byte = 0; byte < 256; ++byte) {
        every_byte.push_back(static_cast<char>(byte));
        every_byte.push_back(static_cast<char>(byte));
    }
    const std::string escaped = html_escaped(every_byte);
    for (const char each : escaped) {
        const auto byte = static_cast<unsigned char>(each);
        EXPECT_FALSE(byte < 0x20 || byte == 0x7f || each == '<' || each == '>' || each == '"' || each == '\'')
            << "byte " << int{byte};
    }
}

}  // namespace
}  // namespace memlens
