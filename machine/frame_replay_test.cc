// One replayed frame from small states built in code: a raster interrupt's
// colour split, the bound on the run, and each reason to fall back.
#include "machine/frame_replay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "machine/testing/quiet_machine.h"
#include "picture/testing/decoded_png.h"

namespace memlens {
namespace {

using testing::border_split_machine;
using testing::pal_frame_row;
using testing::put_bytes;
using testing::put_vector;
using testing::quiet_machine;

constexpr std::uint64_t pal_frame_cycles = 63 * 312;
constexpr std::uint8_t light_blue = 0x0e;
constexpr std::uint8_t red = 0x02;

// Whether every pixel of frame row `y` from x on has `color`.
::testing::AssertionResult row_has_color(const indexed_image& frame, std::size_t y, std::size_t x, std::uint8_t color) {
    for (; x < frame.width; ++x) {
        if (frame.at(x, y) != color) {
            return ::testing::AssertionFailure() << "row " << y << " x " << x << " has colour " << int{frame.at(x, y)};
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(FrameReplay, RasterInterruptSplitsTheBorderFromTheLineItRanOn) {
    const auto state = border_split_machine();
    const frame_replay replay = replay_frame(*state, {});
    ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
    const indexed_image& frame = *replay.frame;
    ASSERT_EQ(frame.width, 384u);
    ASSERT_EQ(frame.height, 272u);
    // The display is off: every line is border.
    for (unsigned line = 16; line < 100; ++line) {
        ASSERT_TRUE(row_has_color(frame, pal_frame_row(line), 0, light_blue)) << "line " << line;
    }
    // The write lands during line 100, a few cycles into it: its right
    // border is red, and every line below.
    EXPECT_EQ(frame.at(frame.width - 1, pal_frame_row(100)), red);
    for (unsigned line = 101; line < 200; ++line) {
        ASSERT_TRUE(row_has_color(frame, pal_frame_row(line), 0, red)) << "line " << line;
    }
    EXPECT_EQ(frame.at(frame.width - 1, pal_frame_row(200)), light_blue);
    for (unsigned line = 201; line < 288; ++line) {
        ASSERT_TRUE(row_has_color(frame, pal_frame_row(line), 0, light_blue)) << "line " << line;
    }
    std::vector<unsigned> border_lines;
    for (const register_write& write : replay.writes) {
        if (write.reg == 0x20) {
            border_lines.push_back(write.line);
        }
    }
    EXPECT_EQ(border_lines, (std::vector<unsigned>{100, 200}));
}

TEST(FrameReplay, SameStateSameFrame) {
    const auto state = border_split_machine();
    const frame_replay first = replay_frame(*state, {});
    const frame_replay second = replay_frame(*state, {});
    ASSERT_TRUE(first.frame.has_value()) << first.fallback_reason;
    EXPECT_EQ(first.frame, second.frame);
    EXPECT_EQ(first.cycles, second.cycles);
}

struct start_case {
    const char* name;
    unsigned line;
    unsigned cycle;
};

TEST(FrameReplay, EndlessLoopEndsWithinTwoFrames) {
    const start_case cases[] = {
        {"at the frame's start", 0, 0},
        {"in the middle", 150, 30},
        {"in the last cycle", 311, 62},
    };
    for (const start_case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto state = quiet_machine(each.line, each.cycle);
        put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});  // JMP $0800
        const frame_replay replay = replay_frame(*state, {});
        ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
        // A frame in all, plus the cycles up to its start, plus at most the
        // JMP in progress.
        EXPECT_GE(replay.cycles, pal_frame_cycles);
        EXPECT_LE(replay.cycles, 2 * pal_frame_cycles + 3);
        EXPECT_TRUE(row_has_color(*replay.frame, 0, 0, light_blue));
    }
}

TEST(FrameReplay, JamFallsBackNamingTheOpcodeAndItsAddress) {
    const auto state = quiet_machine(100, 0);
    put_bytes(*state, 0x0800, {0xea, 0xea, 0x02});  // NOP; NOP; JAM
    const frame_replay replay = replay_frame(*state, {});
    EXPECT_FALSE(replay.frame.has_value());
    EXPECT_EQ(replay.fallback_reason, "the CPU jammed on opcode $02 at $0802 before the frame was drawn");
    EXPECT_LE(replay.cycles, 2 * pal_frame_cycles);
}

TEST(FrameReplay, JammedSnapshotFallsBack) {
    const auto state = quiet_machine(100, 0);
    state->cpu.is_jammed = true;
    const frame_replay replay = replay_frame(*state, {});
    EXPECT_FALSE(replay.frame.has_value());
    EXPECT_EQ(replay.fallback_reason, "the snapshot's CPU is jammed at $0800, so nothing it would do shows");
}

// A CIA1 timer interrupt with the KERNAL banked in: its vector at $fffe is
// in the ROM.
std::unique_ptr<replay_state> interrupt_through_kernal() {
    auto state = quiet_machine(100, 0);
    state->port = {.data = 0x37, .direction = 0x2f, .data_read = 0x37};
    state->cia1.timer_a = 999;
    state->cia1.latch_a = 999;
    state->cia1.control_a = 0x01;
    state->cia1.interrupt_mask = 0x01;
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});
    return state;
}

TEST(FrameReplay, MissingKernalFallsBackWhenAnInterruptNeedsItsVector) {
    const auto state = interrupt_through_kernal();
    const frame_replay replay = replay_frame(*state, {});
    EXPECT_FALSE(replay.frame.has_value());
    EXPECT_EQ(replay.fallback_reason,
              "the frame needs the KERNAL ROM, which the snapshot does not hold; give it with --kernal FILE");
}

TEST(FrameReplay, MissingKernalIsNoMatterWhileNothingReadsIt) {
    const auto state = interrupt_through_kernal();
    state->cpu.registers.p = cpu_flag::unused | cpu_flag::interrupt_disable;
    const frame_replay replay = replay_frame(*state, {});
    EXPECT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
}

TEST(FrameReplay, KernalGivenServesTheInterrupt) {
    const auto state = interrupt_through_kernal();
    // A KERNAL whose IRQ vector leads to $e000: INC $02; LDA $dc0d; RTI.
    replay_roms roms;
    roms.kernal.emplace();
    roms.kernal->fill(0xea);
    const std::initializer_list<std::uint8_t> handler = {0xe6, 0x02, 0xad, 0x0d, 0xdc, 0x40};
    std::copy(handler.begin(), handler.end(), roms.kernal->begin());
    (*roms.kernal)[0x1ffe] = 0x00;
    (*roms.kernal)[0x1fff] = 0xe0;
    const frame_replay replay = replay_frame(*state, roms);
    EXPECT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
}

TEST(FrameReplay, CartridgeLinesFallBack) {
    for (const bool exrom : {false, true}) {
        const auto state = quiet_machine(100, 0);
        state->is_exrom_asserted = exrom;
        state->is_game_asserted = exrom == false;
        const frame_replay replay = replay_frame(*state, {});
        EXPECT_FALSE(replay.frame.has_value());
        EXPECT_EQ(replay.fallback_reason,
                  "the snapshot's cartridge lines select a cartridge, which the replay does not have");
    }
}

// A text screen in bank 0 with the characters at $1000 ($d018 $14, the
// character ROM) or at $2000 ($d018 $18, RAM).
std::unique_ptr<replay_state> text_screen(std::uint8_t d018) {
    auto state = quiet_machine(100, 0);
    state->vic.registers[0x11] = 0x1b;
    state->vic.registers[0x18] = d018;
    state->vic.allows_bad_lines = true;
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});
    return state;
}

