// What a frame showed, for the rip: every write to the VIC-II's registers
// with the raster position it landed at, and every distinct sprite image
// the chip showed, collected from the chip's outputs as the machine runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/cycle_watch.h"
#include "machine/frame_replay.h"
#include "machine/vic_ii.h"

namespace memlens {

class frame_record final : public cycle_watch {
public:
    void vic_written(const vic_ii& vic, std::uint8_t reg, std::uint8_t value) override;
    void cycle_ended(const vic_ii& vic, const vic_bus& memory) override;

    // Every distinct sprite image shown since the last frame began: a
    // sprite counts as shown on a line when some of its 24 (48) pixels of
    // that line fall on the frame outside the border. An image shown twice
    // in a frame (a multiplexed sprite) is one entry, from the first line of
    // its first showing to the last of its last. While the chip stands at a
    // frame's first cycle this is still the frame that just ended, its last
    // line included; the next write or cycle empties it.
    const std::vector<sprite_in_frame>& sprites_shown() const { return sprites_; }
    // Every write since the last frame began; at a frame's first cycle, the
    // frame that just ended until the next write or cycle.
    const std::vector<register_write>& writes() const { return writes_; }

private:
    void begin_frame_if_due();
    void add_line(const vic_ii& vic, const vic_bus& memory);

    std::vector<sprite_in_frame> sprites_;
    std::vector<register_write> writes_;
    bool is_frame_over_ = false;
};

}  // namespace memlens
