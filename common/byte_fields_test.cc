// The byte fields: the byte order of le16 and le32 in both directions and
// the NUL rule of field_text.
#include "common/byte_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace memlens {
namespace {

// One known value and its exact bytes pin the byte order, both ways.
constexpr std::array<std::uint8_t, 4> known_bytes{0x78, 0x56, 0x34, 0x12};
static_assert(le32(known_bytes) == 0x12345678u);
static_assert(le32_bytes(0x12345678u) == known_bytes);
constexpr std::array<std::uint8_t, 2> known_pair{0x00, 0x60};
static_assert(le16(known_pair) == 0x6000);
static_assert(le16_bytes(0x6000) == known_pair);

TEST(ByteFields, Le32KeepsEveryBitOfEveryByte) {
    struct le32_case {
        const char* name;
        std::array<std::uint8_t, 4> bytes;
        std::uint32_t value;
    };
    const le32_case cases[] = {
        {"zero", {0x00, 0x00, 0x00, 0x00}, 0},
        {"lowest byte only", {0x01, 0x00, 0x00, 0x00}, 1},
        {"highest byte only, top bit set", {0x00, 0x00, 0x00, 0x80}, 0x80000000u},
        {"a record size", {0x1d, 0x00, 0x01, 0x00}, 65565},
        {"all bits set", {0xff, 0xff, 0xff, 0xff}, 4294967295u},
    };
    for (const le32_case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(le32(row.bytes), row.value);
        EXPECT_EQ(le32_bytes(row.value), row.bytes);
    }
}

TEST(ByteFields, Le16KeepsEveryBitOfBothBytes) {
    struct le16_case {
        std::array<std::uint8_t, 2> bytes;
        std::uint16_t value;
    };
    const le16_case cases[] = {{{0x00, 0x00}, 0}, {{0x01, 0x00}, 1}, {{0x00, 0x80}, 0x8000}, {{0xff, 0xff}, 0xffff}};
    for (const le16_case& row : cases) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(le16(row.bytes), row.value);
        EXPECT_EQ(le16_bytes(row.value), row.bytes);
    }
}

std::array<std::uint8_t, 16> field_of(std::string_view bytes) {
    std::array<std::uint8_t, 16> field{};
    for (std::size_t i = 0; i < bytes.size() && i < field.size(); ++i) {
        field[i] = static_cast<std::uint8_t>(bytes[i]);
    }
    return field;
}

TEST(ByteFields, FieldTextEndsAtTheFirstNul) {
    struct text_case {
        const char* name;
        std::array<std::uint8_t, 16> field;
        std::string text;
    };
    const text_case cases[] = {
        {"text filled up with NUL", field_of("C64MEM"), "C64MEM"},
        {"bytes behind the first NUL play no part", field_of(std::string_view("CIA2\0junk", 9)), "CIA2"},
        {"NUL first gives the empty text", field_of(std::string_view("\0VIC-II", 7)), ""},
        {"all NUL", field_of(""), ""},
        {"no NUL: all 16 bytes", field_of("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOP"},
        {"NUL as the last byte: 15 bytes", field_of("ABCDEFGHIJKLMNO"), "ABCDEFGHIJKLMNO"},
        {"bytes above 127 are kept as they are", field_of("\xff\x80\x1a"), "\xff\x80\x1a"},
    };
    for (const text_case& row : cases) {
        SCOPED_TRACE(row.name);
        const std::string_view text = field_text(row.field);
        EXPECT_EQ(text, row.text);
        // The text is a view of the field itself, not of a copy.
        EXPECT_EQ(static_cast<const void*>(text.data()), static_cast<const void*>(row.field.data()));
    }
}

TEST(ByteFields, FieldTextTakesFieldsOfAnyWidth) {
    // The header's magic is 19 bytes wide and holds no NUL.
    const std::string magic("VICE Snapshot File\x1a", 19);
    const std::vector<std::uint8_t> field(magic.begin(), magic.end());
    EXPECT_EQ(field_text(field), magic);
    EXPECT_EQ(field_text(std::span<const std::uint8_t>()), "");
}

}  // namespace
}  // namespace memlens
