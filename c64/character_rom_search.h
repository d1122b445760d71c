// Where the programs find the C64's ROMs when a snapshot holds none: a
// file the user names, or the data folder of a VICE installation, searched
// alike for every ROM; and which character ROM a snapshot's pictures are
// drawn with.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "c64/character_rom.h"
#include "vice/vice_snapshot.h"

namespace memlens {

// The folders in which VICE installations keep the C64 ROMs, the user's
// own first: $XDG_DATA_HOME/vice/C64 (when it is an absolute path, else
// $HOME/.local/share/vice/C64, when HOME is set), then /usr/share/vice/C64,
// /usr/lib/vice/C64, /usr/local/share/vice/C64, /usr/local/lib/vice/C64.
// Either argument may be null (the variable is not set).
std::vector<std::string> vice_rom_folders(const char* xdg_data_home, const char* home);

// The names under which VICE's data folders hold one ROM: the short name
// that VICE gives the file, then the one of the chip's part number under
// which some distributions install it. Every ROM is searched in this order.
struct vice_rom_names {
    const char* short_name;
    const char* part_name;
};
inline constexpr vice_rom_names character_rom_names{"chargen", "chargen-901225-01.bin"};
// VICE's own names for the C64's KERNAL (revision 3, the one VICE runs by
// default) and BASIC since VICE 3.6; "kernal" and "basic" before.
inline constexpr vice_rom_names kernal_rom_names{"kernal", "kernal-901227-03.bin"};
inline constexpr vice_rom_names basic_rom_names{"basic", "basic-901226-01.bin"};

// Every file that may hold the ROM of `names`: in each folder, the short
// name, then the part name.
std::vector<std::string> rom_candidates(const std::vector<std::string>& folders, const vice_rom_names& names);

// The first candidate of the folders that this process's XDG_DATA_HOME and
// HOME name that is a readable regular file of exactly `size` bytes, or
// nothing. Never refuses: an unreadable candidate is passed over.
std::optional<std::string> find_vice_rom(const vice_rom_names& names, std::uint64_t size);

// The `size` bytes of the ROM file at `path` into `into` (which holds
// `size`); refuses a file of any other size, naming `path` and saying that
// "a `rom_name` has `size` bytes".
void read_rom_file(const std::string& path, const std::string& rom_name, std::span<std::uint8_t> into);

// Every file that may hold the character ROM: in each folder, "chargen",
// then "chargen-901225-01.bin".
std::vector<std::string> character_rom_candidates(const std::vector<std::string>& folders);

// The first candidate of the folders that this process's XDG_DATA_HOME and
// HOME name that is a readable regular file of exactly 4096 bytes, or
// nothing. Never refuses: an unreadable candidate is passed over.
std::optional<std::string> find_vice_character_rom();

// The 4096 bytes of the character ROM file at `path`; refuses a file of
// any other size, naming `path`.
character_rom read_character_rom(const std::string& path);

// The character ROM given from outside the input: the file the user named
// (`given`, read beforehand, so that a wrong file is refused whatever the
// input needs), else the first one found in a VICE data folder, else none.
std::optional<character_rom> rom_from_outside(const std::optional<character_rom>& given);

// The ROM a snapshot's pictures are drawn with, and what the user is told
// of the choice.
struct rom_choice {
    std::optional<character_rom> rom;
    // Whole sentences about `input`, each to be said on its own line.
    std::vector<std::string> notes;
};

// Where a snapshot's character ROM was looked for, all in vain, as the
// notes of the pictures drawn without it say in brackets.
inline constexpr std::string_view no_character_rom_sources =
    "no C64ROM record, no --chargen FILE, none in a VICE data folder";

// The note, behind "FILE: ", of a snapshot's picture of the instant that
// lacks the character ROM its text cells need: "no character ROM (...):
// the text cells that need it are drawn as blocks".
std::string no_character_rom_screen_note();

// The snapshot's own ROM, from its C64ROM record, wins: it is what that
// machine showed, and `given_name` (the --chargen file, when given) is then
// said to be passed over. Without one, rom_from_outside(given). A C64ROM
// record that could not be read is noted too.
rom_choice choose_character_rom(const c64_snapshot& snapshot, const std::string& input,
                                const std::optional<character_rom>& given,
                                const std::optional<std::string>& given_name);

}  // namespace memlens
