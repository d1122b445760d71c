// Where the picture programs find the C64 character ROM when a snapshot
// holds none: a file the user names, or the data folder of a VICE
// installation.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "picture/vic_memory.h"

namespace memlens {

// The folders in which VICE installations keep the C64 ROMs, the user's
// own first: $XDG_DATA_HOME/vice/C64 (when it is an absolute path, else
// $HOME/.local/share/vice/C64, when HOME is set), then /usr/share/vice/C64,
// /usr/lib/vice/C64, /usr/local/share/vice/C64, /usr/local/lib/vice/C64.
// Either argument may be null (the variable is not set).
std::vector<std::string> vice_rom_folders(const char* xdg_data_home, const char* home);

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

}  // namespace memlens
