// The files of a replayed frame's pictures, from records and memories built
// here: an AFLI picture as the AFLI editor's file (as the reference lays it
// out), an FLI picture whose last rows the file cannot hold as regions and
// a note, the regions of a split screen with the rows outside each blank,
// and the limit on the regions that get files.
#include "rip/frame_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "picture/palette.h"
#include "picture/testing/decoded_png.h"
#include "picture/testing/scaled_image.h"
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

// Screens 5-7 of bank 1 with screen 4's last row, which the chip repeats
// past line $f7, as an FLI editor's picture has them.
void repeat_last_bad_row(c64_snapshot& snapshot) {
    for (unsigned k = 5; k < 8; ++k) {
        std::copy_n(snapshot.ram.begin() + 0x4000 + 4 * 0x400 + 960, 40,
                    snapshot.ram.begin() + 0x4000 + k * 0x400 + 960);
    }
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
    repeat_last_bad_row(*snapshot);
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

TEST(FramePictures, AnInterlacePictureIsTheDrazlaceFileItsFieldsAndTheirBlend) {
    const auto snapshot = patterned_snapshot();
    frame_replay replay;
    replay.frame = indexed_image(384, 272);
    replay.start_registers[0x11] = 0x3b;
    replay.start_registers[0x16] = 0x19;  // x-scroll 1: this frame shows the second field
    replay.start_registers[0x18] = 0x18;
    replay.start_registers[0x21] = 9;
    replay.start_bank = 0x4000;
    auto next = std::make_shared<frame_replay>(replay);
    next->start_registers[0x16] = 0x18;
    next->start_registers[0x18] = 0x10;
    replay.next = next;
    const frame_pictures pictures = replayed_pictures(*snapshot, nullptr, replay, request, c64_palette);
    ASSERT_EQ(pictures.regions.size(), 1u);
    EXPECT_EQ(pictures.regions[0].mode, "interlace");
    EXPECT_EQ(pictures.regions[0].files,
              (std::vector<std::string>{"in.drl", "interlace-1.png", "interlace-2.png", "interlace.png"}));
    // Drazlace as the reference lays it out: colour RAM $0000, screen
    // $0400, the x-scroll 0 bitmap ($4000 here) at $0800, the background at
    // $2740, the x-scroll 1 bitmap ($6000) at $2800.
    std::vector<std::uint8_t> expected(18242, 0);
    expected[1] = 0x58;
    for (std::size_t i = 0; i < 1000; ++i) {
        expected[2 + i] = snapshot->color_ram[i] & 15;
        expected[2 + 0x400 + i] = snapshot->ram[0x4400 + i];
    }
    std::copy_n(snapshot->ram.begin() + 0x4000, 8000, expected.begin() + 2 + 0x0800);
    expected[2 + 0x2740] = 9;
    std::copy_n(snapshot->ram.begin() + 0x6000, 8000, expected.begin() + 2 + 0x2800);
    const rip_file* drl = file_named(pictures, "in.drl");
    ASSERT_NE(drl, nullptr);
    EXPECT_EQ(drl->bytes, expected);
    // The fields: the reference's first field, and the second one pixel to
    // the right; the blend the mean of the two, a pixel's pair of colours.
    const indexed_image first = testing::c64_picture(file_named(pictures, "interlace-1.png")->bytes);
    const indexed_image second = testing::c64_picture(file_named(pictures, "interlace-2.png")->bytes);
    const std::optional<reference::decoded_picture> decoded = reference::decode_editor_file(expected);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(first.pixels, decoded->pixels);
    const testing::rgb_picture blend = testing::decode_rgb_png(file_named(pictures, "interlace.png")->bytes);
    ASSERT_EQ(blend.width, 320u);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {1u, 0u}, {57u, 33u}, {319u, 199u}}) {
        SCOPED_TRACE(x);
        const rgb_color a = c64_palette[first.at(x, y)];
        const rgb_color b = c64_palette[second.at(x, y)];
        const rgb_color mean{static_cast<std::uint8_t>((a.red + b.red + 1) / 2),
                             static_cast<std::uint8_t>((a.green + b.green + 1) / 2),
                             static_cast<std::uint8_t>((a.blue + b.blue + 1) / 2)};
        EXPECT_EQ(blend.pixels[y * 320 + x], mean);
    }
    // The second field is bitmap 2 over the same colours, one pixel to the
    // right, the background left of it.
    std::vector<std::uint8_t> second_as_first = expected;
    std::copy_n(expected.begin() + 2 + 0x2800, 8000, second_as_first.begin() + 2 + 0x0800);
    const std::optional<reference::decoded_picture> bitmap_2 = reference::decode_editor_file(second_as_first);
    ASSERT_TRUE(bitmap_2.has_value());
    for (std::size_t y = 0; y < 200; ++y) {
        ASSERT_EQ(second.at(0, y), 9) << y;
        for (std::size_t x = 0; x + 1 < 320; ++x) {
            ASSERT_EQ(second.at(x + 1, y), bitmap_2->pixels[y * 320 + x]) << x << ", " << y;
        }
    }
    // --scale draws each field and the blend larger, pixel for pixel.
    frame_picture_request large = request;
    large.scale = 3;
    const frame_pictures scaled_pictures = replayed_pictures(*snapshot, nullptr, replay, large, c64_palette);
    EXPECT_TRUE(testing::c64_picture(file_named(scaled_pictures, "interlace-1.png")->bytes) == scaled(first, 3));
    EXPECT_TRUE(testing::c64_picture(file_named(scaled_pictures, "interlace-2.png")->bytes) == scaled(second, 3));
    const testing::rgb_picture large_blend =
        testing::decode_rgb_png(file_named(scaled_pictures, "interlace.png")->bytes);
    ASSERT_EQ(large_blend.width, 960u);
    ASSERT_EQ(large_blend.height, 600u);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {57u, 33u}, {319u, 199u}}) {
        EXPECT_EQ(large_blend.pixels[(3 * y + 2) * 960 + 3 * x + 1], blend.pixels[y * 320 + x]);
    }
}

TEST(FramePictures, AnIfliPictureIsItsTwoFliFieldsAndANote) {
    auto snapshot = patterned_snapshot();
    repeat_last_bad_row(*snapshot);
    frame_replay replay = fli_replay(0x18);
    auto next = std::make_shared<frame_replay>(fli_replay(0x19));
    replay.next = next;
    const frame_pictures pictures = replayed_pictures(*snapshot, nullptr, replay, request, c64_palette);
    ASSERT_EQ(pictures.regions.size(), 1u);
    EXPECT_EQ(pictures.regions[0].mode, "IFLI");
    EXPECT_EQ(pictures.regions[0].files, (std::vector<std::string>{"in-1.bml", "fli-1.png", "in-2.bml", "fli-2.png"}));
    EXPECT_EQ(pictures.notes.back(),
              "in.vsf: the frame and the next show an IFLI picture (two FLI pictures in turn, the x-scroll toggled); "
              "no Gunpaint file is written, its two FLI fields are, in-1.bml with x-scroll 0 and in-2.bml with "
              "x-scroll 1");
    EXPECT_EQ(file_named(pictures, "in-1.bml")->bytes.size(), 17474u);
}

}  // namespace
}  // namespace memlens
