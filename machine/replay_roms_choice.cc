// Each ROM is chosen alone, in the same three steps: the snapshot's own,
// the named file, VICE's data folders. A named file is read even when the
// snapshot's own ROM wins, so that a wrong name is refused whatever the
// snapshot holds, as the picture programs refuse a wrong --chargen.
#include "machine/replay_roms_choice.h"

#include <array>
#include <cstddef>

#include "common/character_rom_search.h"

namespace memlens {

namespace {

constexpr vice_rom_names kernal_rom_names{"kernal", "kernal-901227-03.bin"};
constexpr vice_rom_names basic_rom_names{"basic", "basic-901226-01.bin"};

// How one ROM is named and looked for.
struct rom_source {
    // "KERNAL ROM": the words of the notes and refusals.
    const char* rom_name;
    const vice_rom_names& folder_names;
};

template <std::size_t size>
std::optional<std::array<std::uint8_t, size>> chosen_rom(const std::optional<std::array<std::uint8_t, size>>& own,
                                                         const std::optional<std::string>& named,
                                                         const rom_source& source, std::vector<std::string>& notes) {
    std::optional<std::array<std::uint8_t, size>> from_file;
    if (named.has_value()) {
        from_file.emplace();
        read_rom_file(*named, source.rom_name, *from_file);
    }
    if (own.has_value()) {
        if (named.has_value()) {
            notes.push_back(std::string("run with the snapshot's own ") + source.rom_name + ", not with " + *named);
        }
        return own;
    }
    if (from_file.has_value()) {
        return from_file;
    }
    const std::optional<std::string> found = find_vice_rom(source.folder_names, size);
    if (found.has_value() == false) {
        return std::nullopt;
    }
    std::array<std::uint8_t, size> rom{};
    read_rom_file(*found, source.rom_name, rom);
    return rom;
}

}  // namespace

replay_rom_choice choose_replay_roms(const replay_state& state, const replay_rom_files& files) {
    replay_rom_choice choice;
    choice.roms.kernal = chosen_rom(state.kernal, files.kernal, {"KERNAL ROM", kernal_rom_names}, choice.notes);
    choice.roms.basic = chosen_rom(state.basic, files.basic, {"BASIC ROM", basic_rom_names}, choice.notes);
    choice.roms.character =
        chosen_rom(state.character, files.character, {"character ROM", character_rom_names}, choice.notes);
    return choice;
}

}  // namespace memlens