TEST(FrameReplay, CharacterRomFetchedButNotKnownFallsBack) {
    const frame_replay replay = replay_frame(*text_screen(0x14), {});
    EXPECT_FALSE(replay.frame.has_value());
    EXPECT_EQ(replay.fallback_reason,
              "the frame shows the character ROM, which the snapshot does not hold; give it with --chargen FILE");
}

TEST(FrameReplay, CharacterRomNotFetchedIsNoMatter) {
    const frame_replay replay = replay_frame(*text_screen(0x18), {});
    EXPECT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
}

TEST(FrameReplay, CharacterRomGivenDrawsTheText) {
    replay_roms roms;
    roms.character.emplace();
    roms.character->fill(0xff);
    const frame_replay replay = replay_frame(*text_screen(0x14), roms);
    ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
    // Every character is all foreground: the colour RAM's 0, black, fills
    // the display window; the border stays light blue.
    EXPECT_EQ(replay.frame->at(32, 35), 0x00);
    EXPECT_EQ(replay.frame->at(351, 234), 0x00);
    EXPECT_EQ(replay.frame->at(31, 35), light_blue);
}

// Sprite 0 multiplexed: a raster interrupt at line 20 puts it at Y 100
// with the image at $3000, one at line 150 at Y 180 with the image at
// $3040; the text screen shows character 0 of an empty set in RAM.
std::unique_ptr<replay_state> multiplexed_sprite() {
    auto state = quiet_machine(30, 0);
    state->vic.registers[0x11] = 0x1b;
    state->vic.registers[0x18] = 0x18;
    state->vic.allows_bad_lines = true;
    state->vic.registers[0x12] = 150;
    state->vic.raster_compare = 150;
    state->vic.registers[0x1a] = 0x01;
    state->vic.interrupt_mask = 0x01;
    state->vic.registers[0x15] = 0x01;
    state->vic.registers[0x00] = 100;
    state->vic.registers[0x01] = 100;
    state->vic.registers[0x27] = 0x01;
    state->ram[0x07f8] = 0xc0;
    for (std::size_t i = 0; i < 63; ++i) {
        state->ram[0x3000 + i] = static_cast<std::uint8_t>(i + 1);
        state->ram[0x3040 + i] = static_cast<std::uint8_t>(0x80 | i);
    }
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});
    put_vector(*state, 0xfffe, 0xc000);
    put_bytes(*state, 0xc000,
              {
                  0xad, 0x12, 0xd0,  // LDA $d012
                  0xc9, 0x96,        // CMP #150
                  0xf0, 0x13,        // BEQ $c01a
                  0xa9, 0x64,        // LDA #100
                  0x8d, 0x01, 0xd0,  // STA $d001
                  0xa9, 0xc0,        // LDA #$c0
                  0x8d, 0xf8, 0x07,  // STA $07f8
                  0xa9, 0x96,        // LDA #150
                  0x8d, 0x12, 0xd0,  // STA $d012
                  0x4c, 0x2a, 0xc0,  // JMP $c02a
                  0xea,              // NOP
                  0xa9, 0xb4,        // $c01a: LDA #180
                  0x8d, 0x01, 0xd0,  // STA $d001
                  0xa9, 0xc1,        // LDA #$c1
                  0x8d, 0xf8, 0x07,  // STA $07f8
                  0xa9, 0x14,        // LDA #20
                  0x8d, 0x12, 0xd0,  // STA $d012
                  0xea,              // NOP
                  0xa9, 0x01,        // $c02a: LDA #$01
                  0x8d, 0x19, 0xd0,  // STA $d019
                  0x40,              // RTI
              });
    return state;
}

