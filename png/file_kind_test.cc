// Which file an input is: memlens's suffixes with their lengths, and
// everything else a snapshot.
#include "png/file_kind.h"

#include <gtest/gtest.h>

namespace memlens {
namespace {

// Uses names alone: no file is created, since kind_by_name looks at nothing but the text.
TEST(FileKind, TheSuffixNamesTheKind) {
    struct name_case {
        const char* name;
        file_kind kind;
    };
    // A folder in front does no harm and the suffix may be the whole name, but it must stand at
    // the very end: "game-koala.kla.vsf" ends in ".vsf" and is a snapshot.
    const name_case cases[] = {
        {"out/game-koala.kla", file_kind::koala},
        {"game-hires.hir", file_kind::hires},
        {"game-petscii.bin", file_kind::petscii},
        {"game-spriteset.spr", file_kind::sprite_set},
        {"game.vsf", file_kind::snapshot},
        // Only memlens's suffix counts, hyphen included.
        {"gamekoala.kla", file_kind::snapshot},
        {"game-koala.kla.vsf", file_kind::snapshot},
        {"-koala.kla", file_kind::koala},
        {"", file_kind::snapshot},
    };
    for (const name_case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(kind_by_name(row.name), row.kind);
    }
}

TEST(FileKind, TheLengthChoosesTheFormat) {
    struct size_case {
        file_kind kind;
        std::uint64_t size;
        const c64_file_format* format;
    };
    // The neighbours 10002 and 10004 show that the length must match exactly. A length counts only
    // within its own kind: 10003 fits Koala but gives null for hires, and 514 gives null for a
    // snapshot, which has no formats.
    const size_case cases[] = {
        {file_kind::koala, 10003, &koala_format},
        {file_kind::koala, 10002, nullptr},
        {file_kind::koala, 10004, nullptr},
        {file_kind::hires, 9003, &hires_format},
        {file_kind::hires, 10003, nullptr},
        {file_kind::petscii, 4051, &petscii_format},
        {file_kind::petscii, 2003, &petscii_without_font_format},
        {file_kind::petscii, 0, nullptr},
        {file_kind::sprite_set, 514, &sprite_set_format},
        {file_kind::sprite_set, 512, nullptr},
        {file_kind::snapshot, 514, nullptr},
    };
    for (const size_case& row : cases) {
        SCOPED_TRACE(row.size);
        // Compares addresses, so the result must be the very format object, not an equal copy.
        EXPECT_EQ(format_by_size(row.kind, row.size), row.format);
    }
}

TEST(FileKind, TheTextsNameTheKindAndItsSizes) {
    EXPECT_EQ(kind_text(file_kind::koala), "a Koala picture");
    EXPECT_EQ(kind_sizes_text(file_kind::koala), "10003 bytes");
    // The sizes come in the order of the table's formats, the one with the character set first.
    EXPECT_EQ(kind_sizes_text(file_kind::petscii), "4051 or 2003 bytes");
    EXPECT_EQ(kind_sizes_text(file_kind::sprite_set), "514 bytes");
}

}  // namespace
}  // namespace memlens
