// The VIC-II as the running machine has it: the raster and its interrupt,
// the bad lines and sprite DMA that take the CPU's cycles (BA), and the
// picture drawn cycle by cycle into VICE's visible frame, each line with
// the registers of its time.
#pragma once

#include <cstdint>
#include <vector>

#include "common/vic_model.h"
#include "machine/frame_replay.h"
#include "machine/replay_state.h"
#include "picture/indexed_image.h"

namespace memlens {

// What the chip reads from: the 16 KiB bank that CIA2 selects, with the
// character ROM at $1000-$1fff of banks 0 and 2, and the colour RAM.
class vic_bus {
public:
    virtual ~vic_bus() = default;
    // `address` counts from the bank's start; only its 14 low bits count.
    virtual std::uint8_t fetch(std::uint16_t address) = 0;
    // The low four bits of colour RAM cell `index` (0-1023).
    virtual std::uint8_t color_ram(std::uint16_t index) = 0;
    // The CPU address of the bank's first byte.
    virtual std::uint16_t bank_address() = 0;
};

class vic_ii {
public:
    // Resumes the chip at the snapshot's raster position; `bus` must outlive
    // it.
    vic_ii(const vic_chip_state& start, vic_bus& bus);

    // One cycle, Φ1 and Φ2: the chip's fetches, the raster counter, the
    // raster compare, BA, and the 8 pixels of the cycle.
    void tick();

    // BA low: the CPU must not read in the coming cycle.
    bool is_ba_low() const;
    bool is_irq_asserted() const;

    // Register 0-63 (the CPU's address & $3f); $2f-$3f read $ff.
    std::uint8_t read(std::uint8_t reg);
    // Takes effect as the chip takes it; every write is kept with the
    // raster position it landed at.
    void write(std::uint8_t reg, std::uint8_t value);

    unsigned raster_line() const;
    // 0 to cycles_per_line - 1, as VICE counts them.
    unsigned raster_cycle() const;
    // Whether the last tick was the first cycle of line 0.
    bool has_begun_frame() const;

    // The frame drawn since the last frame began, visible_frame_of the
    // chip's standard in size; rows not yet drawn hold the previous frame.
    const indexed_image& frame() const;
    // Every distinct sprite image shown since the last frame began.
    const std::vector<sprite_in_frame>& sprites_shown() const;
    const std::vector<register_write>& writes() const;

private:
    // The implementation's state.
};

}  // namespace memlens
