#include "c64/character_rom_search.h"

#include <algorithm>
#include <cstdlib>

#include "common/quoted_name.h"
#include "common/refusal.h"
#include "common/regular_file.h"

namespace memlens {

namespace {

constexpr const char* vice_rom_subfolder = "/vice/C64";
constexpr const char* system_folders[] = {
    "/usr/share/vice/C64",
    "/usr/lib/vice/C64",
    "/usr/local/share/vice/C64",
    "/usr/local/lib/vice/C64",
};
}  // namespace

std::vector<std::string> vice_rom_folders(const char* xdg_data_home, const char* home) {
    std::vector<std::string> folders;
    // The base directory rules ignore a relative XDG_DATA_HOME.
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
        folders.push_back(std::string(xdg_data_home) + vice_rom_subfolder);
    } else if (home != nullptr && home[0] != '\0') {
        folders.push_back(std::string(home) + "/.local/share" + vice_rom_subfolder);
    }
    folders.insert(folders.end(), std::begin(system_folders), std::end(system_folders));
    return folders;
}

std::vector<std::string> rom_candidates(const std::vector<std::string>& folders, const vice_rom_names& names) {
    std::vector<std::string> candidates;
    for (const std::string& folder : folders) {
        candidates.push_back(folder + "/" + names.short_name);
        candidates.push_back(folder + "/" + names.part_name);
    }
    return candidates;
}

std::optional<std::string> find_vice_rom(const vice_rom_names& names, std::uint64_t size) {
    const std::vector<std::string> candidates =
        rom_candidates(vice_rom_folders(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")), names);
    for (const std::string& candidate : candidates) {
        if (is_readable_file_of_size(candidate, size)) {
            return candidate;
        }
    }
    return std::nullopt;
}

void read_rom_file(const std::string& path, const std::string& rom_name, std::span<std::uint8_t> into) {
    const small_file file = read_small_file(path, into.size());
    if (file.size != into.size()) {
        refuse(path, "a " + rom_name + " has " + std::to_string(into.size()) + " bytes, this file has " +
                         std::to_string(file.size));
    }
    std::copy(file.bytes.begin(), file.bytes.end(), into.begin());
}

std::vector<std::string> character_rom_candidates(const std::vector<std::string>& folders) {
    return rom_candidates(folders, character_rom_names);
}

std::optional<std::string> find_vice_character_rom() {
    return find_vice_rom(character_rom_names, character_rom_size);
}

character_rom read_character_rom(const std::string& path) {
    character_rom rom{};
    read_rom_file(path, "character ROM", rom);
    return rom;
}

std::optional<character_rom> rom_from_outside(const std::optional<character_rom>& given) {
    if (given.has_value()) {
        return given;
    }
    const std::optional<std::string> found = find_vice_character_rom();
    if (found.has_value()) {
        return read_character_rom(*found);
    }
    return std::nullopt;
}

rom_choice choose_character_rom(const c64_snapshot& snapshot, const std::string& input,
                                const std::optional<character_rom>& given,
                                const std::optional<std::string>& given_name) {
    rom_choice choice;
    if (snapshot.rom_not_read.empty() == false) {
        choice.notes.push_back(named_text(input, snapshot.rom_not_read + "; its character ROM is not used"));
    }
    if (snapshot.character_rom.has_value()) {
        choice.rom = snapshot.character_rom;
        if (given_name.has_value()) {
            choice.notes.push_back(
                named_text(input, "drawn with the snapshot's own character ROM, not with " + quoted_name(*given_name)));
        }
        return choice;
    }
    choice.rom = rom_from_outside(given);
    return choice;
}

std::string no_character_rom_screen_note() {
    return "no character ROM (" + std::string(no_character_rom_sources) +
           "): the text cells that need it are drawn as blocks";
}

}  // namespace memlens
