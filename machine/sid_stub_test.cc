// The SID stub's answers through all the mirrors: without the engine's
// state fixed ones and a note; with it, voice 3's oscillator and envelope
// as they run.
#include "machine/sid_stub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace memlens {
namespace {

TEST(SidStub, ReadsGiveZeroButThePaddlesUnplugged) {
    sid_stub sid;
    for (unsigned address = 0xd400; address < 0xd800; ++address) {
        const std::uint8_t reg = static_cast<std::uint8_t>(address & 0xff);
        const unsigned index = address & 0x1f;
        const std::uint8_t expected = index == 0x19 || index == 0x1a ? 0xff : 0x00;
        EXPECT_EQ(sid.read(reg), expected) << std::hex << address;
    }
}

TEST(SidStub, WritesChangeNoRead) {
    sid_stub sid;
    for (unsigned reg = 0; reg < 32; ++reg) {
        sid.write(static_cast<std::uint8_t>(reg), 0x81);
    }
    EXPECT_EQ(sid.read(0x1b), 0x00);
    EXPECT_EQ(sid.read(0x1c), 0x00);
    EXPECT_EQ(sid.read(0x18), 0x00);
    EXPECT_EQ(sid.read(0x19), 0xff);
    EXPECT_EQ(sid.notes(), (std::vector<std::string_view>{sid_voice_3_note}));
}

// Voice 3 at `frequency` playing `control`, its accumulator at 0.
sid_chip_state voice_3_playing(std::uint16_t frequency, std::uint8_t control) {
    sid_chip_state state;
    state.registers[14] = static_cast<std::uint8_t>(frequency);
    state.registers[15] = static_cast<std::uint8_t>(frequency >> 8);
    state.registers[18] = control;
    for (sid_voice_state& voice : state.voices) {
        voice.accumulator = 0;
    }
    return state;
}

struct wave_case {
    const char* name;
    std::uint8_t control;
    std::uint64_t cycles;
    std::uint8_t expected;
};

TEST(SidVoice3, TheOscillatorRunsWithTheMachinesClock) {
    // 0x1000 a cycle: the accumulator is 0x1000 * cycles.
    const wave_case cases[] = {
        {"sawtooth", 0x20, 256, 0x10},  // 0x100000 >> 16
        {"sawtooth later", 0x20, 2048, 0x80},
        {"triangle rising", 0x10, 256, 0x20},     // 0x100000 >> 15
        {"triangle falling", 0x10, 0xc00, 0x7f},  // 0xc00000: top bit set, turned over
        {"pulse below the width", 0x40, 256, 0x00},
        {"pulse above the width", 0x40, 2048, 0xff},
        {"test bit holds it", 0x28, 2048, 0x00},
    };
    for (const wave_case& each : cases) {
        SCOPED_TRACE(each.name);
        sid_chip_state state = voice_3_playing(0x1000, each.control);
        state.registers[16] = 0x00;
        state.registers[17] = 0x04;  // pulse width $400 of $fff
        std::uint64_t clock = 0;
        sid_stub sid(state, clock);
        clock = each.cycles;
        EXPECT_EQ(sid.read(0x1b), each.expected);
        EXPECT_TRUE(sid.notes().empty());
    }
}

TEST(SidVoice3, AMixOfWaveformsIsNotDrawnAndSaysSo) {
    std::uint64_t clock = 0;
    sid_stub sid(voice_3_playing(0x1000, 0x30), clock);
    clock = 100;
    EXPECT_EQ(sid.read(0x1b), 0x00);
    EXPECT_EQ(sid.notes(), (std::vector<std::string_view>{sid_waveform_note}));
}

TEST(SidVoice3, TheEnvelopeClimbsAtTheAttackRateAndFallsAtTheRelease) {
    std::uint64_t clock = 0;
    // Attack 0 (9 cycles a step), release 0, sustain 0.
    sid_stub sid(voice_3_playing(0, 0x20), clock);
    sid.write(18, 0x21);  // gate on
    clock = 9 * 100;
    EXPECT_EQ(sid.read(0x1c), 100);
    clock = 9 * 255;
    EXPECT_EQ(sid.read(0x1c), 0xff);
    // Decay 0 to sustain 0: 9 cycles a step while the counter is above $5d,
    // then slower by the exponential divider; the gate off releases.
    clock += 9 * 10;
    EXPECT_EQ(sid.read(0x1c), 0xff - 10);
    sid.write(18, 0x20);
    clock += 9 * 20;
    EXPECT_EQ(sid.read(0x1c), 0xff - 30);
    clock += 9 * 1000000;
    EXPECT_EQ(sid.read(0x1c), 0) << "held at zero";
}

}  // namespace
}  // namespace memlens
