// Whole frames replayed from snapshots that VICE wrote, where the shared
// sample folders are there: the raster-effect snapshots against VICE's own
// screenshot of the next frame, the real snapshots that hold VICE's drawn
// frame against it, and every real C64 snapshot against its one-instant
// picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/refusal.h"
#include "common/regular_file.h"
#include "machine/frame_replay.h"
#include "machine/replay_state.h"
#include "machine/testing/sample_machines.h"
#include "picture/screen_render.h"
#include "picture/snapshot_screen.h"
#include "picture/testing/decoded_png.h"
#include "tests/support/files.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

const std::string raster_folder = MEMLENS_RASTER_SAMPLES;
const std::string real_folder = MEMLENS_REAL_SAMPLES;

// The ROMs of the one real sample that saved them; the raster samples and
// the real ones without a C64ROM record run with these.
replay_roms sample_roms() {
    return testing::roms_of_sample(real_folder + "/rambo2-rom.vsf");
}

using difference = testing::pixel_difference;

difference difference_of(const indexed_image& a, const indexed_image& b) {
    return testing::difference_where(a.width, a.height,
                                     [&](std::size_t x, std::size_t y) { return a.at(x, y) != b.at(x, y); });
}

TEST(RasterSamples, ReplayEqualsVicesNextFrameUpToThePalette) {
    if (std::filesystem::is_directory(raster_folder) == false || std::filesystem::is_directory(real_folder) == false) {
        GTEST_SKIP() << "no sample folders at " << raster_folder << " and " << real_folder;
    }
    const replay_roms roms = sample_roms();
    for (const std::string_view name : {"colour-split.trunk-x64sc", "mode-split.3.7.0-x64"}) {
        SCOPED_TRACE(name);
        const std::string base = raster_folder + "/" + std::string(name);
        const auto state = testing::sample_machine(base + ".vsf");
        ASSERT_NE(state, nullptr);
        const frame_replay replay = replay_frame(*state, roms);
        ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
        const testing::rgb_picture picture = testing::decode_rgb_png(testing::file_bytes(base + ".frame.png"));
        EXPECT_TRUE(testing::equals_up_to_palette(*replay.frame, picture));
    }
}

// The frame that VICE had drawn when it wrote the snapshot, read here on
// its own from the raster tail of the x64sc VIC-II record (1.3 and 1.4):
// after the record's fields, four DWORDs (the line, width, height, pitch),
// then width x (height + 4) colour numbers whose visible rows begin two rows
// in; a PAL frame is visible rows 16 to 287.
std::optional<indexed_image> stored_frame(const std::vector<std::uint8_t>& file) {
    constexpr std::size_t magic_size = 19;
    constexpr std::size_t machine_name_at = 21;
    constexpr std::size_t version_block_at = 37;
    constexpr std::string_view version_magic("VICE Version\x1a", 13);
    constexpr std::size_t record_header_size = 22;
    constexpr std::size_t x64sc_tail_at = 2055;
    constexpr std::size_t tail_header_size = 16;
    constexpr std::size_t padding_rows = 2;
    constexpr std::size_t first_visible_row = 16;
    const auto text = [&](std::size_t at, std::size_t size) {
        std::string_view field(reinterpret_cast<const char*>(file.data()) + at, size);
        return field.substr(0, field.find('\0'));
    };
    const auto dword = [&](std::size_t at) {
        return std::size_t{file[at]} | (std::size_t{file[at + 1]} << 8) | (std::size_t{file[at + 2]} << 16) |
               (std::size_t{file[at + 3]} << 24);
    };
    if (file.size() < 58 || text(machine_name_at, 16) != "C64SC") {
        return std::nullopt;
    }
    std::size_t at = text(version_block_at, version_magic.size()) == version_magic ? 58 : magic_size + 2 + 16;
    while (at + record_header_size <= file.size()) {
        const std::string_view name = text(at, 16);
        const std::size_t size = dword(at + 18);
        if (size < record_header_size || size > file.size() - at) {
            return std::nullopt;
        }
        if ((name == "VIC-II" || name == "VIC-IISC") && file[at + 17] >= 3) {
            const std::size_t tail = at + record_header_size + x64sc_tail_at;
            const std::size_t width = dword(tail + 4);
            const std::size_t height = dword(tail + 8);
            const std::size_t pixels = tail + tail_header_size;
            if (width != 384 || height < first_visible_row + 272 || pixels + width * (height + 4) > at + size) {
                return std::nullopt;
            }
            indexed_image frame(384, 272);
            for (std::size_t y = 0; y < frame.height; ++y) {
                for (std::size_t x = 0; x < frame.width; ++x) {
                    frame.at(x, y) = file[pixels + (padding_rows + first_visible_row + y) * width + x];
                }
            }
            return frame;
        }
        at += size;
    }
    return std::nullopt;
}