TEST(FrameReplay, MultiplexedSpriteShowsBothImagesWithTheirLines) {
    const auto state = multiplexed_sprite();
    const frame_replay replay = replay_frame(*state, {});
    ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
    ASSERT_EQ(replay.sprites_in_frame.size(), 2u);
    const sprite_in_frame& upper = replay.sprites_in_frame[0];
    const sprite_in_frame& lower = replay.sprites_in_frame[1];
    EXPECT_EQ(upper.address, 0x3000);
    EXPECT_EQ(lower.address, 0x3040);
    EXPECT_TRUE(std::equal(upper.data.begin(), upper.data.end(), state->ram.begin() + 0x3000));
    EXPECT_TRUE(std::equal(lower.data.begin(), lower.data.end(), state->ram.begin() + 0x3040));
    EXPECT_EQ(upper.color, 0x01);
    // Y is the line before the sprite's first row; 21 rows.
    EXPECT_EQ(upper.first_line, 101u);
    EXPECT_EQ(upper.last_line, 121u);
    EXPECT_EQ(lower.first_line, 181u);
    EXPECT_EQ(lower.last_line, 201u);
    // The first row of each in the frame: sprite X 100 is frame x 108;
    // its first byte's bits are its first 8 dots.
    const indexed_image& frame = *replay.frame;
    EXPECT_EQ(testing::pixel_text(frame, 108, pal_frame_row(101), 8), "66666661");  // $01
    EXPECT_EQ(testing::pixel_text(frame, 108, pal_frame_row(181), 8), "16666666");  // $80
}

