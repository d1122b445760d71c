#include "companion/option_table.h"

#include "common/refusal.h"

namespace memlens {

namespace option_table_detail {

namespace {

// getopt_long's code of a row without a letter: above every character.
constexpr int first_long_code = 256;

int code_of(const row_text& row, std::size_t index) {
    return row.letter != 0 ? row.letter : first_long_code + static_cast<int>(index);
}

}  // namespace

std::vector<given_option> parse(int argc, const std::vector<char*>& arguments, const std::vector<row_text>& rows,
                                std::size_t& names_from) {
    std::vector<option> long_options;
    // A leading ':' makes a missing value its own code, ':', which
    // refuse_option words as such.
    std::string letters = ":";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool takes_value = rows[i].value.empty() == false;
        long_options.push_back(
            {rows[i].name, takes_value ? required_argument : no_argument, nullptr, code_of(rows[i], i)});
        if (rows[i].letter != 0) {
            letters += rows[i].letter;
            letters += takes_value ? ":" : "";
        }
    }
    long_options.push_back({nullptr, 0, nullptr, 0});
    std::vector<given_option> given;
    for (;;) {
        const int code = getopt_long(argc, arguments.data(), letters.c_str(), long_options.data(), nullptr);
        if (code == -1) {
            break;
        }
        std::size_t row = 0;
        while (row < rows.size() && code_of(rows[row], row) != code) {
            ++row;
        }
        if (row == rows.size()) {
            refuse_option(arguments, argc, long_options);
        }
        given.push_back({row, optarg});
    }
    names_from = static_cast<std::size_t>(optind);
    return given;
}

}  // namespace option_table_detail

std::string rom_help(std::string_view rom, std::size_t size, std::string_view use) {
    return "the " + std::string(rom) + " ROM (" + std::to_string(size) + " bytes)" + std::string(use);
}

std::string option_help(const std::vector<option_table_detail::row_text>& rows, std::size_t column) {
    std::string help;
    for (const option_table_detail::row_text& row : rows) {
        std::string left = "  ";
        if (row.letter != 0) {
            left += std::string("-") + row.letter + ", ";
        }
        left += std::string("--") + row.name;
        if (row.value.empty() == false) {
            left += " " + std::string(row.value);
        }
        // At least two spaces between the option and its description.
        if (left.size() + 2 > column) {
            left += "\n";
            left += std::string(column, ' ');
        } else {
            left += std::string(column - left.size(), ' ');
        }
        help += left;
        for (const char c : row.help) {
            help += c;
            if (c == '\n') {
                help += std::string(column, ' ');
            }
        }
        help += "\n";
    }
    return help;
}

void refuse_replay_roms_without_replay(const companion_options& options, bool replays, std::string_view replay_named) {
    if (replays == false && (options.kernal_rom_file.has_value() || options.basic_rom_file.has_value())) {
        refuse_usage("--kernal and --basic are the ROMs of " + std::string(replay_named));
    }
}

}  // namespace memlens
