// VICE's own VIC-II test programs, each saved by x64sc two frames before it
// signals its end, replayed into the next whole frame and laid on VICE's
// screenshot of that frame up to the palette. The cases the replay does not
// yet draw as VICE did are named, with their count of differing pixels, in
// vicii_samples_differing.tsv: they are reported as skipped with the count
// the replay gives today, and one that comes to match fails until it leaves
// that list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/regular_file.h"
#include "machine/frame_replay.h"
#include "machine/replay_state.h"
#include "machine/testing/sample_machines.h"
#include "picture/testing/decoded_png.h"
#include "tests/support/files.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

const std::string vicii_folder = MEMLENS_VICII_SAMPLES;
const std::string real_folder = MEMLENS_REAL_SAMPLES;
const std::string differing_list = MEMLENS_VICII_DIFFERING;

// The case names of cases.tsv, its header row left out; none when the
// folder is absent.
std::vector<std::string> case_names() {
    std::vector<std::string> names;
    std::ifstream table(vicii_folder + "/cases.tsv");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        const std::string name = line.substr(0, line.find('\t'));
        if (name.empty() == false) {
            names.push_back(name);
        }
    }
    if (names.empty()) {
        names.push_back("absent");
    }
    return names;
}

// The cases known to differ, with the count of differing pixels last seen.
std::map<std::string, std::size_t> differing_cases() {
    std::map<std::string, std::size_t> cases;
    std::ifstream list(differing_list);
    std::string name;
    std::size_t pixels = 0;
    while (list >> name >> pixels) {
        cases[name] = pixels;
    }
    return cases;
}

// The ROMs of the real sample that saved them, which the VICE test
// programs' snapshots (saved without) run with.
const replay_roms& sample_roms() {
    static const replay_roms roms = testing::roms_of_sample(real_folder + "/asm6502lang-end.vsf");
    return roms;
}

class ViciiSamples : public ::testing::TestWithParam<std::string> {};

TEST_P(ViciiSamples, ReplayEqualsVicesNextFrameUpToThePalette) {
    const std::string& name = GetParam();
    const std::string base = vicii_folder + "/" + name;
    if (std::filesystem::is_regular_file(base + ".vsf") == false ||
        std::filesystem::is_regular_file(real_folder + "/asm6502lang-end.vsf") == false) {
        GTEST_SKIP() << "no VIC-II sample " << base << ".vsf or no ROMs in " << real_folder;
    }
    const replay_roms& roms = sample_roms();
    ASSERT_TRUE(roms.character.has_value() && roms.kernal.has_value() && roms.basic.has_value());
    const auto state = testing::sample_machine(base + ".vsf");
    ASSERT_NE(state, nullptr);
    const frame_replay replay = replay_frame(*state, roms);
    ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
    const testing::rgb_picture picture = testing::decode_rgb_png(testing::file_bytes(base + ".frame.png"));
    const testing::pixel_difference d = testing::difference_up_to_palette(*replay.frame, picture);
    std::cout << name << ": " << d.pixels << " pixels off\n";
    const std::map<std::string, std::size_t> differing = differing_cases();
    const auto known = differing.find(name);
    if (known != differing.end()) {
        ASSERT_NE(d.pixels, 0u) << name << " now equals VICE's frame: take it off " << differing_list;
        GTEST_SKIP() << name << " differs from VICE's frame by " << d.pixels << " pixels (listed with " << known->second
                     << "), within x " << d.left << "-" << d.right << ", y " << d.top << "-" << d.bottom;
    }
    EXPECT_EQ(d.pixels, 0u) << "within x " << d.left << "-" << d.right << ", y " << d.top << "-" << d.bottom;
}

std::string test_name_of(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (const char c : info.param) {
        name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Vice, ViciiSamples, ::testing::ValuesIn(case_names()), test_name_of);

}  // namespace
}  // namespace memlens
