// The palette the user chooses with --palette NAME|FILE: one of the
// built-in palettes by name, a VICE palette file (.vpl) by its path, or a
// name looked up as NAME.vpl in the data folders of a VICE installation.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "c64/vic_model.h"
#include "picture/palette.h"

namespace memlens {

struct chosen_palette {
    // What the user named it, as rip.json gives it: "pepto", "colodore",
    // "vice", or the file's name as given on the command line.
    std::string name;
    // How a sentence names it: "the Pepto PAL palette", "VICE's
    // screenshots, by the snapshot's chip model", "the palette file FILE"
    // (the file that was read), to follow "Colours of".
    std::string description;
    // The colours differ with the chip model ("vice"); otherwise they are
    // `colors` for every picture.
    bool follows_chip_model = false;
    c64_colors colors{};
};

// The names of the built-in palettes, in the order the messages list them.
constexpr std::string_view built_in_palette_names[] = {"pepto", "colodore", "vice"};

// The palette the pictures take when the user chooses none: "pepto".
chosen_palette default_palette();

// The built-in palette of `name`, or none for any other name (the names
// are compared exactly, in lower case).
std::optional<chosen_palette> built_in_palette(std::string_view name);

// The colours of `palette` for a picture of a chip of `model`.
const c64_colors& palette_colors(const chosen_palette& palette, vic_model model);

// Whether the user's NAME names a file by its path (it holds a slash)
// rather than a palette to be looked up.
bool names_palette_path(std::string_view name);

// The files that may hold the palette NAME (no slash in it), in the order
// they are tried: NAME.vpl in each of `folders`.
std::vector<std::string> palette_file_candidates(std::string_view name, const std::vector<std::string>& folders);

// The palette `name` means: a built-in one; else, with a slash, the
// palette file at that path; else the first of palette_file_candidates(
// name, folders) that is a regular file. Refuses (naming the file, or the
// name) a file that cannot be read or is not a palette
// (parse_palette_file), and a name that is neither built in nor found,
// listing the built-in names and the folders searched. `name` is not
// empty: the command lines refuse an empty one.
chosen_palette choose_palette(const std::string& name, const std::vector<std::string>& folders);

// choose_palette(name, folders) with the VICE data folders that this
// process's XDG_DATA_HOME and HOME give (vice_rom_folders of
// c64/character_rom_search.h, the folders of the ROM search).
chosen_palette choose_palette(const std::string& name);

}  // namespace memlens
