// The memlens-rip fuzz target: the rest of each input becomes a snapshot
// file, and the whole program runs on it in this process, command line to
// page, with the options and the output folder's earlier content that the
// first two bytes choose. Besides what the sanitizers catch, a finding is a
// status other than 0 or 1, a complete run without its folder (unless
// index.json says the snapshot, found in a folder, was skipped), a folder of
// the user's touched, a folder left that is not complete (its rip.json and
// every file that it lists, of the listed size, and nothing else), a
// rip.json whose replay and sprites in the frame disagree with the files
// it lists or with --no-replay, or a temporary folder or file left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "c64/picture_formats.h"
#include "fuzz/harness_files.h"
#include "fuzz/rip_fuzz_input.h"
#include "rip/rip_program.h"

namespace memlens::rip_fuzz {
namespace {

using fuzzing::file_content;
using fuzzing::harness_failure;
using fuzzing::put_file;

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "memlens_rip_fuzz finding: %s\n", what.c_str());
    __builtin_trap();
}

const std::string& work_directory() {
    static const std::string directory = fuzzing::private_directory("memlens-rip-fuzz");
    return directory;
}

int null_stream() {
    static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return names;
    }
    for (const dirent* entry = ::readdir(listing); entry != nullptr; entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    ::closedir(listing);
    std::sort(names.begin(), names.end());
    return names;
}

