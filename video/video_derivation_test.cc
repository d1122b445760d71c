// The video state derived from captured registers: bank, bitmap, screen,
// character set, mode flags and sprite addresses, and that nothing else of
// the machine counts.
#include "video/video_derivation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "snapshot/machine_state.h"
#include "video/video_state.h"

namespace memlens {
namespace {

// RAM that a case does not set: a pointer read from the wrong place shows
// as $ee.
constexpr std::uint8_t unset_ram = 0xee;

struct registers {
    std::uint8_t dd00;
    std::uint8_t d011;
    std::uint8_t d016;
    std::uint8_t d018;
};

struct analysis_case {
    const char* name;
    registers input;
    // Where the case puts the eight pointer bytes, and what they are.
    std::uint16_t pointer_address;
    std::array<std::uint8_t, 8> pointers;

    std::uint16_t bank;
    std::uint16_t bitmap;
    std::uint16_t screen;
    std::uint16_t font;
    bool has_custom_font;
    bool is_bitmap_mode;
    bool is_multicolor;
    std::array<std::uint16_t, 8> sprites;
};

std::unique_ptr<machine_state> machine_of(const registers& input, std::uint16_t pointer_address,
                                          const std::array<std::uint8_t, 8>& pointers) {
    auto machine = std::make_unique<machine_state>();
    machine->ram.fill(unset_ram);
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        machine->ram[pointer_address + i] = pointers[i];
    }
    machine->cia2_registers[0] = input.dd00;
    machine->vic_registers[0x11] = input.d011;
    machine->vic_registers[0x16] = input.d016;
    machine->vic_registers[0x18] = input.d018;
    return machine;
}

// Every field of the state in one text, to compare two states whole.
std::string fields_of(const video_state& video) {
    std::ostringstream text;
    text << std::hex << "d011=" << unsigned{video.reg_d011} << " d015=" << unsigned{video.reg_d015}
         << " d016=" << unsigned{video.reg_d016} << " d018=" << unsigned{video.reg_d018}
         << " d020=" << unsigned{video.reg_d020} << " d021=" << unsigned{video.reg_d021}
         << " dd00=" << unsigned{video.reg_dd00} << " bank=" << video.addr_vicbank << " bitmap=" << video.addr_bitmap
         << " screen=" << video.addr_screen << " font=" << video.addr_font << " pointers=";
    for (const std::uint8_t pointer : video.sprite_pointer) {
        text << unsigned{pointer} << ",";
    }
    text << " sprites=";
    for (const std::uint16_t sprite : video.value_sprite_memory) {
        text << sprite << ",";
    }
    text << " bitmap_mode=" << video.is_bitmap_mode << " multicolor=" << video.is_multicolor
         << " custom_font=" << video.has_custom_font;
    return text.str();
}

// One row a case, aligned for reading.
// clang-format off
const analysis_case cases[] = {
    {"all registers zero: everything in bank $c000",
     {0x00, 0x00, 0x00, 0x00}, 0xc3f8, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
     0xc000, 0xc000, 0xc000, 0xc000, true, false, false,
     {0xc040, 0xc080, 0xc0c0, 0xc100, 0xc140, 0xc180, 0xc1c0, 0xc200}},
    {"text screen with the upper-case ROM set",
     {0x97, 0x1b, 0xc8, 0x15}, 0x07f8, {0x0d, 0x0e, 0x0f, 0x10, 0x20, 0x30, 0x40, 0xfe},
     0x0000, 0x0000, 0x0400, 0x1000, false, false, false,
     {0x0340, 0x0380, 0x03c0, 0x0400, 0x0800, 0x0c00, 0x1000, 0x3f80}},
    {"bit 0 of $d018 plays no part",
     {0x97, 0x1b, 0xc8, 0x14}, 0x07f8, {0x0d, 0x0e, 0x0f, 0x10, 0x20, 0x30, 0x40, 0xfe},
     0x0000, 0x0000, 0x0400, 0x1000, false, false, false,
     {0x0340, 0x0380, 0x03c0, 0x0400, 0x0800, 0x0c00, 0x1000, 0x3f80}},
    {"bank $8000 with the lower-case ROM set",
     {0x95, 0x1b, 0xc8, 0x17}, 0x87f8, {0x00, 0x01, 0x80, 0xff, 0x10, 0x11, 0x12, 0x13},
     0x8000, 0x8000, 0x8400, 0x9800, false, false, false,
     {0x8000, 0x8040, 0xa000, 0xbfc0, 0x8400, 0x8440, 0x8480, 0x84c0}},
    {"bank $0000, font $1800 is the ROM",
     {0x03, 0x1b, 0xc8, 0x16}, 0x07f8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
     0x0000, 0x0000, 0x0400, 0x1800, false, false, false,
     {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0040}},
    {"bank $8000, font $9000 is the ROM",
     {0x01, 0x1b, 0xc8, 0x24}, 0x8bf8, {0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27},
     0x8000, 0x8000, 0x8800, 0x9000, false, false, false,
     {0x8800, 0x8840, 0x8880, 0x88c0, 0x8900, 0x8940, 0x8980, 0x89c0}},
    {"bank $4000, font $5000 is RAM: no ROM in that bank",
     {0x96, 0x1b, 0xc8, 0x14}, 0x47f8, {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70},
     0x4000, 0x4000, 0x4400, 0x5000, true, false, false,
     {0x4000, 0x4400, 0x4800, 0x4c00, 0x5000, 0x5400, 0x5800, 0x5c00}},
    {"font $d000 in bank $c000 is RAM",
     {0x94, 0x1b, 0xc8, 0x14}, 0xc7f8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     0xc000, 0xc000, 0xc400, 0xd000, true, false, false,
     {0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000}},
    {"font $d800 in bank $c000 is RAM",
     {0x94, 0x1b, 0xc8, 0x36}, 0xcff8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff},
     0xc000, 0xc000, 0xcc00, 0xd800, true, false, false,
     {0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xffc0}},
    {"multicolour bitmap in bank $4000",
     {0x96, 0x3b, 0xd8, 0x18}, 0x47f8, {0x80, 0x81, 0x00, 0xff, 0x7f, 0x40, 0x20, 0x01},
     0x4000, 0x6000, 0x4400, 0x6000, true, true, true,
     {0x6000, 0x6040, 0x4000, 0x7fc0, 0x5fc0, 0x5000, 0x4800, 0x4040}},
    {"hires bitmap in bank $4000",
     {0x96, 0x3b, 0xc8, 0x18}, 0x47f8, {0x80, 0x81, 0x00, 0xff, 0x7f, 0x40, 0x20, 0x01},
     0x4000, 0x6000, 0x4400, 0x6000, true, true, false,
     {0x6000, 0x6040, 0x4000, 0x7fc0, 0x5fc0, 0x5000, 0x4800, 0x4040}},
    {"$d011 = $7b: extended colour and bitmap both set is bitmap mode",
     {0x97, 0x7b, 0xc8, 0x15}, 0x07f8, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
     0x0000, 0x0000, 0x0400, 0x1000, false, true, false,
     {0x0040, 0x0040, 0x0040, 0x0040, 0x0040, 0x0040, 0x0040, 0x0040}},
    {"every bit but the mode bits set: text mode, not multicolour",
     {0x97, 0xdf, 0xef, 0x15}, 0x07f8, {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01},
     0x0000, 0x0000, 0x0400, 0x1000, false, false, false,
     {0x0040, 0x0040, 0x0040, 0x0040, 0x0040, 0x0040, 0x0040, 0x0040}},
    {"multicolour bit alone counts in text mode too",
     {0x00, 0x00, 0x10, 0x00}, 0xc3f8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     0xc000, 0xc000, 0xc000, 0xc000, true, false, true,
     {0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000}},
    {"$dd00 = $03 gives bank $0000",
     {0x03, 0x00, 0x00, 0x00}, 0x03f8, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
     0x0000, 0x0000, 0x0000, 0x0000, true, false, false,
     {0x0040, 0x0080, 0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000}},
    {"$dd00 = $ff gives bank $0000, $d018 = $ff the top of it",
     {0xff, 0x00, 0x00, 0xff}, 0x3ff8, {0xff, 0xfe, 0xfd, 0xfc, 0x00, 0x01, 0x02, 0x03},
     0x0000, 0x2000, 0x3c00, 0x3800, true, false, false,
     {0x3fc0, 0x3f80, 0x3f40, 0x3f00, 0x0000, 0x0040, 0x0080, 0x00c0}},
    {"$dd00 = $fc: bits 2-7 play no part, bank $c000",
     {0xfc, 0x00, 0x00, 0x00}, 0xc3f8, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     0xc000, 0xc000, 0xc000, 0xc000, true, false, false,
     {0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000, 0xc000}},
    {"screen $fc00: pointers are the last eight bytes of RAM",
     {0x94, 0x1b, 0xc8, 0xf0}, 0xfff8, {0xff, 0xfe, 0x00, 0x01, 0x80, 0x7f, 0xc0, 0x3f},
     0xc000, 0xc000, 0xfc00, 0xc000, true, false, false,
     {0xffc0, 0xff80, 0xc000, 0xc040, 0xe000, 0xdfc0, 0xf000, 0xcfc0}},
    {"the highest addresses: bitmap $e000, screen $fc00, font $f800",
     {0x00, 0x3b, 0xd8, 0xfe}, 0xfff8, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
     0xc000, 0xe000, 0xfc00, 0xf800, true, true, true,
     {0xffc0, 0xffc0, 0xffc0, 0xffc0, 0xffc0, 0xffc0, 0xffc0, 0xffc0}},
};
// clang-format on

