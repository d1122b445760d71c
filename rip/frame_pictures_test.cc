// The files of a replayed frame's pictures, from records and memories built
// here: an AFLI picture as the AFLI editor's file (as the reference lays it
// out), an FLI picture whose last rows the file cannot hold as regions and
// a note, the regions of a split screen with the rows outside each blank,
// and the limit on the regions that get files.
#include "rip/frame_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/palette.h"
#include "tests/reference/editor_files.h"

namespace memlens {
namespace {

const frame_picture_request request{.input = "in.vsf", .stem = "in", .formats = {}};

std::unique_ptr<c64_snapshot> patterned_snapshot() {
    auto snapshot = std::make_unique<c64_snapshot>();
    for (std::size_t i = 0; i < snapshot->ram.size(); ++i) {
        snapshot->ram[i] = static_cast<std::uint8_t>(i * 31 + i / 256 * 7);
    }
    for (std::size_t i = 0; i < snapshot->color_ram.size(); ++i) {
        snapshot->color_ram[i] = static_cast<std::uint8_t>(i % 16);
    }
    // Bank 1, as the FLI editors have it.
    snapshot->cia2_port_a = 0x96;
    snapshot->cia2_port_a_direction = 0x3f;
    return snapshot;
}

// A bitmap frame in bank 1 whose lines take screen (r % 8) from line 51,
// a bad line forced on each up to `last`; frame pixels all 0.
frame_replay fli_replay(std::uint8_t control_2, unsigned last = last_bad_line) {
    frame_replay replay;
    replay.frame = indexed_image(384, 272);
    replay.start_registers[0x11] = 0x3b;
    replay.start_registers[0x16] = control_2;
    replay.start_registers[0x18] = 0x08;
    replay.start_bank = 0x4000;
    for (unsigned line = window_first_line; line <= last; ++line) {
        const unsigned row = line - window_first_line;
        replay.writes.push_back({line, 4, 0x18, static_cast<std::uint8_t>(((row % 8) << 4) | 0x08)});
        replay.writes.push_back({line, 13, 0x11, static_cast<std::uint8_t>(0x38 | (line & 7))});
    }
    return replay;
}

const rip_file* file_named(const frame_pictures& pictures, const std::string& name) {
    const auto found = std::find_if(pictures.files.begin(), pictures.files.end(),
                                    [&](const rip_file& file) { return file.name == name; });
    return found == pictures.files.end() ? nullptr : &*found;
}

TEST(FramePictures, AnAfliPictureIsTheAfliEditorsFile) {
    auto snapshot = patterned_snapshot();
    // Past line $f7 the chip repeats the last bad line's colours: screens
    // 5-7 hold screen 4's last row there, as an AFLI editor's picture does.
    for (unsigned k = 5; k < 8; ++k) {
        std::copy_n(snapshot->ram.begin() + 0x4000 + 4 * 0x400 + 960, 40,
                    snapshot->ram.begin() + 0x4000 + k * 0x400 + 960);
    }
    frame_replay replay = fli_replay(0x08);
    // The AFLI editor's layout as the reference has it: screen k at
    // k * $400, the bitmap at $2000, zero to 16385 bytes.
    std::vector<std::uint8_t> expected(16385, 0);
    expected[1] = 0x40;
    for (unsigned k = 0; k < 8; ++k) {
        std::copy_n(snapshot->ram.begin() + 0x4000 + k * 0x400, 1000, expected.begin() + 2 + k * 0x400);
    }
    std::copy_n(snapshot->ram.begin() + 0x6000, 8000, expected.begin() + 2 + 0x2000);
    const std::optional<reference::decoded_picture> decoded = reference::decode_editor_file(expected);
    ASSERT_TRUE(decoded.has_value());
    for (std::size_t y = 0; y < 200; ++y) {
        for (std::size_t x = 0; x < 320; ++x) {
            replay.frame->at(32 + x, 35 + y) = decoded->pixels[y * 320 + x];
        }
    }
    const frame_pictures pictures = replayed_pictures(*snapshot, nullptr, replay, request, c64_palette);
    EXPECT_EQ(pictures.notes, std::vector<std::string>{});
    ASSERT_EQ(pictures.files.size(), 2u);
    EXPECT_EQ(pictures.files[0].name, "in.afl");
    EXPECT_EQ(pictures.files[0].bytes, expected);
    EXPECT_EQ(pictures.files[1].name, "afli.png");
    ASSERT_EQ(pictures.regions.size(), 1u);
    EXPECT_EQ(pictures.regions[0].mode, "AFLI");
    EXPECT_EQ(pictures.regions[0].files, (std::vector<std::string>{"in.afl", "afli.png"}));
}

TEST(FramePictures, AnFliPictureTheFileCannotHoldIsItsRegionsAndANote) {
    // Screens 5-7 keep their own last rows, which the chip does not show.
    const auto snapshot = patterned_snapshot();
    const frame_pictures pictures = replayed_pictures(*snapshot, nullptr, fli_replay(0x18), request, c64_palette);
    EXPECT_EQ(file_named(pictures, "in.bml"), nullptr);
    ASSERT_FALSE(pictures.notes.empty());
    EXPECT_EQ(pictures.notes[0],
              "in.vsf: the frame shows an FLI picture, but pixel row 197 shows the colours of the screen at $5000, "
              "which the file cannot hold: no .bml; its regions are written instead");
    EXPECT_EQ(pictures.regions.size(), 197u);
    EXPECT_NE(file_named(pictures, "region-8-koala.kla"), nullptr);
    EXPECT_EQ(file_named(pictures, "region-9-koala.kla"), nullptr);
    EXPECT_EQ(pictures.notes.back(),
              "in.vsf: the frame shows 197 regions; the files of the first 8 are written, rip.json lists them all");
}

TEST(FramePictures, EachRegionsFileShowsItsRowsAlone) {
    const auto snapshot = patterned_snapshot();
    frame_replay replay;
    replay.frame = indexed_image(384, 272);
    replay.start_registers[0x11] = 0x3b;
    replay.start_registers[0x16] = 0x08;
    replay.start_registers[0x18] = 0x08;
    replay.start_bank = 0x4000;
    replay.writes = {{147, 5, 0x11, 0x1b}, {147, 9, 0x18, 0x1c}};
    const frame_pictures pictures = replayed_pictures(*snapshot, nullptr, replay, request, c64_palette);
    ASSERT_EQ(pictures.regions.size(), 2u);
    EXPECT_EQ(pictures.regions[0].files, (std::vector<std::string>{"region-1-hires.hir", "region-1.art"}));
    EXPECT_EQ(pictures.regions[1].files,
              (std::vector<std::string>{"region-2-petscii.bin", "region-2-font.64c", "region-2.ctm"}));
    const rip_file* art = file_named(pictures, "region-1.art");
    ASSERT_NE(art, nullptr);
    // Rows 0-11 from the bitmap at $6000 and the screen at $4000, rows
    // 12-24 zero.
    EXPECT_TRUE(std::equal(art->bytes.begin() + 2, art->bytes.begin() + 2 + 12 * 320, snapshot->ram.begin() + 0x6000));
    EXPECT_TRUE(std::all_of(art->bytes.begin() + 2 + 12 * 320, art->bytes.begin() + 2 + 8000,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(art->bytes.begin() + 8002, art->bytes.begin() + 8002 + 480, snapshot->ram.begin() + 0x4000));
    const rip_file* petscii = file_named(pictures, "region-2-petscii.bin");
    ASSERT_NE(petscii, nullptr);
    ASSERT_EQ(petscii->bytes.size(), 4051u);
    // The font at $7000, the screen at $4400 from row 12 on, the colours too.
    EXPECT_TRUE(std::equal(petscii->bytes.begin() + 2, petscii->bytes.begin() + 2050, snapshot->ram.begin() + 0x7000));
    EXPECT_TRUE(std::all_of(petscii->bytes.begin() + 2050, petscii->bytes.begin() + 2050 + 480,
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(petscii->bytes.begin() + 2050 + 480, petscii->bytes.begin() + 3050,
                           snapshot->ram.begin() + 0x4400 + 480));
    EXPECT_EQ(petscii->bytes[3050 + 479], 0);
    EXPECT_EQ(petscii->bytes[3050 + 481], 481 % 16);
}

TEST(FramePictures, AFrameOfOneRegionAddsNoFiles) {
    const auto snapshot = patterned_snapshot();
    frame_replay replay;
    replay.frame = indexed_image(384, 272);
    replay.start_registers[0x11] = 0x1b;
    replay.start_registers[0x18] = 0x14;
    replay.start_bank = 0x4000;
    const frame_pictures pictures = replayed_pictures(*snapshot, nullptr, replay, request, c64_palette);
    EXPECT_TRUE(pictures.files.empty());
    EXPECT_TRUE(pictures.notes.empty());
    ASSERT_EQ(pictures.regions.size(), 1u);
    EXPECT_EQ(pictures.regions[0].mode, "standard text");
    // Without a frame, no regions at all.
    replay.frame.reset();
    EXPECT_TRUE(replayed_pictures(*snapshot, nullptr, replay, request, c64_palette).regions.empty());
}

}  // namespace
}  // namespace memlens
