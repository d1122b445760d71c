// The kinds of memlens's files: the suffix names the kind, the length its
// format, and the texts name both for a refusal.
#include "c64/c64_file_format.h"

#include <gtest/gtest.h>

namespace memlens {
namespace {

TEST(FileKind, TheSuffixNamesTheKind) {
    struct name_case {
        const char* name;
        const file_kind_row* row;
    };
    const name_case cases[] = {
        {"out/game-koala.kla", &kind_row(file_kind::koala)},
        {"game-hires.hir", &kind_row(file_kind::hires)},
        {"game-petscii.bin", &kind_row(file_kind::petscii)},
        {"game-spriteset.spr", &kind_row(file_kind::sprite_set)},
        {"game.vsf", nullptr},
        // Only memlens's suffix counts, hyphen included.
        {"gamekoala.kla", nullptr},
        {"game-koala.kla.vsf", nullptr},
        {"-koala.kla", &kind_row(file_kind::koala)},
        {"", nullptr},
    };
    for (const name_case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kind_by_name(row.name), row.row);
    }
}

TEST(FileKind, TheLengthChoosesTheFormat) {
    struct size_case {
        file_kind kind;
        std::uint64_t size;
        const c64_file_format* format;
    };
    const size_case cases[] = {
        {file_kind::koala, 10003, &koala_format},
        {file_kind::koala, 10002, nullptr},
        {file_kind::koala, 10004, nullptr},
        {file_kind::hires, 9003, &hires_format},
        {file_kind::hires, 10003, nullptr},
        {file_kind::petscii, 4051, &petscii_format},
        {file_kind::petscii, 2003, &petscii_without_character_set_format},
        {file_kind::petscii, 0, nullptr},
        {file_kind::sprite_set, 514, &sprite_set_format},
        {file_kind::sprite_set, 512, nullptr},
    };
    for (const size_case& row : cases) {
        SCOPED_TRACE(row.size);
        EXPECT_EQ(format_by_size(kind_row(row.kind), row.size), row.format);
    }
}

TEST(FileKind, TheTextsNameTheKindAndItsSizes) {
    EXPECT_EQ(kind_row(file_kind::koala).description, "a Koala picture");
    EXPECT_EQ(sizes_text(kind_row(file_kind::koala)), "10003 bytes");
    EXPECT_EQ(sizes_text(kind_row(file_kind::petscii)), "4051 or 2003 bytes");
    EXPECT_EQ(sizes_text(kind_row(file_kind::sprite_set)), "514 bytes");
}

TEST(FileFormat, APartIsFoundWhereTheTableSaysItIs) {
    std::vector<std::uint8_t> file(format_size(petscii_format));
    file[part_offset(petscii_format, file_part::screen_matrix)] = 0x42;
    const std::span<const std::uint8_t> screen = part_bytes(file, petscii_format, file_part::screen_matrix);
    EXPECT_EQ(screen.size(), screen_cell_count);
    EXPECT_EQ(screen[0], 0x42);
    EXPECT_EQ(screen.data(), file.data() + 2 + character_set_size);
    EXPECT_TRUE(has_part(petscii_format, file_part::character_set));
    EXPECT_FALSE(has_part(petscii_without_character_set_format, file_part::character_set));
}

}  // namespace
}  // namespace memlens