TEST(VideoAnalysis, DerivesEveryFieldFromTheRegisters) {
    for (const analysis_case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto machine = machine_of(row.input, row.pointer_address, row.pointers);
        const video_state video = derive_video_state(*machine);
        EXPECT_EQ(video.reg_dd00, row.input.dd00);
        EXPECT_EQ(video.reg_d011, row.input.d011);
        EXPECT_EQ(video.reg_d016, row.input.d016);
        EXPECT_EQ(video.reg_d018, row.input.d018);
        EXPECT_EQ(video.addr_vicbank, row.bank);
        EXPECT_EQ(video.addr_bitmap, row.bitmap);
        EXPECT_EQ(video.addr_screen, row.screen);
        EXPECT_EQ(video.addr_font, row.font);
        EXPECT_EQ(video.has_custom_font, row.has_custom_font);
        EXPECT_EQ(video.is_bitmap_mode, row.is_bitmap_mode);
        EXPECT_EQ(video.is_multicolor, row.is_multicolor);
        EXPECT_EQ(video.sprite_pointer, row.pointers);
        EXPECT_EQ(video.value_sprite_memory, row.sprites);
    }
}

TEST(VideoAnalysis, CopiesEachReportedRegisterFromItsOwnByte) {
    machine_state machine{};
    for (std::size_t n = 0; n < machine.vic_registers.size(); ++n) {
        machine.vic_registers[n] = static_cast<std::uint8_t>(0x40 + n);
    }
    for (std::size_t n = 0; n < machine.cia2_registers.size(); ++n) {
        machine.cia2_registers[n] = static_cast<std::uint8_t>(0x90 + n);
    }
    const video_state video = derive_video_state(machine);
    EXPECT_EQ(video.reg_d011, 0x51);
    EXPECT_EQ(video.reg_d015, 0x55);
    EXPECT_EQ(video.reg_d016, 0x56);
    EXPECT_EQ(video.reg_d018, 0x58);
    EXPECT_EQ(video.reg_d020, 0x60);
    EXPECT_EQ(video.reg_d021, 0x61);
    EXPECT_EQ(video.reg_dd00, 0x90);
}

