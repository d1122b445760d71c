// What a rip adds of the replayed frame: replay.png, the strip of every
// sprite image the frame showed, and the sentences about the replay. Pure,
// like the rest of a snapshot's rip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/frame_replay.h"
#include "picture/palette.h"
#include "rip/rip_file.h"

namespace memlens {

struct replay_rip {
    // replay.png, when the frame was replayed.
    std::optional<rip_file> frame;
    // sprites-in-frame.png, when the replayed frame showed a sprite.
    std::optional<rip_file> sprites;
    // Why the replay fell back, one sentence naming `input`; none when it
    // drew the frame.
    std::vector<std::string> notes;
};

// `background` is $d021 as the snapshot holds it, behind the strip's cells;
// both pictures take `colors`, the palette's colours for the chip that the
// replay ran (replay.model), each pixel `scale` x `scale` pixels large.
replay_rip rip_replay(const frame_replay& replay, const std::string& input, std::uint8_t background,
                      const c64_colors& colors, std::size_t scale = 1);

}  // namespace memlens
