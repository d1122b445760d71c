// The folder names of a run's snapshots: each its own, numbered in input
// order where they would meet.
#include "rip/folder_names.h"

#include <gtest/gtest.h>

#include "rip/input_search.h"

namespace memlens {
namespace {

TEST(FolderNames, NamesThatMeetAreNumberedInInputOrder) {
    struct names_case {
        const char* name;
        std::vector<std::string> names;
        std::vector<std::string> folders;
    };
    const names_case rows[] = {
        {"all different", {"a", "b", "c/d"}, {"a", "b", "c/d"}},
        {"the same name thrice", {"game", "game", "game"}, {"game", "game-2", "game-3"}},
        {"a number already taken", {"game", "game-2", "game"}, {"game", "game-2", "game-3"}},
        {"the page's name", {"index.html"}, {"index.html-2"}},
        {"the index's name", {"index.json"}, {"index.json-2"}},
        {"a folder inside another's", {"a", "a/b"}, {"a", "a-2/b"}},
        {"a folder around another's", {"a/b", "a"}, {"a/b", "a-2"}},
        {"deeper meetings", {"x/y/z", "x/y", "x/y/z"}, {"x/y/z", "x/y-2", "x/y/z-2"}},
        {"the same path below", {"a/b/game", "a/b/game"}, {"a/b/game", "a/b/game-2"}},
    };
    for (const names_case& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(unique_folder_names(row.names), row.folders);
    }
}

TEST(FolderNames, TheSnapshotSuffixInAnyLetterCase) {
    struct suffix_case {
        const char* file;
        const char* name;
    };
    const suffix_case rows[] = {
        {"game.vsf", "game"},
        {"GAME.VSF", "GAME"},
        {"a.b.VsF", "a.b"},
        {"game.vsf.bak", "game.vsf.bak"},
        {"vsf", "vsf"},
        // Nothing, "." or ".." would name no folder of its own.
        {".vsf", ".vsf"},
        {"..vsf", "..vsf"},
        {"...vsf", "...vsf"},
        {"x.vsf", "x"},
    };
    for (const suffix_case& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(without_snapshot_suffix(row.file), row.name);
    }
}

}  // namespace
}  // namespace memlens
