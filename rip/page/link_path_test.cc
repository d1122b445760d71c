// The relative links of the page, for names that mean something in a URL.
#include "rip/page/link_path.h"

#include <gtest/gtest.h>

#include <string>

namespace memlens {
namespace {

struct link_case {
    const char* name;
    std::string path;
    std::string link;
};

const link_case link_cases[] = {
    {"plain", "game/screen.png", "game/screen.png"},
    {"unreserved_stay", "a-b_c.d~e/F9.png", "a-b_c.d~e/F9.png"},
    {"space", "my game/screen.png", "my%20game/screen.png"},
    {"fragment_and_query", "a#b?c/screen.png", "a%23b%3Fc/screen.png"},
    {"percent", "100%/x", "100%25/x"},
    // "c:" at the start would be read as a scheme.
    {"colon", "c:game/screen.png", "c%3Agame/screen.png"},
    {"quotes_and_angles", "\"<'>&", "%22%3C%27%3E%26"},
    {"backslash", "a\\b", "a%5Cb"},
    {"utf8_bytes", "caf\xc3\xa9", "caf%C3%A9"},
    {"invalid_utf8_byte", "x\xff", "x%FF"},
    {"control_bytes", "a\nb\x7f", "a%0Ab%7F"},
    {"nested_folders", "a/b/game-2/rip.json", "a/b/game-2/rip.json"},
};

TEST(LinkPath, EncodesEachSegment) {
    for (const auto& row : link_cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(link_path(row.path), row.link);
    }
}

}  // namespace
}  // namespace memlens
