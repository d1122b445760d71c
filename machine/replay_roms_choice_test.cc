// Which KERNAL and BASIC a replay runs with: the snapshot's own, a named
// file, VICE's data folders under a temporary XDG_DATA_HOME; and the notes
// and refusals.
#include "machine/replay_roms_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/refusal.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/support/files.h"
#include "tests/support/system_roms.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using memlens::testing::put_file;
using memlens::testing::scoped_temp_dir;
using memlens::testing::system_has_vice_rom;

constexpr vice_rom_names kernal_names{"kernal", "kernal-901227-03.bin"};
constexpr vice_rom_names basic_names{"basic", "basic-901226-01.bin"};

// Sets an environment variable for one test and puts the old value back.
class scoped_environment {
public:
    scoped_environment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~scoped_environment() {
        if (old_.has_value()) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    scoped_environment(const scoped_environment&) = delete;
    scoped_environment& operator=(const scoped_environment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

template <std::size_t size>
std::array<std::uint8_t, size> image_of(unsigned seed) {
    const bytes filler = pattern(size, seed);
    std::array<std::uint8_t, size> image{};
    std::copy(filler.begin(), filler.end(), image.begin());
    return image;
}

enum class source { none, snapshot, named_file, folder };

struct rom_case {
    const char* name;
    bool snapshot_has;
    bool file_named;
    // The folder holds the ROM under VICE's short name, its part name, or
    // both (with different bytes, so the one taken shows).
    bool folder_has_short_name;
    bool folder_has_part_name;
    source chosen;
    bool is_passed_over;
};

// The bytes each source holds: seed 1 the snapshot's, 2 the named file's,
// 3 the short name's in the folder, 4 the part name's.
template <std::size_t size>
std::optional<std::array<std::uint8_t, size>> expected_image(const rom_case& row) {
    switch (row.chosen) {
    case source::snapshot:
        return image_of<size>(1);
    case source::named_file:
        return image_of<size>(2);
    case source::folder:
        return image_of<size>(row.folder_has_short_name ? 3 : 4);
    case source::none:
        break;
    }
    return std::nullopt;
}

TEST(ReplayRomsChoice, TheSnapshotsOwnThenTheNamedFileThenTheFolders) {
    const rom_case cases[] = {
        {"the snapshot's own wins over a folder", true, false, true, true, source::snapshot, false},
        {"the snapshot's own wins over a named file", true, true, true, true, source::snapshot, true},
        {"a named file wins over a folder", false, true, true, true, source::named_file, false},
        {"the folder's short name before its part name", false, false, true, true, source::folder, false},
        {"the folder's part name", false, false, false, true, source::folder, false},
        {"the folder's short name", false, false, true, false, source::folder, false},
        {"none anywhere", false, false, false, false, source::none, false},
    };
    // VICE's folders of this machine come after the test's own: where they
    // hold the ROMs, a ROM is found somewhere.
    const bool system_has_roms = system_has_vice_rom(kernal_names, 8192) || system_has_vice_rom(basic_names, 8192);
    bool is_row_left_out = false;
    for (const rom_case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.chosen == source::none && system_has_roms) {
            is_row_left_out = true;
            continue;
        }
        const scoped_temp_dir dir;
        const scoped_environment data_home("XDG_DATA_HOME", dir.file("data"));
        const std::string folder = dir.file("data/vice/C64");
        std::filesystem::create_directories(folder);
        struct rom_files {
            const char* short_name;
            const char* part_name;
            const char* named;
            std::size_t size;
        };
        const rom_files files[] = {
            {"kernal", "kernal-901227-03.bin", "k.rom", 8192},
            {"basic", "basic-901226-01.bin", "b.rom", 8192},
        };
        given_replay_roms given;
        for (const rom_files& rom : files) {
            if (row.folder_has_short_name) {
                put_file(folder + "/" + rom.short_name, pattern(rom.size, 3));
            }
            if (row.folder_has_part_name) {
                put_file(folder + "/" + rom.part_name, pattern(rom.size, 4));
            }
            put_file(dir.file(rom.named), pattern(rom.size, 2));
        }
        if (row.file_named) {
            given = read_given_replay_roms(dir.file("k.rom"), dir.file("b.rom"));
        }
        replay_state state;
        if (row.snapshot_has) {
            state.kernal = image_of<8192>(1);
            state.basic = image_of<8192>(1);
            state.character = image_of<4096>(1);
        }
        const replay_rom_choice choice = choose_replay_roms(state, given);
        EXPECT_EQ(choice.roms.kernal, expected_image<8192>(row));
        EXPECT_EQ(choice.roms.basic, expected_image<8192>(row));
        // The character ROM is the pictures' choice, not this one's.
        EXPECT_FALSE(choice.roms.character.has_value());
        std::vector<std::string> notes;
        if (row.is_passed_over) {
            notes = {"run with the snapshot's own KERNAL ROM, not with " + dir.file("k.rom"),
                     "run with the snapshot's own BASIC ROM, not with " + dir.file("b.rom")};
        }
        EXPECT_EQ(choice.notes, notes);
    }
    if (is_row_left_out) {
        GTEST_SKIP()
            << "a VICE installation of this machine holds a KERNAL or BASIC ROM: \"none anywhere\" is left out";
    }
}

TEST(ReplayRomsChoice, AFolderFileOfTheWrongSizeIsPassedOver) {
    if (system_has_vice_rom(basic_names, 8192)) {
        GTEST_SKIP() << "a VICE installation of this machine holds a BASIC ROM";
    }
    const scoped_temp_dir dir;
    const scoped_environment data_home("XDG_DATA_HOME", dir.file("data"));
    const std::string folder = dir.file("data/vice/C64");
    std::filesystem::create_directories(folder);
    put_file(folder + "/kernal", pattern(8191, 3));
    put_file(folder + "/kernal-901227-03.bin", pattern(8192, 4));
    const replay_rom_choice choice = choose_replay_roms(replay_state{}, {});
    EXPECT_EQ(choice.roms.kernal, image_of<8192>(4));
    EXPECT_FALSE(choice.roms.basic.has_value());
}

TEST(ReplayRomsChoice, ANamedFileThatIsNoROMIsRefused) {
    struct refused_case {
        const char* name;
        std::optional<std::string> kernal;
        std::optional<std::string> basic;
        std::string file;
        std::string reason;
    };
    const scoped_temp_dir dir;
    put_file(dir.file("short.rom"), pattern(8191, 2));
    put_file(dir.file("long.rom"), pattern(8193, 2));
    const refused_case cases[] = {
        {"a KERNAL a byte short", dir.file("short.rom"), std::nullopt, dir.file("short.rom"),
         "a KERNAL ROM has 8192 bytes, this file has 8191"},
        {"a BASIC a byte long", std::nullopt, dir.file("long.rom"), dir.file("long.rom"),
         "a BASIC ROM has 8192 bytes, this file has 8193"},
    };
    for (const refused_case& row : cases) {
        SCOPED_TRACE(row.name);
        try {
            read_given_replay_roms(row.kernal, row.basic);
            ADD_FAILURE() << "not refused";
        } catch (const refusal& refused) {
            EXPECT_EQ(refused.file(), row.file);
            EXPECT_EQ(refused.reason(), row.reason);
        }
    }
    try {
        read_given_replay_roms(dir.file("absent.rom"), std::nullopt);
        ADD_FAILURE() << "not refused";
    } catch (const refusal& refused) {
        EXPECT_EQ(refused.file(), dir.file("absent.rom"));
    }
}

}  // namespace
}  // namespace memlens
