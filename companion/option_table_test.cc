#include "companion/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/refusal.h"

namespace memlens {
namespace {

struct sample_options : companion_options {
    int count = 0;
    std::vector<std::string> order;
    bool replays = false;
};

std::vector<option_row<sample_options>> sample_rows() {
    return {
        {"count", 'c', "N", "a count",
         [](sample_options& options, const char* value) {
             options.count = static_cast<int>(whole_number_option("--count", value, 1, 9));
             options.order.push_back("count");
         }},
        {"loud", 0, "", "first line\nsecond line",
         [](sample_options& options, const char*) {
             options.order.push_back("loud");
         }},
        chargen_row<sample_options>(" for the test"),
        kernal_row<sample_options>(", likewise"),
        palette_row<sample_options>(),
        help_row<sample_options>(),
        version_row<sample_options>(),
    };
}

sample_options parsed(std::vector<const char*> arguments, std::vector<std::string>* names = nullptr) {
    arguments.insert(arguments.begin(), "program");
    sample_options options;
    const std::vector<std::string> operands =
        read_option_rows(static_cast<int>(arguments.size()), arguments.data(), sample_rows(), options);
    if (names != nullptr) {
        *names = operands;
    }
    return options;
}

std::string usage_reason(std::vector<const char*> arguments) {
    try {
        parsed(std::move(arguments));
    } catch (const usage_refusal& refused) {
        return refused.what();
    }
    return "accepted";
}

TEST(OptionTable, TheHelpSetsEachDescriptionInItsColumn) {
    EXPECT_EQ(option_help(sample_rows()),
              "  -c, --count N     a count\n"
              "  --loud            first line\n"
              "                    second line\n"
              "  --chargen FILE    the character ROM (4096 bytes) for the test\n"
              "  --kernal FILE     the KERNAL ROM (8192 bytes), likewise\n"
              "  --palette NAME|FILE\n"
              "                    the colours: pepto (default), colodore, vice (VICE's\n"
              "                    screenshots, by chip model), a VICE palette file (a path\n"
              "                    with a slash), or NAME.vpl from a VICE data folder\n"
              "  -h, --help        show this text and exit\n"
              "  -V, --version     show the version and exit\n");
    EXPECT_EQ(option_help(std::vector{help_row<sample_options>()}, 8),
              "  -h, --help\n        show this text and exit\n");
}

TEST(OptionTable, RowsSetTheirFieldsInTheOrderGivenAndTheNamesFollow) {
    std::vector<std::string> names;
    const sample_options options =
        parsed({"--loud", "-c", "3", "in", "--chargen=rom", "--palette", "vice", "--kernal", "k", "out"}, &names);
    EXPECT_EQ(options.count, 3);
    EXPECT_EQ(options.order, (std::vector<std::string>{"loud", "count"}));
    EXPECT_EQ(options.character_rom_file, "rom");
    EXPECT_EQ(options.kernal_rom_file, "k");
    EXPECT_EQ(options.palette, "vice");
    EXPECT_EQ(names, (std::vector<std::string>{"in", "out"}));
    EXPECT_TRUE(parsed({"-hV"}).wants_help);
    EXPECT_TRUE(parsed({"-hV"}).wants_version);
}

TEST(OptionTable, WrongOptionsAreRefusedByName) {
    const struct {
        std::vector<const char*> arguments;
        std::string reason;
    } cases[] = {
        {{"--frame"}, "unknown option '--frame'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--count"}, "option '--count' needs a value"},
        {{"-hc"}, "option '-c' needs a value"},
        {{"--loud=1"}, "option '--loud' takes no value"},
        {{"--count", "10"}, "--count takes a whole number from 1 to 9, not '10'"},
        {{"--palette="}, "--palette needs a palette's name or a palette file"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(usage_reason(each.arguments), each.reason) << each.arguments.front();
    }
}

TEST(OptionTable, ReplayRomsWithoutAReplayAreRefused) {
    sample_options options;
    EXPECT_NO_THROW(refuse_replay_roms_without_replay(options, false, "the replay, which is off"));
    options.basic_rom_file = "b";
    EXPECT_NO_THROW(refuse_replay_roms_without_replay(options, true, "the replay, which is off"));
    try {
        refuse_replay_roms_without_replay(options, false, "the replay, which is off");
        FAIL() << "accepted";
    } catch (const usage_refusal& refused) {
        EXPECT_STREQ(refused.what(), "--kernal and --basic are the ROMs of the replay, which is off");
    }
}

}  // namespace
}  // namespace memlens
