#include "picture/palette_choice.h"

#include <cassert>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "c64/character_rom_search.h"
#include "common/quoted_name.h"
#include "common/refusal.h"
#include "common/regular_file.h"
#include "picture/built_in_palettes.h"
#include "picture/palette_file.h"

namespace memlens {

namespace {

// VICE's own palette files are about 1 KiB; a file far longer is not one,
// and is refused by its size alone, without reading it.
constexpr std::uint64_t palette_file_limit = 65536;

constexpr std::string_view palette_file_suffix = ".vpl";

chosen_palette palette_of_file(const std::string& given, const std::string& path) {
    const small_file file = read_small_file(path, palette_file_limit);
    if (file.size > palette_file_limit) {
        refuse(path, "a palette file has at most " + std::to_string(palette_file_limit) + " bytes, this one has " +
                         std::to_string(file.size));
    }
    return {.name = given,
            .description = "the palette file " + path,
            .follows_chip_model = false,
            .colors = parse_palette_file(file.bytes, path)};
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + quoted_name(name);
    }
    return text;
}

}  // namespace

chosen_palette default_palette() {
    return {.name = "pepto",
            .description = "the " + std::string(c64_palette_name) + " palette",
            .follows_chip_model = false,
            .colors = c64_palette};
}

std::optional<chosen_palette> built_in_palette(std::string_view name) {
    if (name == "pepto") {
        return default_palette();
    }
    if (name == "colodore") {
        return chosen_palette{.name = "colodore",
                              .description = "the Colodore palette",
                              .follows_chip_model = false,
                              .colors = colodore_palette};
    }
    if (name == "vice") {
        // The colours stand here for a picture that has no chip model (a
        // file memlens wrote), which VICE would draw as a 6569 shows it.
        return chosen_palette{.name = "vice",
                              .description = "VICE's screenshots, by the snapshot's chip model",
                              .follows_chip_model = true,
                              .colors = vice_palette_of(vic_model::mos6569r3)};
    }
    return std::nullopt;
}

const c64_colors& palette_colors(const chosen_palette& palette, vic_model model) {
    return palette.follows_chip_model ? vice_palette_of(model) : palette.colors;
}

bool names_palette_path(std::string_view name) {
    return name.find('/') != std::string_view::npos;
}

std::vector<std::string> palette_file_candidates(std::string_view name, const std::vector<std::string>& folders) {
    std::vector<std::string> candidates;
    for (const std::string& folder : folders) {
        candidates.push_back(folder + "/" + std::string(name) + std::string(palette_file_suffix));
    }
    return candidates;
}

chosen_palette choose_palette(const std::string& name, const std::vector<std::string>& folders) {
    assert(name.empty() == false);
    if (const std::optional<chosen_palette> built_in = built_in_palette(name); built_in.has_value()) {
        return *built_in;
    }
    if (names_palette_path(name)) {
        return palette_of_file(name, name);
    }
    for (const std::string& candidate : palette_file_candidates(name, folders)) {
        // The first file that stands there is the one meant, as the ROM
        // search takes the first; one that cannot be read is refused by
        // its path rather than passed over, so the user learns which file
        // was meant.
        std::error_code failed;
        if (std::filesystem::is_regular_file(candidate, failed)) {
            return palette_of_file(name, candidate);
        }
    }
    std::vector<std::string> built_in_names(std::begin(built_in_palette_names), std::end(built_in_palette_names));
    refuse(name, "not a built-in palette (" + listed(built_in_names) + "), and no " +
                     quoted_name(name + std::string(palette_file_suffix)) + " in " + listed(folders) +
                     "; a file elsewhere is named by a path with a slash, as " + quoted_name("./" + name));
}

chosen_palette choose_palette(const std::string& name) {
    return choose_palette(name, vice_rom_folders(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
}

}  // namespace memlens
