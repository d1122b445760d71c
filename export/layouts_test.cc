// The file layouts as data, without any file: which bytes of the captured
// state each part takes, in which order, under which report piece, and that
// the parts make up their format exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "c64/c64_file_format.h"
#include "export/image_layouts.h"
#include "export/sprite_set_layout.h"
#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {
namespace {

// Where a part's bytes must come from: a block of the captured state, given
// by its first byte and length, or constant bytes of the format.
struct expected_part {
    std::string piece;
    const std::uint8_t* first;
    std::size_t length;
    std::vector<std::uint8_t> constant;
    bool ends_line;
};

expected_part block(std::string piece, const std::uint8_t* first, std::size_t length, bool ends_line = false) {
    return {std::move(piece), first, length, {}, ends_line};
}

expected_part constant(std::string piece, std::vector<std::uint8_t> bytes) {
    return {std::move(piece), nullptr, 0, std::move(bytes), false};
}

// Compares part by part; a block must be a view of the very bytes named,
// not a copy of them.
void expect_layout(const file_layout& layout, const std::vector<expected_part>& expected) {
    ASSERT_EQ(layout.parts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i) + " " + expected[i].piece);
        const layout_part& part = layout.parts[i];
        EXPECT_EQ(part.report_piece, expected[i].piece);
        EXPECT_EQ(part.ends_line, expected[i].ends_line);
        if (expected[i].first != nullptr) {
            EXPECT_EQ(part.bytes.data(), expected[i].first);
            EXPECT_EQ(part.bytes.size(), expected[i].length);
        } else {
            EXPECT_EQ(std::vector<std::uint8_t>(part.bytes.begin(), part.bytes.end()), expected[i].constant);
        }
    }
}

// The non-empty parts, in order, are the format's parts, size for size.
void expect_fills_format(const file_layout& layout) {
    ASSERT_NE(layout.format, nullptr);
    std::vector<std::size_t> sizes;
    for (const layout_part& part : layout.parts) {
        if (part.bytes.empty() == false) {
            sizes.push_back(part.bytes.size());
        }
    }
    std::vector<std::size_t> format_sizes;
    for (const part_size& part : layout.format->parts) {
        format_sizes.push_back(part.size);
    }
    EXPECT_EQ(sizes, format_sizes);
}

struct captured {
    std::unique_ptr<machine_state> machine = std::make_unique<machine_state>();
    video_state video;
};

captured highest_addresses() {
    captured state;
    state.video.addr_bitmap = 0xe000;
    state.video.addr_screen = 0xfc00;
    state.video.addr_font = 0xf800;
    state.video.has_custom_font = true;
    state.video.reg_d020 = 0xfe;
    state.video.reg_d021 = 0xf6;
    return state;
}

TEST(Layouts, KoalaTakesBitmapScreenColourRamAndTheBackgroundColour) {
    const captured state = highest_addresses();
    const machine_state& machine = *state.machine;
    const file_layout layout = koala_layout(machine, state.video);
    EXPECT_EQ(layout.format, &koala_format);
    EXPECT_EQ(layout.opening, "Opening file ");
    EXPECT_EQ(layout.heading, " writing koala-image ($6000):");
    expect_layout(layout, {
                              constant(" load address", {0x00, 0x60}),
                              block(", bitmap", &machine.ram[0xe000], 8000),
                              block(", screen", &machine.ram[0xfc00], 1000),
                              block(", colram", machine.color_ram.data(), 1000),
                              block(", background color", &state.video.reg_d021, 1, true),
                          });
    expect_fills_format(layout);
}

TEST(Layouts, HiresEndsWithTheBorderColourAndHasNoColourRam) {
    captured state = highest_addresses();
    state.video.addr_bitmap = 0x2000;
    state.video.addr_screen = 0x0400;
    const machine_state& machine = *state.machine;
    const file_layout layout = hires_layout(machine, state.video);
    EXPECT_EQ(layout.format, &hires_format);
    EXPECT_EQ(layout.heading, " writing hires-image ($6000):");
    expect_layout(layout, {
                              constant(" load address", {0x00, 0x60}),
                              block(", bitmap", &machine.ram[0x2000], 8000),
                              block(", screen", &machine.ram[0x0400], 1000),
                              block(", border color", &state.video.reg_d020, 1, true),
                          });
    expect_fills_format(layout);
}

TEST(Layouts, PetsciiHoldsTheFontOnlyWhenItLiesInRam) {
    {
        SCOPED_TRACE("font in RAM at $f800, ending with the last byte");
        const captured state = highest_addresses();
        const machine_state& machine = *state.machine;
        const file_layout layout = petscii_layout(machine, state.video);
        EXPECT_EQ(layout.format, &petscii_format);
        EXPECT_EQ(layout.heading, " writing petscii ($3000):");
        expect_layout(layout, {
                                  constant(" load address", {0x00, 0x30}),
                                  block(", font", &machine.ram[0xf800], 2048),
                                  block(", screen", &machine.ram[0xfc00], 1000),
                                  block(", colram", machine.color_ram.data(), 1000),
                                  block(", border color", &state.video.reg_d020, 1, true),
                              });
        expect_fills_format(layout);
    }
    {
        SCOPED_TRACE("font in the character ROM");
        captured state = highest_addresses();
        state.video.addr_font = 0x1000;
        state.video.addr_screen = 0x0400;
        state.video.has_custom_font = false;
        const machine_state& machine = *state.machine;
        const file_layout layout = petscii_layout(machine, state.video);
        EXPECT_EQ(layout.format, &petscii_without_character_set_format);
        expect_layout(layout, {
                                  constant(" load address", {0x00, 0x30}),
                                  constant(", skipping original font", {}),
                                  block(", screen", &machine.ram[0x0400], 1000),
                                  block(", colram", machine.color_ram.data(), 1000),
                                  block(", border color", &state.video.reg_d020, 1, true),
                              });
        expect_fills_format(layout);
    }
}

TEST(Layouts, TheSpriteSetTakesEachSpriteFromItsOwnAddressAndPadsWithZero) {
    captured state;
    state.video.value_sprite_memory = {0xffc0, 0x0000, 0x4000, 0x4000, 0x8040, 0x0fc0, 0xc000, 0x2a40};
    // A non-zero byte behind every sprite: the filler must not be it.
    state.machine->ram.fill(0x77);
    const machine_state& machine = *state.machine;
    const file_layout layout = sprite_set_layout(machine, state.video);
    EXPECT_EQ(layout.format, &sprite_set_format);
    EXPECT_EQ(layout.opening, "Opening sprites ");
    EXPECT_EQ(layout.heading, " writing sprites:");
    std::vector<expected_part> expected{constant(" load address", {0x00, 0x20})};
    const char* const pieces[] = {", sprite 1", ", sprite 2", ", sprite 3", ", sprite 4",
                                  ", sprite 5", ", sprite 6", ", sprite 7", ", sprite 8 "};
    for (std::size_t i = 0; i < 8; ++i) {
        expected.push_back(block(pieces[i], &machine.ram[state.video.value_sprite_memory[i]], 63));
        expected.push_back(constant("", {0x00}));
    }
    expect_layout(layout, expected);
    expect_fills_format(layout);
}

}  // namespace
}  // namespace memlens
