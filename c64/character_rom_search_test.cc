// Where the character ROM is looked for: the folders by the environment,
// the file names, and the size rule.
#include "c64/character_rom_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace memlens {
namespace {

const std::vector<std::string> system_folders = {
    "/usr/share/vice/C64",
    "/usr/lib/vice/C64",
    "/usr/local/share/vice/C64",
    "/usr/local/lib/vice/C64",
};

std::vector<std::string> with_system_folders(std::vector<std::string> first) {
    first.insert(first.end(), system_folders.begin(), system_folders.end());
    return first;
}

TEST(RomSearch, TheUsersFolderComesFirst) {
    struct folder_case {
        const char* name;
        const char* xdg_data_home;
        const char* home;
        std::vector<std::string> folders;
    };
    const folder_case cases[] = {
        {"XDG_DATA_HOME wins", "/data", "/home/u", with_system_folders({"/data/vice/C64"})},
        {"HOME without XDG_DATA_HOME", nullptr, "/home/u", with_system_folders({"/home/u/.local/share/vice/C64"})},
        {"a relative XDG_DATA_HOME is ignored", "data", "/home/u",
         with_system_folders({"/home/u/.local/share/vice/C64"})},
        {"an empty XDG_DATA_HOME is ignored", "", "/home/u", with_system_folders({"/home/u/.local/share/vice/C64"})},
        {"neither", nullptr, nullptr, system_folders},
        {"an empty HOME", nullptr, "", system_folders},
    };
    for (const folder_case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vice_rom_folders(row.xdg_data_home, row.home), row.folders);
    }
}

TEST(RomSearch, EachFolderIsAskedForBothNames) {
    EXPECT_EQ(
        character_rom_candidates({"/a", "/b"}),
        (std::vector<std::string>{"/a/chargen", "/a/chargen-901225-01.bin", "/b/chargen", "/b/chargen-901225-01.bin"}));
}

TEST(RomSearch, EveryRomIsAskedForInTheSameOrder) {
    const vice_rom_names kernal{"kernal", "kernal-901227-03.bin"};
    EXPECT_EQ(rom_candidates({"/a", "/b"}, kernal), (std::vector<std::string>{"/a/kernal", "/a/kernal-901227-03.bin",
                                                                              "/b/kernal", "/b/kernal-901227-03.bin"}));
}

}  // namespace
}  // namespace memlens
