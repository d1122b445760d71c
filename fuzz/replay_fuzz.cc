// The replay's fuzz target: each input is a snapshot file, read by the
// header check and the replay's state reader, and the state it gives runs
// through replay_frame, with the ROMs or without them as the first byte
// chooses. Besides what the sanitizers catch (a read outside the RAM or a
// ROM is one), a finding is a run past the bound of two frames and the
// instruction in progress, or a frame of another size than the chip's
// visible frame.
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
        const frame_replay replayed = replay_frame(*reading.state, has_roms ? filler_roms() : replay_roms{});
        const frame_timing timing = timing_of(reading.state->vic.model);
        if (replayed.cycles > 2 * std::uint64_t{timing.cycles_per_frame()} + instruction_slack) {
            finding("the replay ran past its bound");
        }
        if (replayed.frame.has_value()) {
            const visible_frame place = visible_frame_of(standard_of(replayed.model));
            if (replayed.frame->width != place.width || replayed.frame->height != place.height ||
                replayed.frame->pixels.size() != place.width * place.height) {
                finding("the frame is not the chip's visible frame");
            }
            for (const std::uint8_t pixel : replayed.frame->pixels) {
                if (pixel > 15) {
                    finding("a pixel is no colour number");
                }
            }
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
