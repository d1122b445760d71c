// The replay's fuzz target: each input is a snapshot file, read by the
// header check and the replay's state reader, and the state it gives runs
// through replay_frame, with the ROMs or without them as bit 0 of the first
// byte chooses, or through replay_frames for 2 to 8 frames as bits 1-3
// give one less. Besides what the sanitizers catch (a read outside the RAM
// or a ROM is one), a finding is a run past the bound of its frames + 1 and
// the instruction in progress, a frame of another size than the chip's
// visible frame, frames out of order or more of them than asked for, or a
// run that ends early without a reason.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "c64/vic_model.h"
#include "common/refusal.h"
#include "common/regular_file.h"
#include "fuzz/harness_files.h"
#include "machine/frame_replay.h"
#include "machine/replay_state.h"
#include "vice/vice_snapshot.h"

namespace memlens::replay_fuzz {
namespace {

// The longest instruction with an interrupt sequence before it and a read
// stalled at the bound: 7 + 8 accesses, with room to spare.
constexpr std::uint64_t instruction_slack = 16;

[[noreturn]] void finding(const char* what) {
    std::fprintf(stderr, "memlens_replay_fuzz finding: %s\n", what);
    __builtin_trap();
}

const std::string& snapshot_path() {
    static const std::string path = fuzzing::private_directory("memlens-replay-fuzz") + "/in.vsf";
    return path;
}

// ROMs of filler bytes whose vectors lead into them, so that a run that
// reads a ROM goes on instead of falling back.
const replay_roms& filler_roms() {
    static const replay_roms roms = [] {
        replay_roms made;
        made.kernal.emplace();
        made.basic.emplace();
        made.character.emplace();
        for (std::size_t i = 0; i < made.kernal->size(); ++i) {
            (*made.kernal)[i] = static_cast<std::uint8_t>(i * 7 + 1);
            (*made.basic)[i] = static_cast<std::uint8_t>(i * 5 + 3);
        }
        for (std::size_t i = 0; i < made.character->size(); ++i) {
            (*made.character)[i] = static_cast<std::uint8_t>(i * 3);
        }
        return made;
    }();
    return roms;
}

void check_frame(const indexed_image& frame, vic_model model) {
    const visible_frame place = visible_frame_of(standard_of(model));
    if (frame.width != place.width || frame.height != place.height ||
        frame.pixels.size() != place.width * place.height) {
        finding("the frame is not the chip's visible frame");
    }
    for (const std::uint8_t pixel : frame.pixels) {
        if (pixel > 15) {
            finding("a pixel is no colour number");
        }
    }
}

// Checks each frame as it comes and keeps none of them.
class checking_sink final : public frame_sink {
public:
    explicit checking_sink(unsigned count) : count_(count) {}
    void take(const replayed_frame& frame) override {
        if (frame.number != given_ + 1 || frame.number > count_) {
            finding("a frame out of order or beyond the count");
        }
        given_ = frame.number;
        check_frame(frame.image, frame.model);
    }
    unsigned given() const { return given_; }

private:
    unsigned count_;
    unsigned given_ = 0;
};

void replay_many(const replay_state& state, const replay_roms& roms, unsigned count) {
    checking_sink sink(count);
    const frames_replay run = replay_frames(state, roms, count, sink);
    const frame_timing timing = timing_of(state.vic.model);
    if (run.cycles > (count + 1) * std::uint64_t{timing.cycles_per_frame()} + instruction_slack) {
        finding("the frames ran past their bound");
    }
    if (run.frames != sink.given()) {
        finding("the run counts other frames than it gave");
    }
    if (run.frames < count && run.end_reason.empty()) {
        finding("an early end without a reason");
    }
    if (run.frames == count && run.end_reason.empty() == false) {
        finding("a reason to end a run that ended on time");
    }
}

void replay(std::span<const std::uint8_t> input) {
    if (input.empty()) {
        return;
    }
    const bool has_roms = (input[0] & 1) != 0;
    fuzzing::put_file(snapshot_path(), input.subspan(1));
    try {
        const regular_file file(snapshot_path());
        read_snapshot_header(file);
        const replay_state_reading reading = read_replay_state(file);
        if (reading.state == nullptr) {
            return;
        }
        const unsigned count = 1 + ((input[0] >> 1) & 7u);
        if (count > 1) {
            replay_many(*reading.state, has_roms ? filler_roms() : replay_roms{}, count);
            return;
        }
        const frame_replay replayed = replay_frame(*reading.state, has_roms ? filler_roms() : replay_roms{});
        const frame_timing timing = timing_of(reading.state->vic.model);
        if (replayed.cycles > 2 * std::uint64_t{timing.cycles_per_frame()} + instruction_slack) {
            finding("the replay ran past its bound");
        }
        if (replayed.frame.has_value()) {
            check_frame(*replayed.frame, replayed.model);
        } else if (replayed.fallback_reason.empty()) {
            finding("no frame and no reason");
        }
    } catch (const refusal&) {
        // The header check refused the file: an ordinary outcome.
    }
}

}  // namespace
}  // namespace memlens::replay_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    memlens::replay_fuzz::replay(std::span<const std::uint8_t>(data, size));
    return 0;
}
