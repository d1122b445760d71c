#include "companion/given_files.h"

#include "c64/character_rom_search.h"

namespace memlens {

given_files read_given_files(const companion_options& options) {
    given_files given;
    if (options.character_rom_file.has_value()) {
        given.character_rom = read_character_rom(*options.character_rom_file);
    }
    given.replay_roms = read_given_replay_roms(options.kernal_rom_file, options.basic_rom_file);
    given.palette = choose_palette(options.palette);
    return given;
}

}  // namespace memlens