bool is_folder(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether the run's index.json says its one input was skipped: a snapshot
// of another machine, found by the search of a folder.
bool is_skipped(const std::string& output) {
    const auto text = file_content(output + "/index.json");
    if (text.has_value() == false) {
        finding("a run without its index.json");
    }
    const nlohmann::json json = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
    if (json.is_discarded() || json.contains("inputs") == false || json["inputs"].is_array() == false) {
        finding("an index.json that is not whole");
    }
    const nlohmann::json& inputs = json["inputs"];
    return inputs.size() == 1 && inputs[0].value("outcome", "") == "skipped";
}

bool lists(const nlohmann::json& json, const std::string& name) {
    const nlohmann::json& files = json["files"];
    return std::any_of(files.begin(), files.end(), [&](const nlohmann::json& file) { return file["name"] == name; });
}

// A snapshot folder: rip.json, and exactly the files it lists, of the
// sizes it lists; replay.png when the frame was replayed, and
// sprites-in-frame.png when it showed sprites, and neither with
// --no-replay; frames.png and the animation when `frames` were replayed
// after it, never more than that.
void check_complete(const std::string& folder, bool replays, unsigned frames) {
    const auto text = file_content(folder + "/rip.json");
    if (text.has_value() == false) {
        finding("a folder without rip.json: " + folder);
    }
    const nlohmann::json json = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
    if (json.is_discarded() || json.contains("files") == false) {
        finding("a rip.json that is not whole: " + folder);
    }
    std::vector<std::string> names = {"rip.json"};
    for (const nlohmann::json& file : json["files"]) {
        const std::string name = file["name"];
        const auto content = file_content(folder + "/" + name);
        if (content.has_value() == false || content->size() != file["bytes"].get<std::size_t>()) {
            finding("a listed file missing or of another size: " + folder + "/" + name);
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    if (entries(folder) != names) {
        finding("a folder holding other files than its rip.json lists: " + folder);
    }
    if (json.contains("replay") == false || json["replay"].contains("replayed") == false ||
        json["replay"].contains("fallback") == false || json["replay"]["replayed"].is_boolean() == false ||
        json.contains("sprites_in_frame") == false || json["sprites_in_frame"].is_array() == false) {
        finding("a rip.json without its replay: " + folder);
    }
    const nlohmann::json& replay = json["replay"];
    const bool is_replayed = replay["replayed"].get<bool>();
    if (is_replayed != lists(json, "replay.png")) {
        finding("replay.png and the replay's record disagree: " + folder);
    }
    if (json["sprites_in_frame"].empty() == lists(json, "sprites-in-frame.png")) {
        finding("sprites-in-frame.png and the sprites in the frame disagree: " + folder);
    }
    if (replays == false && (is_replayed || replay["fallback"].is_null() == false)) {
        finding("a replay with --no-replay: " + folder);
    }
    // The regions of the replayed frame name only files the folder lists.
    if (json.contains("regions") == false || json["regions"].is_array() == false ||
        (is_replayed == false && json["regions"].empty() == false)) {
        finding("a rip.json without its regions, or regions without a replayed frame: " + folder);
    }
    for (const nlohmann::json& region : json["regions"]) {
        for (const nlohmann::json& name : region["files"]) {
            if (lists(json, name.get<std::string>()) == false) {
                finding("a region's file that the folder does not list: " + folder);
            }
        }
    }
    if (json.contains("animation") == false) {
        finding("a rip.json without its animation: " + folder);
    }
    const nlohmann::json& animation = json["animation"];
    if ((replays && frames > 0) == animation.is_null()) {
        finding("an animation without --frames, or none with it: " + folder);
    }
    if (animation.is_null()) {
        return;
    }
    const unsigned made = animation["frames"].get<unsigned>();
    if (made > frames || (made > 0) != lists(json, "frames.png") || (made > 0) != is_replayed ||
        animation["distinct"].get<unsigned>() > made || (made < frames) != animation["ended_early"].get<bool>()) {
        finding("an animation that disagrees with its frames: " + folder);
    }
    for (const nlohmann::json& each : animation["sprite_animations"]) {
        unsigned lasted = 0;
        for (const nlohmann::json& run : each["sequence"]) {
            lasted += run["frames"].get<unsigned>();
            if (run["image"].get<std::size_t>() >= animation["sprite_images"].size()) {
                finding("a sprite animation of an image not listed: " + folder);
            }
        }
        if (lasted > made) {
            finding("a sprite animation longer than the frames: " + folder);
        }
    }
}

int run_one(const std::uint8_t* data, std::size_t size) {
    if (size < choice_size) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::uint8_t more = data[1];
    const bool replays = (more & no_replay_bit) == 0;
    const std::span<const std::uint8_t> rest(data + choice_size, size - choice_size);
    const std::string& directory = work_directory();
    const std::string inputs = directory + "/in";
    const std::string output = directory + "/out";
    const std::string rom = directory + "/chargen";
    std::filesystem::create_directory(inputs);
    put_file(inputs + "/game.vsf", rest);
    std::filesystem::create_directory(output);
    const std::string ripped = output + "/game";
    if ((choice & users_folder_bit) != 0) {
        std::filesystem::create_directory(ripped);
        put_file(ripped + "/mine.txt", std::vector<std::uint8_t>{1, 2, 3});
    } else if ((choice & earlier_rip_bit) != 0) {
        std::filesystem::create_directory(ripped);
        put_file(ripped + "/rip.json", std::vector<std::uint8_t>{'{', '}'});
        put_file(ripped + "/stale.png", std::vector<std::uint8_t>{4});
    }
    std::vector<std::string> words = {"memlens-rip", "-o", output};
    words.push_back("-j");
    words.push_back((choice & two_jobs_bit) != 0 ? "2" : "1");
    if ((choice & quiet_bit) != 0) {
        words.push_back("-q");
    }
    if ((choice & chargen_bit) != 0) {
        std::vector<std::uint8_t> rom_bytes(4096, 0);
        std::copy_n(rest.begin(), std::min(rest.size(), rom_bytes.size()), rom_bytes.begin());
        put_file(rom, rom_bytes);
        words.push_back("--chargen");
        words.push_back(rom);
    }
    const unsigned frames = (more & frames_bit) != 0 ? fuzzed_frames : 0;
    if (replays) {
        words.push_back("--frames");
        words.push_back(std::to_string(frames));
    }
    if (replays == false) {
        words.push_back("--no-replay");
    }
    if ((more & formats_bit) != 0) {
        std::string list;
        for (const picture_format_row& row : picture_formats()) {
            if (row.use == format_use::on_request) {
                list += (list.empty() ? "" : ",") + std::string(row.name);
            }
        }
        words.push_back("--formats");
        words.push_back(list);
    }
    fuzzing::add_palette_option(words, more);
    words.push_back((choice & folder_input_bit) != 0 ? inputs : inputs + "/game.vsf");
    if ((choice & two_jobs_bit) != 0) {
        words.push_back(inputs + "/game.vsf");
    }
    std::vector<const char*> arguments;
    for (const std::string& word : words) {
        arguments.push_back(word.c_str());
    }
    arguments.push_back(nullptr);
    const int status = run_rip(static_cast<int>(words.size()), arguments.data(), null_stream(), null_stream());
    if (status != 0 && status != 1) {
        finding("an exit status other than 0 or 1");
    }
    if ((choice & users_folder_bit) != 0) {
        if (status != 1 || entries(ripped) != std::vector<std::string>{"mine.txt"}) {
            finding("a folder of the user's was not kept, or the run said it was complete");
        }
    } else if (status == 0 && is_folder(ripped) == false && is_skipped(output) == false) {
        finding("a complete run without its folder");
    }
    for (const std::string& name : entries(output)) {
        if (name.starts_with(".memlens")) {
            finding("a temporary name left behind: " + name);
        }
        if (name == "index.html" || name == "index.json" || (name == "game" && (choice & users_folder_bit) != 0)) {
            continue;
        }
        const bool is_kept = status == 1 || (status == 0 && is_skipped(output));
        if (name == "game" && (choice & earlier_rip_bit) != 0 && is_kept && entries(ripped).size() == 2) {
            // The earlier rip of a snapshot that was refused, or skipped as
            // another machine's in a folder search, kept as it was.
            continue;
        }
        check_complete(output + "/" + name, replays, frames);
    }
    if (entries(output).empty() == false &&
        std::find(entries(output).begin(), entries(output).end(), "index.html") == entries(output).end()) {
        finding("a run without its page");
    }
    std::error_code ignored;
    std::filesystem::remove_all(output, ignored);
    std::filesystem::remove_all(inputs, ignored);
    ::unlink(rom.c_str());
    if (entries(directory).empty() == false) {
        harness_failure("cannot empty", directory);
    }
    return 0;
}

}  // namespace
}  // namespace memlens::rip_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return memlens::rip_fuzz::run_one(data, size);
}
