// Whether this machine's own VICE installations hold a ROM: a test that
// needs the ROM to be found nowhere cannot run where one does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "c64/character_rom_search.h"

namespace memlens::testing {

// Whether a VICE data folder outside the user's own (vice_rom_folders with
// neither XDG_DATA_HOME nor HOME) holds the ROM of `names` at `size` bytes.
inline bool system_has_vice_rom(const vice_rom_names& names, std::uint64_t size) {
    for (const std::string& candidate : rom_candidates(vice_rom_folders(nullptr, nullptr), names)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) &&
            std::filesystem::file_size(candidate, error) == size) {
            return true;
        }
    }
    return false;
}

}  // namespace memlens::testing