TEST(RealSamples, SteadyScreensEqualTheFrameViceHadDrawn) {
    if (std::filesystem::is_directory(real_folder) == false) {
        GTEST_SKIP() << "no sample folder at " << real_folder;
    }
    const replay_roms shared_roms = sample_roms();
    for (const std::string_view name : {"poker4-snapshot.vsf", "quake64-snap.vsf", "mad64-c64.vsf"}) {
        SCOPED_TRACE(name);
        const std::string path = real_folder + "/" + std::string(name);
        const std::optional<indexed_image> stored = stored_frame(testing::file_bytes(path));
        ASSERT_TRUE(stored.has_value());
        const auto state = testing::sample_machine(path);
        ASSERT_NE(state, nullptr);
        replay_roms roms = shared_roms;
        if (state->kernal.has_value()) {
            roms = {.kernal = state->kernal, .basic = state->basic, .character = state->character};
        }
        const frame_replay replay = replay_frame(*state, roms);
        ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
        const difference d = difference_of(*replay.frame, *stored);
        EXPECT_EQ(d.pixels, 0u) << d;
    }
}

// The rows of `image` around its display window: `above` rows over the
// window's first, down to `below` rows from it.
indexed_image rows_around_window(const indexed_image& image, std::size_t above, std::size_t below) {
    const visible_frame place = image.height == visible_frame_of(video_standard::ntsc).height
                                    ? visible_frame_of(video_standard::ntsc)
                                    : visible_frame_of(video_standard::pal);
    indexed_image rows(image.width, above + below);
    for (std::size_t y = 0; y < rows.height; ++y) {
        for (std::size_t x = 0; x < rows.width; ++x) {
            rows.at(x, y) = image.at(x, place.window_top - above + y);
        }
    }
    return rows;
}

// How two frames differ where both show the screen: their display windows
// laid on each other, over the rows that the shorter NTSC frame holds (a
// PAL and an NTSC frame have the same columns); the box counts rows from
// the first of those.
constexpr std::size_t rows_above_window = 23;
constexpr std::size_t rows_from_window = 224;

difference window_difference(const indexed_image& a, const indexed_image& b) {
    return difference_of(rows_around_window(a, rows_above_window, rows_from_window),
                         rows_around_window(b, rows_above_window, rows_from_window));
}

// Where the KERNAL's cursor stands: the cell at PNT ($d1/$d2) + PNTR ($d3)
// of the screen, as a box in window_difference's rows.
struct cell_box {
    std::size_t left = 0;
    std::size_t top = 0;
    std::size_t right = 0;
    std::size_t bottom = 0;

    bool holds(const difference& d) const {
        return d.pixels == 0 || (d.left >= left && d.right <= right && d.top >= top && d.bottom <= bottom);
    }
};

cell_box cursor_cell(const c64_snapshot& snapshot) {
    const std::uint16_t line = static_cast<std::uint16_t>(snapshot.ram[0xd1] | (snapshot.ram[0xd2] << 8));
    const std::uint16_t bank = vic_bank_address(port_a_pins(snapshot.cia2_port_a, snapshot.cia2_port_a_direction));
    const std::size_t screen = bank + std::size_t{(snapshot.vic_registers[0x18] >> 4) & 0x0fu} * 0x0400;
    const std::size_t cell = (std::size_t{line} + snapshot.ram[0xd3] - screen) % 1024;
    const std::size_t left = visible_frame{}.window_left + (cell % 40) * 8;
    const std::size_t top = rows_above_window + (cell / 40) * 8;
    return {.left = left, .top = top, .right = left + 7, .bottom = top + 7};
}

// The real samples whose screen stands still from frame to frame but for
// the cursor: BASIC's screen editor waiting for a key.
constexpr std::string_view still_screens[] = {
    "asm6502lang-end.vsf",
    "asm6502lang-start.vsf",
    "bucketsnbombs-start.vsf",
    "bugrepellent-start.vsf",
    "c64testharness-vsf_template.vsf",
    "cazzillo-snapshot.vsf",
    "compunet-vice-snapshot-ccmgs.vsf",
    "mad64-c64.vsf",
    "tiny64-start.vsf",
};

TEST(RealSamples, EveryC64SnapshotReplaysAndStillScreensMatchTheirInstant) {
    if (std::filesystem::is_directory(real_folder) == false) {
        GTEST_SKIP() << "no sample folder at " << real_folder;
    }
    const replay_roms shared_roms = sample_roms();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(real_folder)) {
        if (entry.path().extension() == ".vsf") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = real_folder + "/" + name;
        std::unique_ptr<c64_snapshot> snapshot;
        try {
            snapshot = std::make_unique<c64_snapshot>(read_c64_snapshot(path));
        } catch (const refusal& refused) {
            std::cout << name << ": not a C64 snapshot (" << refused.reason() << ")\n";
            continue;
        }
        const auto state = testing::sample_machine(path);
        ASSERT_NE(state, nullptr);
        replay_roms roms = shared_roms;
        if (state->kernal.has_value()) {
            roms = {.kernal = state->kernal, .basic = state->basic, .character = state->character};
        }
        const frame_replay replay = replay_frame(*state, roms);
        EXPECT_LE(replay.cycles, 2 * std::uint64_t{timing_of(state->vic.model).cycles_per_frame()} + 8);
        ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
        const character_rom* rom = roms.character.has_value() ? &*roms.character : nullptr;
        const indexed_image instant = render_screen(vic_instant_of(*snapshot, rom), {}).image;
        const difference d = window_difference(*replay.frame, instant);
        std::cout << name << ": replayed in " << replay.cycles << " cycles against the instant: " << d << "\n";
        if (std::find(std::begin(still_screens), std::end(still_screens), name) != std::end(still_screens)) {
            EXPECT_TRUE(cursor_cell(*snapshot).holds(d)) << d;
        }
    }
}

}  // namespace
}  // namespace memlens