// Sprite `n` at Y 100 with the image at $3000 ($c0), its pointer changed to
// $c1 ($3040) by a raster interrupt at line 110, while the sprite shows, and
// back at line 250.
std::unique_ptr<replay_state> pointer_changed_mid_sprite(unsigned n) {
    const auto pointer = static_cast<std::uint8_t>(0xf8 + n);
    auto state = testing::raster_interrupt_machine(110, {
                                                            0xad, 0x12,    0xd0,  // LDA $d012
                                                            0xc9, 0x6e,           // CMP #110
                                                            0xd0, 0x0d,           // BNE $c014
                                                            0xa9, 0xc1,           // LDA #$c1
                                                            0x8d, pointer, 0x07,  // STA $07f8+n
                                                            0xa9, 0xfa,           // LDA #250
                                                            0x8d, 0x12,    0xd0,  // STA $d012
                                                            0x4c, 0x1e,    0xc0,  // JMP $c01e
                                                            0xa9, 0xc0,           // $c014: LDA #$c0
                                                            0x8d, pointer, 0x07,  // STA $07f8+n
                                                            0xa9, 0x6e,           // LDA #110
                                                            0x8d, 0x12,    0xd0,  // STA $d012
                                                            0xa9, 0x01,           // $c01e: LDA #1
                                                            0x8d, 0x19,    0xd0,  // STA $d019
                                                            0x40,                 // RTI
                                                        });
    state->vic.registers[0x11] = 0x1b;
    state->vic.registers[0x18] = 0x18;
    state->vic.allows_bad_lines = true;
    state->vic.registers[0x15] = static_cast<std::uint8_t>(1u << n);
    state->vic.registers[2 * n] = 100;
    state->vic.registers[2 * n + 1] = 100;
    state->vic.registers[0x27 + n] = 0x01;
    state->ram[0x0700 + pointer] = 0xc0;
    for (std::size_t i = 0; i < 63; ++i) {
        state->ram[0x3000 + i] = 0xff;
        state->ram[0x3040 + i] = 0x81;
    }
    return state;
}

// The image a line showed is the block its shifter was loaded from, for
// a sprite fetched at the line's end (for the next line) as for one
// fetched at its start.
TEST(FrameReplay, APointerChangedWhileTheSpriteShowsCountsFromTheLineItReaches) {
    for (const unsigned n : {0u, 4u}) {
        SCOPED_TRACE("sprite " + std::to_string(n));
        const auto state = pointer_changed_mid_sprite(n);
        const frame_replay replay = replay_frame(*state, {});
        ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
        // The write comes after both fetches for line 110: the new image
        // shows from line 111, in the frame as in the record.
        const indexed_image& frame = *replay.frame;
        EXPECT_EQ(testing::pixel_text(frame, 108, pal_frame_row(110), 8), "11111111");
        EXPECT_EQ(testing::pixel_text(frame, 108, pal_frame_row(111), 8), "16666661");
        ASSERT_EQ(replay.sprites_in_frame.size(), 2u);
        EXPECT_EQ(replay.sprites_in_frame[0].address, 0x3000);
        EXPECT_EQ(replay.sprites_in_frame[0].first_line, 101u);
        EXPECT_EQ(replay.sprites_in_frame[0].last_line, 110u);
        EXPECT_EQ(replay.sprites_in_frame[1].address, 0x3040);
        EXPECT_EQ(replay.sprites_in_frame[1].first_line, 111u);
        EXPECT_EQ(replay.sprites_in_frame[1].last_line, 121u);
    }
}

// A raster interrupt at line 250 that flips the x-scroll's bit 0 and the
// screen ($0400 or $0c00 over the bitmap at $2000) each frame, as an
// interlace picture's does.
std::unique_ptr<replay_state> interlace_machine() {
    // LDA $d016; EOR #1; STA $d016; LDA $d018; EOR #$20; STA $d018;
    // LDA #1; STA $d019; RTI
    auto state =
        testing::raster_interrupt_machine(250, {0xad, 0x16, 0xd0, 0x49, 0x01, 0x8d, 0x16, 0xd0, 0xad, 0x18, 0xd0,
                                                0x49, 0x20, 0x8d, 0x18, 0xd0, 0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x40});
    state->vic.registers[0x11] = 0x3b;
    state->vic.registers[0x16] = 0x18;
    state->vic.registers[0x18] = 0x18;
    for (std::size_t i = 0; i < 0x2000; ++i) {
        state->ram[0x2000 + i] = static_cast<std::uint8_t>(i * 7 + i / 8);
    }
    for (std::size_t i = 0; i < 1000; ++i) {
        state->ram[0x0400 + i] = static_cast<std::uint8_t>(i * 3);
        state->ram[0x0c00 + i] = static_cast<std::uint8_t>(i * 5 + 1);
    }
    return state;
}

