// Each ROM is chosen alone, in the same three steps: the snapshot's own,
// the given file, VICE's data folders. The given files are read once,
// before any snapshot, as the picture programs read --chargen.
#include "machine/replay_roms_choice.h"

#include <array>
#include <cstddef>
#include <tuple>

#include "c64/character_rom_search.h"

namespace memlens {

namespace {

// How one ROM is named and looked for.
struct rom_source {
    // "KERNAL ROM": the words of the notes and refusals.
    const char* rom_name;
    const vice_rom_names& folder_names;
};

template <typename rom>
std::optional<named_rom<rom>> read_named(const std::optional<std::string>& name, const char* rom_name) {
    if (name.has_value() == false) {
        return std::nullopt;
    }
    named_rom<rom> named{.name = *name, .bytes = {}};
    read_rom_file(*name, rom_name, named.bytes);
    return named;
}

template <typename rom>
std::optional<rom> chosen_rom(const std::optional<rom>& own, const std::optional<named_rom<rom>>& given,
                              const rom_source& source, std::vector<std::string>& notes) {
    if (own.has_value()) {
        if (given.has_value()) {
            notes.push_back(std::string("run with the snapshot's own ") + source.rom_name + ", not with " +
                            given->name);
        }
        return own;
    }
    if (given.has_value()) {
        return given->bytes;
    }
    const std::optional<std::string> found = find_vice_rom(source.folder_names, std::tuple_size_v<rom>);
    if (found.has_value() == false) {
        return std::nullopt;
    }
    rom bytes{};
    read_rom_file(*found, source.rom_name, bytes);
    return bytes;
}

constexpr rom_source kernal_source{"KERNAL ROM", kernal_rom_names};
constexpr rom_source basic_source{"BASIC ROM", basic_rom_names};

}  // namespace

given_replay_roms read_given_replay_roms(const std::optional<std::string>& kernal,
                                         const std::optional<std::string>& basic) {
    return {.kernal = read_named<kernal_rom>(kernal, kernal_source.rom_name),
            .basic = read_named<basic_rom>(basic, basic_source.rom_name)};
}

replay_rom_choice choose_replay_roms(const replay_state& state, const given_replay_roms& given) {
    replay_rom_choice choice;
    choice.roms.kernal = chosen_rom(state.kernal, given.kernal, kernal_source, choice.notes);
    choice.roms.basic = chosen_rom(state.basic, given.basic, basic_source, choice.notes);
    return choice;
}

}  // namespace memlens
