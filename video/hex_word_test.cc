// How the processing report writes addresses and register bytes.
#include "video/hex_word.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace memlens {
namespace {

TEST(HexWord, FourLowerCaseDigitsWithLeadingZeros) {
    struct hex_case {
        std::uint16_t value;
        std::string text;
    };
    const hex_case cases[] = {
        {0x0000, "$0000"},
        {0x003b, "$003b"},
        {0xc000, "$c000"},
        {0xffff, "$ffff"},
        // Each digit in its own place, most significant first.
        {0x1234, "$1234"},
        {0xabcd, "$abcd"},
        {0xf00e, "$f00e"},
        {0x0a0f, "$0a0f"},
        {0x0001, "$0001"},
        {0x1000, "$1000"},
    };
    for (const hex_case& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(hex_word(row.value), row.text);
    }
}

TEST(HexWord, ARegisterByteIsWidenedWithZeros) {
    const std::uint8_t all_bits = 0xff;
    const std::uint8_t high_nibble = 0xd0;
    EXPECT_EQ(hex_word(all_bits), "$00ff");
    EXPECT_EQ(hex_word(high_nibble), "$00d0");
}

}  // namespace
}  // namespace memlens
