// Every real snapshot beside the project, converted and then read by memlens,
// must give the VIC bank and the video mode that SOURCES.md records for it;
// a snapshot of another machine is refused with its machine named. Skipped
// when the folder of samples is not there.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "convert/testing/run_convert.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

// What SOURCES.md says of one sample: the inspection listing of the first
// batch, the table of the second.
struct sample_facts {
    std::string machine;
    // "1.1", "2.0", ...
    std::string format;
    // Present for the C64 samples: three registers as two hex digits, and
    // the bank address as four.
    std::string d011;
    std::string d016;
    std::string d018;
    std::string bank;
};

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

std::vector<std::string> table_cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    std::string cell;
    while (std::getline(row, cell, '|')) {
        cells.push_back(trimmed(cell));
    }
    return cells;
}

std::map<std::string, sample_facts> read_sources(const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, sample_facts> samples;
    const std::regex section("^## (\\S+\\.vsf)$");
    const std::regex header(" header=(\\S+) machine=(\\S+) ");
    const std::regex video("VIC layout .*: d011=([0-9a-f]{2}) d016=([0-9a-f]{2}) d018=([0-9a-f]{2}) ");
    const std::regex cia2("CIA2 PRA=.*-> VIC bank [0-3] \\(\\$([0-9a-f]{4})\\)");
    const std::regex table_state(
        "\\$d011=\\$([0-9a-f]{2}) \\$d016=\\$([0-9a-f]{2}) \\$d018=\\$([0-9a-f]{2});.*VIC bank ([0-3])");
    std::string line;
    sample_facts* current = nullptr;
    while (std::getline(in, line)) {
        std::smatch match;
        // | # | file | size | sha256 | repository | path | commit | header | machine | version block | modules | VIC-II
        // state | notes |
        const std::vector<std::string> cells = table_cells(line);
        if (cells.size() >= 13 && cells[2].ends_with(".vsf") && std::isdigit(static_cast<unsigned char>(cells[1][0]))) {
            sample_facts& facts = samples[cells[2]];
            facts.format = cells[8];
            facts.machine = cells[9];
            if (std::regex_search(cells[12], match, table_state)) {
                facts.d011 = match[1];
                facts.d016 = match[2];
                facts.d018 = match[3];
                constexpr const char* bank_addresses[] = {"0000", "4000", "8000", "c000"};
                facts.bank = bank_addresses[std::stoi(match[4])];
            }
            current = nullptr;
        } else if (std::regex_match(line, match, section)) {
            current = &samples[match[1]];
        } else if (current != nullptr && std::regex_search(line, match, header)) {
            current->format = match[1];
            current->machine = match[2];
        } else if (current != nullptr && std::regex_search(line, match, video)) {
            current->d011 = match[1];
            current->d016 = match[2];
            current->d018 = match[3];
        } else if (current != nullptr && std::regex_search(line, match, cia2)) {
            current->bank = match[1];
        }
    }
    return samples;
}

// memlens ignores the extended colour bit: bitmap mode makes a Koala or a
// hires file, by the multicolour bit, and text mode a PETSCII screen.
std::string picture_suffix(const sample_facts& facts) {
    const unsigned d011 = static_cast<unsigned>(std::stoul(facts.d011, nullptr, 16));
    const unsigned d016 = static_cast<unsigned>(std::stoul(facts.d016, nullptr, 16));
    if ((d011 & 0x20u) != 0) {
        return (d016 & 0x10u) != 0 ? "-koala.kla" : "-hires.hir";
    }
    return "-petscii.bin";
}

// What the reader says of a file that is no C64 snapshot: the format is
// checked before the machine.
// The machine is named whatever format it wrote (the PET's is 0.0).
std::string refusal_of_other_machine(const sample_facts& facts) {
    return "machine \"" + facts.machine + "\" is not a C64";
}

TEST(RealSamples, EveryC64SampleConvertsAndMemlensSeesItsBankAndMode) {
    const std::string folder = MEMLENS_REAL_SAMPLES;
    if (std::filesystem::is_directory(folder) == false) {
        GTEST_SKIP() << "no real samples at " << folder;
    }
    const std::map<std::string, sample_facts> samples = read_sources(folder + "/SOURCES.md");
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".vsf") {
            files.insert(entry.path().filename().string());
        }
    }
    ASSERT_FALSE(files.empty());
    int c64_samples = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        ASSERT_EQ(samples.count(name), 1u) << "SOURCES.md does not describe " << name;
        const sample_facts& facts = samples.at(name);
        const std::string input = folder + "/" + name;
        const scoped_temp_dir dir;
        const convert_result converted = run_convert_program({input, dir.file("classic.vsf")});
        if (facts.machine != "C64" && facts.machine != "C64SC") {
            EXPECT_EQ(converted.exit_status, 1);
            EXPECT_EQ(converted.output, "");
            EXPECT_EQ(converted.errors, "memlens-convert: " + input + ": " + refusal_of_other_machine(facts) + "\n");
            EXPECT_EQ(names_in(dir.path()), std::set<std::string>{});
            continue;
        }
        c64_samples += 1;
        ASSERT_FALSE(facts.d011.empty() || facts.bank.empty()) << "SOURCES.md lacks the registers or bank of " << name;
        EXPECT_EQ(converted.exit_status, 0) << converted.errors;
        EXPECT_EQ(converted.errors, "");
        EXPECT_EQ(converted.output.rfind(input + ": ", 0), 0u) << converted.output;
        EXPECT_NE(converted.output.find(", machine " + facts.machine + ", "), std::string::npos) << converted.output;

        const run_result result = run_memlens({"classic.vsf", "out"}, dir.path());
        EXPECT_EQ(result.exit_status, 0) << result.output;
        EXPECT_NE(result.output.find("\n addr_vicbank = $" + facts.bank + "\n"), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("\n $d011 = $00" + facts.d011 + "\n"), std::string::npos);
        EXPECT_NE(result.output.find("\n $d016 = $00" + facts.d016 + "\n"), std::string::npos);
        EXPECT_NE(result.output.find("\n $d018 = $00" + facts.d018 + "\n"), std::string::npos);
        EXPECT_EQ(names_in(dir.path()),
                  (std::set<std::string>{"classic.vsf", "out" + picture_suffix(facts), "out-spriteset.spr"}));
    }
    EXPECT_GT(c64_samples, 0);
}

}  // namespace
}  // namespace memlens::testing