TEST(FrameReplay, TheFrameAfterFollowsFromTheFrameAndItsWrites) {
    const auto state = interlace_machine();
    const frame_replay alone = replay_frame(*state, {});
    const frame_replay both = replay_frame(*state, {}, true);
    ASSERT_TRUE(alone.frame.has_value()) << alone.fallback_reason;
    ASSERT_TRUE(both.frame.has_value()) << both.fallback_reason;
    EXPECT_EQ(alone.next, nullptr);
    // The frame is the same whether or not the frame after is run.
    EXPECT_EQ(*both.frame, *alone.frame);
    EXPECT_EQ(both.start_registers, alone.start_registers);
    ASSERT_EQ(both.writes.size(), alone.writes.size());
    ASSERT_NE(both.next, nullptr);
    const frame_replay& next = *both.next;
    ASSERT_TRUE(next.frame.has_value());
    EXPECT_EQ(next.next, nullptr);
    // The frame's one interrupt flipped both registers: the frame after
    // begins with them flipped, and flips them back.
    EXPECT_EQ(next.start_registers[0x16], both.start_registers[0x16] ^ 0x01);
    EXPECT_EQ(next.start_registers[0x18], both.start_registers[0x18] ^ 0x20);
    std::array<std::uint8_t, 64> after = next.start_registers;
    for (const register_write& write : next.writes) {
        after[write.reg] = write.value;
    }
    EXPECT_EQ(after[0x16], both.start_registers[0x16]);
    EXPECT_EQ(after[0x18], both.start_registers[0x18]);
    EXPECT_NE(*next.frame, *both.frame);
    EXPECT_LE(both.cycles, 3 * pal_frame_cycles + 8);
    EXPECT_GT(both.cycles, alone.cycles + pal_frame_cycles - 8);
}

}  // namespace
}  // namespace memlens

namespace memlens {
namespace {

TEST(FrameReplay, TheFrameBeginsWithTheWritesMadeBeforeIt) {
    // At line 300 the CPU sets $d018 and $d020, then loops: both writes land
    // before the frame's first cycle, none in it.
    auto state = testing::quiet_machine(300, 0);
    // LDA #$38; STA $d018; LDA #$02; STA $d020; JMP *
    testing::put_bytes(*state, 0x0800, {0xa9, 0x38, 0x8d, 0x18, 0xd0, 0xa9, 0x02, 0x8d, 0x20, 0xd0, 0x4c, 0x0a, 0x08});
    state->vic.registers[0x18] = 0x14;
    state->vic.registers[0x20] = 0x0e;
    const frame_replay replay = replay_frame(*state, {});
    ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
    EXPECT_EQ(replay.start_registers[0x18], 0x38);
    EXPECT_EQ(replay.start_registers[0x20], 0x02);
    EXPECT_TRUE(replay.writes.empty());
    EXPECT_EQ(replay.start_bank, 0x0000);
    EXPECT_TRUE(replay.bank_switches.empty());
}

TEST(FrameReplay, ABankSwitchIsKeptWithTheCycleItLandedIn) {
    // A raster interrupt at line 120 flips CIA2's bank bits, $dd00 EOR 3:
    // bank 0 and bank 3 in turn, frame by frame.
    // LDA $dd00; EOR #3; STA $dd00; LDA #1; STA $d019; RTI
    auto state = testing::raster_interrupt_machine(
        120, {0xad, 0x00, 0xdd, 0x49, 0x03, 0x8d, 0x00, 0xdd, 0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x40});
    const frame_replay replay = replay_frame(*state, {});
    ASSERT_TRUE(replay.frame.has_value()) << replay.fallback_reason;
    // The partial frame before it left bank 3; its own interrupt brings
    // bank 0 back in line 120.
    EXPECT_EQ(replay.start_bank, 0xc000);
    ASSERT_EQ(replay.bank_switches.size(), 1u);
    EXPECT_EQ(replay.bank_switches[0].line, 120u);
    EXPECT_EQ(replay.bank_switches[0].bank, 0x0000);
    // The write to $dd00 is the handler's third instruction's last cycle,
    // some cycles into the line.
    EXPECT_GT(replay.bank_switches[0].cycle, 10u);
    EXPECT_LT(replay.bank_switches[0].cycle, 40u);
}

}  // namespace
}  // namespace memlens
