// Many replayed frames from small states built in code: the frames follow
// one another as the program changes them, the run stays within its bound,
// ends where the machine cannot go on, and says what it met that the
// frames cannot show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/frame_replay.h"
#include "machine/sid_stub.h"
#include "machine/testing/quiet_machine.h"

namespace memlens {
namespace {

using testing::counting_border_machine;
using testing::pal_frame_row;
using testing::put_bytes;
using testing::quiet_machine;
using testing::raster_interrupt_machine;

constexpr std::uint64_t pal_frame_cycles = 63 * 312;
constexpr std::uint8_t light_blue = 0x0e;

// Keeps every frame given, with its number.
class every_frame final : public frame_sink {
public:
    void take(const replayed_frame& frame) override {
        numbers.push_back(frame.number);
        images.push_back(frame.image);
    }
    std::vector<unsigned> numbers;
    std::vector<indexed_image> images;
};

TEST(FramesReplay, EachFrameIsTheNextAsTheProgramChangesIt) {
    const auto state = counting_border_machine();
    every_frame frames;
    const frames_replay run = replay_frames(*state, {}, 20, frames);
    EXPECT_EQ(run.end_reason, "");
    ASSERT_EQ(run.frames, 20u);
    ASSERT_EQ(frames.images.size(), 20u);
    for (unsigned k = 1; k <= 20; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        EXPECT_EQ(frames.numbers[k - 1], k);
        const indexed_image& image = frames.images[k - 1];
        // The partial frame at the snapshot's instant raised it once.
        EXPECT_EQ(image.at(0, pal_frame_row(50)), (light_blue + k) & 0x0f);
        EXPECT_EQ(image.at(0, pal_frame_row(250)), (light_blue + k + 1) & 0x0f);
    }
    // Up to the start of frame 1, twenty frames, and the instruction in
    // progress.
    EXPECT_GE(run.cycles, 20 * pal_frame_cycles);
    EXPECT_LE(run.cycles, 21 * pal_frame_cycles + 7);
    // Frame 1 is the one-frame replay's.
    const frame_replay one = replay_frame(*state, {});
    ASSERT_TRUE(one.frame.has_value()) << one.fallback_reason;
    EXPECT_EQ(*one.frame, frames.images[0]);
    // And the run is the same every time.
    every_frame again;
    replay_frames(*state, {}, 20, again);
    EXPECT_EQ(again.images, frames.images);
}

TEST(FramesReplay, AnEndlessLoopRunsNoFurtherThanItsBound) {
    for (const unsigned count : {1u, 2u, 7u, 50u}) {
        SCOPED_TRACE(count);
        const auto state = quiet_machine(150, 30);
        put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});  // JMP $0800
        every_frame frames;
        const frames_replay run = replay_frames(*state, {}, count, frames);
        EXPECT_EQ(run.frames, count);
        EXPECT_EQ(frames.images.size(), count);
        EXPECT_LE(run.cycles, (count + 1) * pal_frame_cycles + 3);
    }
}

TEST(FramesReplay, AJamEndsTheRunWithTheFramesBefore) {
    // The handler counts down from 3 at line 100 and jams at 0: the partial
    // frame and frame 1 count, frame 2 jams.
    const auto state = raster_interrupt_machine(100, {
                                                         0xce, 0x00, 0xc1,  // DEC $c100
                                                         0xd0, 0x01,        // BNE +1
                                                         0x02,              // JAM
                                                         0x0e, 0x19, 0xd0,  // ASL $d019
                                                         0x40,              // RTI
                                                     });
    put_bytes(*state, 0xc100, {3});
    every_frame frames;
    const frames_replay run = replay_frames(*state, {}, 10, frames);
    EXPECT_EQ(run.frames, 1u);
    EXPECT_EQ(frames.images.size(), 1u);
    EXPECT_EQ(run.end_reason, "the CPU jammed on opcode $02 at $c005 before the frame was drawn");
}

TEST(FramesReplay, AMissingKernalEndsTheRunAtTheFrameThatNeedsIt) {
    // The main loop jumps into the KERNAL once $c100 counts down to 0: the
    // handler counts at line 100 of each frame, from 4 in the partial frame
    // to 0 in frame 3, which is not given.
    const auto state = raster_interrupt_machine(100, {
                                                         0xce, 0x00, 0xc1,  // DEC $c100
                                                         0x0e, 0x19, 0xd0,  // ASL $d019
                                                         0x40,              // RTI
                                                     });
    put_bytes(*state, 0x0800,
              {
                  0xad, 0x00, 0xc1,  // LDA $c100
                  0xd0, 0xfb,        // BNE $0800
                  0xa9, 0x37,        // LDA #$37
                  0x85, 0x01,        // STA $01: the KERNAL in
                  0x4c, 0x00, 0xe0,  // JMP $e000
              });
    put_bytes(*state, 0xc100, {4});
    every_frame frames;
    const frames_replay run = replay_frames(*state, {}, 10, frames);
    EXPECT_EQ(run.frames, 2u);
    EXPECT_EQ(run.end_reason,
              "the frame needs the KERNAL ROM, which the snapshot does not hold; give it with --kernal FILE");
}

struct note_case {
    const char* name;
    std::initializer_list<std::uint8_t> loop;
    std::uint8_t cia2_direction_a;
    std::vector<std::string> notes;
};

TEST(FramesReplay, SaysOnceWhatTheFramesCannotShow) {
    const std::string serial_note =
        "the program waits on the serial bus (CIA2's CLK and DATA lines at $dd00) for a drive, which the replay "
        "does not have: it keeps waiting";
    const note_case cases[] = {
        {"nothing read", {0x4c, 0x00, 0x08}, 0x3f, {}},
        {"voice 3's oscillator", {0xad, 0x1b, 0xd4, 0x4c, 0x00, 0x08}, 0x3f, {std::string(sid_voice_3_note)}},
        {"voice 3's envelope", {0xad, 0x1c, 0xd4, 0x4c, 0x00, 0x08}, 0x3f, {std::string(sid_voice_3_note)}},
        {"another SID register", {0xad, 0x19, 0xd4, 0x4c, 0x00, 0x08}, 0x3f, {}},
        {"polling the serial lines", {0xad, 0x00, 0xdd, 0x10, 0xfb, 0x4c, 0x00, 0x08}, 0x3f, {serial_note}},
        {"port A all outputs", {0xad, 0x00, 0xdd, 0x4c, 0x00, 0x08}, 0xff, {}},
    };
    for (const note_case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto state = quiet_machine(150, 30);
        state->cia2.direction_a = each.cia2_direction_a;
        put_bytes(*state, 0x0800, each.loop);
        every_frame frames;
        const frames_replay run = replay_frames(*state, {}, 3, frames);
        EXPECT_EQ(run.frames, 3u) << run.end_reason;
        EXPECT_EQ(run.notes, each.notes);
    }
}

}  // namespace
}  // namespace memlens
