// The command line of every companion as one table: a row for each option
// (its name, its letter, its value's name, its help line and what it sets),
// from which the getopt_long table, the short options and the Options part
// of --help are made, so that an option is added in one place. The rows the
// companions share (the ROMs, the palette, help and version) and the rule
// between them are written here once.
#pragma once

#include <getopt.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "c64/character_rom.h"
#include "common/command_line.h"
#include "machine/memory_map.h"

namespace memlens {

// What the shared rows set: the files a companion reads before any input,
// and whether --help or --version was asked for.
struct companion_options {
    std::optional<std::string> character_rom_file;
    // The ROMs a replay runs with where a snapshot holds none.
    std::optional<std::string> kernal_rom_file;
    std::optional<std::string> basic_rom_file;
    // A built-in palette's name, a palette to look up, or a palette file
    // (picture/palette_choice.h); never empty.
    std::string palette = "pepto";
    bool wants_help = false;
    bool wants_version = false;
};

template <class Options>
struct option_row {
    // The long name without its dashes: "chargen".
    const char* name = nullptr;
    // The short option's letter, or 0 for none.
    char letter = 0;
    // The value's name in the help ("FILE"); empty for an option without one.
    std::string_view value;
    // The help's description; a line break continues it in the description
    // column.
    std::string help;
    // Takes the option's value (null for an option without one) into the
    // options; refuses (usage) a wrong value.
    void (*set)(Options& options, const char* value) = nullptr;
};

// The rows of the character ROM, the KERNAL and the BASIC: each description
// is the ROM and its size, "the KERNAL ROM (8192 bytes)", followed by `use`,
// what the program takes it for (" for --replay").
std::string rom_help(std::string_view rom, std::size_t size, std::string_view use);

template <class Options>
option_row<Options> chargen_row(std::string_view use) {
    return {"chargen", 0, "FILE", rom_help("character", character_rom_size, use),
            [](Options& options, const char* value) {
                options.character_rom_file = value;
            }};
}

template <class Options>
option_row<Options> kernal_row(std::string_view use) {
    return {"kernal", 0, "FILE", rom_help("KERNAL", kernal_rom_size, use), [](Options& options, const char* value) {
                options.kernal_rom_file = value;
            }};
}

template <class Options>
option_row<Options> basic_row(std::string_view use) {
    return {"basic", 0, "FILE", rom_help("BASIC", basic_rom_size, use), [](Options& options, const char* value) {
                options.basic_rom_file = value;
            }};
}

template <class Options>
option_row<Options> palette_row() {
    return {"palette", 0, "NAME|FILE",
            "the colours: pepto (default), colodore, vice (VICE's\n"
            "screenshots, by chip model), a VICE palette file (a path\n"
            "with a slash), or NAME.vpl from a VICE data folder",
            [](Options& options, const char* value) {
                options.palette = palette_option(value);
            }};
}

template <class Options>
option_row<Options> help_row(std::string help = "show this text and exit") {
    return {"help", 'h', "", std::move(help), [](Options& options, const char*) {
                options.wants_help = true;
            }};
}

template <class Options>
option_row<Options> version_row(std::string help = "show the version and exit") {
    return {"version", 'V', "", std::move(help), [](Options& options, const char*) {
                options.wants_version = true;
            }};
}

namespace option_table_detail {

// The table without the setters, which the parse and the help read.
struct row_text {
    const char* name;
    char letter;
    std::string_view value;
    std::string_view help;
};

// Runs getopt_long over argv with the rows' options and returns, for each
// option given, the index of its row and its value, in the order given;
// names_from is set to the first name after the options. Refuses (usage)
// what refuse_option refuses.
struct given_option {
    std::size_t row;
    const char* value;
};
std::vector<given_option> parse(int argc, const std::vector<char*>& arguments, const std::vector<row_text>& rows,
                                std::size_t& names_from);

}  // namespace option_table_detail

// The options of argv[1] to argv[argc - 1] set into `options` by their rows,
// in the order given; returns the names that follow them (the operands).
// Refuses (status 2) an unknown option and one without its value or with a
// value it takes none of.
template <class Options>
std::vector<std::string> read_option_rows(int argc, const char* const* argv,
                                          const std::vector<option_row<Options>>& rows, Options& options) {
    const std::vector<char*> arguments = getopt_arguments(argc, argv);
    std::vector<option_table_detail::row_text> texts;
    for (const option_row<Options>& row : rows) {
        texts.push_back({row.name, row.letter, row.value, row.help});
    }
    std::size_t names_from = 0;
    for (const auto& given : option_table_detail::parse(argc, arguments, texts, names_from)) {
        rows[given.row].set(options, given.value);
    }
    std::vector<std::string> names;
    for (std::size_t i = names_from; i < static_cast<std::size_t>(argc); ++i) {
        names.emplace_back(arguments[i]);
    }
    return names;
}

// The rows as --help lists them: "  -o, --output DIR  " and the description,
// which starts in column `column` (on the next line when the option is
// longer), every further line of it there too.
std::string option_help(const std::vector<option_table_detail::row_text>& rows, std::size_t column);

template <class Options>
std::string option_help(const std::vector<option_row<Options>>& rows, std::size_t column = 20) {
    std::vector<option_table_detail::row_text> texts;
    for (const option_row<Options>& row : rows) {
        texts.push_back({row.name, row.letter, row.value, row.help});
    }
    return option_help(texts, column);
}

// Refuses (usage) --kernal or --basic when no replay runs: "--kernal and
// --basic are the ROMs of " and `replay_named`, which says why there is none
// ("--replay, which is not given").
void refuse_replay_roms_without_replay(const companion_options& options, bool replays, std::string_view replay_named);

}  // namespace memlens