TEST(VideoAnalysis, ReadsOnlyTheDocumentedBytes) {
    const std::uint16_t pointer_address = 0x47f8;
    const auto base =
        machine_of({0x96, 0x3b, 0xd8, 0x18}, pointer_address, {0x80, 0x81, 0x00, 0xff, 0x7f, 0x40, 0x20, 0x01});
    base->vic_registers[0x15] = 0x3c;
    base->vic_registers[0x20] = 0x0e;
    base->vic_registers[0x21] = 0x06;
    const std::string expected = fields_of(derive_video_state(*base));

    const std::array<std::size_t, 6> read_registers = {0x11, 0x15, 0x16, 0x18, 0x20, 0x21};
    for (std::size_t n = 0; n < base->vic_registers.size(); ++n) {
        SCOPED_TRACE("vic register " + std::to_string(n));
        machine_state changed = *base;
        changed.vic_registers[n] = static_cast<std::uint8_t>(changed.vic_registers[n] ^ 0xff);
        const bool is_read = std::find(read_registers.begin(), read_registers.end(), n) != read_registers.end();
        // A byte the analysis reads must change the state, or this test
        // could not tell.
        EXPECT_EQ(fields_of(derive_video_state(changed)) == expected, is_read == false);
    }
    for (std::size_t n = 0; n < base->cia2_registers.size(); ++n) {
        SCOPED_TRACE("cia2 register " + std::to_string(n));
        machine_state changed = *base;
        changed.cia2_registers[n] = static_cast<std::uint8_t>(changed.cia2_registers[n] ^ 0xff);
        EXPECT_EQ(fields_of(derive_video_state(changed)) == expected, n != 0);
    }
    {
        SCOPED_TRACE("all RAM but the pointers");
        machine_state changed = *base;
        for (std::size_t a = 0; a < changed.ram.size(); ++a) {
            if (a < pointer_address || a >= pointer_address + 8u) {
                changed.ram[a] = static_cast<std::uint8_t>(changed.ram[a] ^ 0xff);
            }
        }
        changed.color_ram.fill(0x77);
        EXPECT_EQ(fields_of(derive_video_state(changed)), expected);
    }
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE("pointer byte " + std::to_string(i));
        machine_state changed = *base;
        changed.ram[pointer_address + i] = static_cast<std::uint8_t>(changed.ram[pointer_address + i] ^ 0x01);
        EXPECT_NE(fields_of(derive_video_state(changed)), expected);
    }
}

}  // namespace
}  // namespace memlens
