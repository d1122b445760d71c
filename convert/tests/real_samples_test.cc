// Every real snapshot beside the project, converted and then read by memlens,
// must give the VIC bank and the video mode that SOURCES.md records for it;
// a snapshot of another machine is refused with its machine named. Skipped
// when the folder of samples is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "convert/tests/run_convert.h"
#include "tests/support/expected_files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

// What SOURCES.md's inspection listing says of one sample.
struct sample_facts {
    std::string machine;
    // Present for the C64 samples: the mode text ("text", "bitmap+MC", ...),
    // three registers, and the bank address as four hex digits.
    std::string mode;
    std::string d011;
    std::string d016;
    std::string d018;
    std::string bank;
};

std::map<std::string, sample_facts> read_sources(const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, sample_facts> samples;
    const std::regex section("^## (\\S+\\.vsf)$");
    const std::regex header(" machine=(\\S+) ");
    const std::regex video(
        "VIC layout .*: d011=([0-9a-f]{2}) d016=([0-9a-f]{2}) d018=([0-9a-f]{2}) .*-> ([A-Za-z+]+);");
    const std::regex cia2("CIA2 PRA=.*-> VIC bank [0-3] \\(\\$([0-9a-f]{4})\\)");
    std::string line;
    sample_facts* current = nullptr;
    while (std::getline(in, line)) {
        std::smatch match;
        if (std::regex_match(line, match, section)) {
            current = &samples[match[1]];
        } else if (current != nullptr && std::regex_search(line, match, header)) {
            current->machine = match[1];
        } else if (current != nullptr && std::regex_search(line, match, video)) {
            current->d011 = match[1];
            current->d016 = match[2];
            current->d018 = match[3];
            current->mode = match[4];
        } else if (current != nullptr && std::regex_search(line, match, cia2)) {
            current->bank = match[1];
        }
    }
    return samples;
}

// memlens ignores the extended colour bit: bitmap mode makes a Koala or a
// hires file, by the multicolour bit, and text mode a PETSCII screen.
std::string picture_suffix(const std::string& mode) {
    if (mode.find("bitmap") != std::string::npos) {
        return mode.find("MC") != std::string::npos ? "-koala.kla" : "-hires.hir";
    }
    return "-petscii.bin";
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
            EXPECT_EQ(converted.errors,
                      "memlens-convert: " + input + ": machine \"" + facts.machine + "\" is not a C64\n");
            EXPECT_EQ(names_in(dir.path()), std::set<std::string>{});
            continue;
        }
        c64_samples += 1;
        ASSERT_FALSE(facts.mode.empty() || facts.bank.empty()) << "SOURCES.md lacks the mode or bank of " << name;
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
                  (std::set<std::string>{"classic.vsf", "out" + picture_suffix(facts.mode), "out-spriteset.spr"}));
    }
    EXPECT_GT(c64_samples, 0);
}

}  // namespace
}  // namespace memlens::testing
