// The memlens-png fuzz target: each input becomes a file of the kind its
// first byte chooses, and the whole program runs on it in this process with
// the options of its first two bytes, file-kind recognition to PNG file; or
// the rest of the input is a chip state that goes to the renderer alone. Besides what the sanitizers catch,
// a run must end with status 0 or 1 (the command lines are right), and a
// status 0 run must leave a PNG file, a refused one none.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz/harness_files.h"
#include "fuzz/png_fuzz_input.h"
#include "picture/screen_render.h"
#include "png/png_program.h"

namespace memlens::png_fuzz {
namespace {

using fuzzing::harness_failure;
using fuzzing::put_file;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "memlens_png_fuzz finding: %s\n", what);
    __builtin_trap();
}

// One directory for the whole fuzzing process, with a character ROM file.
const std::string& work_directory() {
    static const std::string directory = fuzzing::private_directory("memlens-png-fuzz");
    return directory;
}

int null_stream() {
    static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

// The names in `directory` but "." and "..".
std::size_t entry_count(const std::string& directory) {
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        harness_failure("cannot list", directory);
    }
    std::size_t count = 0;
    for (const dirent* entry = ::readdir(listing); entry != nullptr; entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            ++count;
        }
    }
    ::closedir(listing);
    return count;
}

// The registers, colour RAM, bank, RAM and ROM taken from the input in this
// order, the input repeated as often as needed (an empty one leaves all 0).
void render_chip_state(std::span<const std::uint8_t> rest, bool shows_border, bool shows_sprites, bool has_rom) {
    static std::vector<std::uint8_t> ram(c64_ram_size);
    static character_rom rom{};
    std::size_t at = 0;
    const auto next = [&]() -> std::uint8_t {
        return rest.empty() ? 0 : rest[at++ % rest.size()];
    };
    std::array<std::uint8_t, vic_register_count> registers{};
    std::array<std::uint8_t, color_ram_size> color_ram{};
    for (std::uint8_t& value : registers) {
        value = next();
    }
    for (std::uint8_t& value : color_ram) {
        value = next();
    }
    const auto bank = static_cast<std::uint16_t>((next() & 3u) * 0x4000u);
    for (std::uint8_t& value : ram) {
        value = next();
    }
    for (std::uint8_t& value : rom) {
        value = next();
    }
    const vic_instant state{
        registers, color_ram,
        vic_memory(std::span<const std::uint8_t, c64_ram_size>(ram), bank, has_rom ? &rom : nullptr)};
    // Both frames, PAL's and NTSC's, by the next input byte.
    const visible_frame frame = visible_frame_of((next() & 1u) != 0 ? video_standard::ntsc : video_standard::pal);
    const screen_picture picture =
        render_screen(state, {.frame = frame, .shows_border = shows_border, .shows_sprites = shows_sprites});
    const std::size_t width = shows_border ? frame.width : window_width;
    const std::size_t height = shows_border ? frame.height : window_height;
    if (picture.image.width != width || picture.image.height != height ||
        picture.image.pixels.size() != width * height) {
        finding("a picture of the wrong size");
    }
    if (std::any_of(picture.image.pixels.begin(), picture.image.pixels.end(),
                    [](std::uint8_t pixel) { return pixel > 15; })) {
        finding("a pixel outside the palette");
    }
    if (has_rom && picture.misses_rom) {
        finding("a ROM reported missing that was there");
    }
}

int run_one(const std::uint8_t* data, std::size_t size) {
    if (size < choice_size) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::uint8_t more = data[1];
    const std::span<const std::uint8_t> rest(data + choice_size, size - choice_size);
    if ((choice & kind_mask) == chip_state_input) {
        render_chip_state(rest, (choice & no_border_bit) == 0, (choice & no_sprites_bit) == 0,
                          (choice & chargen_bit) != 0);
        return 0;
    }
    static const char* const names[] = {"in.vsf", "in-koala.kla", "in-hires.hir", "in-petscii.bin", "in-spriteset.spr",
                                        "",       "in.snap",      "in.vsf"};
    const std::string& directory = work_directory();
    const std::string input = directory + "/" + names[choice & kind_mask];
    const bool is_unwritable = (choice & kind_mask) == unwritable_input;
    const bool is_animated = (more & replay_bit) != 0 && (more & frames_bit) != 0;
    const bool is_gif = is_animated && (choice & lower_case_bit) != 0;
    const std::string output = directory + (is_unwritable ? "/missing/out.png" : (is_gif ? "/out.gif" : "/out.png"));
    const std::string rom = directory + "/chargen";
    put_file(input, rest);
    std::vector<std::string> words = {"memlens-png"};
    const std::uint8_t kind = choice & kind_mask;
    const bool is_snapshot = kind == snapshot_input || kind == named_snapshot_input || kind == unwritable_input;
    const bool replays = is_snapshot && (more & replay_bit) != 0;
    const bool draws_frame = is_snapshot && replays == false && (choice & lower_case_bit) != 0;
    if ((choice & no_border_bit) != 0) {
        words.push_back("--no-border");
    }
    if ((choice & no_sprites_bit) != 0 && draws_frame == false && replays == false) {
        words.push_back("--no-sprites");
    }
    if ((choice & scale_bit) != 0) {
        words.push_back("--scale");
        words.push_back("2");
    }
    if (draws_frame) {
        words.push_back("--drawn");
    } else if ((choice & lower_case_bit) != 0 && is_snapshot == false) {
        words.push_back("--lower-case");
    }
    if (replays && is_animated) {
        words.push_back("--frames");
        words.push_back("3");
    } else if (replays) {
        words.push_back("--replay");
    }
    fuzzing::add_palette_option(words, more);
    if ((choice & chargen_bit) != 0) {
        // The ROM is the first 4096 bytes of the input's rest, 0 behind it.
        std::vector<std::uint8_t> rom_bytes(memlens::character_rom_size, 0);
        std::copy_n(rest.begin(), std::min(rest.size(), rom_bytes.size()), rom_bytes.begin());
        put_file(rom, rom_bytes);
        words.push_back("--chargen");
        words.push_back(rom);
    }
    words.push_back(input);
    words.push_back(output);
    std::vector<const char*> arguments;
    for (const std::string& word : words) {
        arguments.push_back(word.c_str());
    }
    arguments.push_back(nullptr);
    const int status =
        memlens::run_png_program(static_cast<int>(words.size()), arguments.data(), null_stream(), null_stream());
    struct stat written {};
    const bool has_output = ::stat(output.c_str(), &written) == 0;
    if (status != 0 && status != 1) {
        finding("an exit status other than 0 or 1");
    }
    if (status == 0 && (has_output == false || written.st_size < 8)) {
        finding("a complete run without its picture");
    }
    if (status == 1 && has_output) {
        finding("a refused run that left a picture");
    }
    if (is_unwritable && status != 1) {
        finding("a picture into a missing folder that did not fail");
    }
    ::unlink(output.c_str());
    ::unlink(input.c_str());
    ::unlink(rom.c_str());
    // Anything left now is a temporary file that a run did not remove.
    if (entry_count(directory) != 0) {
        finding("a file left behind in the output's folder");
    }
    return 0;
}

}  // namespace
}  // namespace memlens::png_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return memlens::png_fuzz::run_one(data, size);
}
