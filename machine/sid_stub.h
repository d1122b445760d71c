// The SID as the running machine needs it: a place for the program's writes
// and the answers to its reads, with no sound. The chip decodes the low
// five address bits, so its 29 registers repeat every 32 bytes through
// $d400-$d7ff.
//
// The two paddle registers $d419 and $d41a read $ff, what a C64 with no
// paddles plugged in reads. Voice 3's oscillator and envelope ($d41b,
// $d41c), which programs read for random numbers or to time a sound, run
// from the state of VICE's cycle-exact engine where the snapshot holds it
// (sid_voice_3.h); where it does not, or the oscillator plays a mix of
// waveforms that is not drawn, they read 0 and the stub says so. Every
// other register reads 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "machine/sid_voice_3.h"

namespace memlens {

// Said once by a replay whose program read $d41b or $d41c without the
// engine's state in the snapshot.
constexpr std::string_view sid_voice_3_note =
    "the program read the SID's voice 3 ($d41b, $d41c), whose oscillator and envelope the snapshot holds no state "
    "of (no record of VICE's cycle-exact SID engine): it read 0, not the chip's values";
// Said once when it read $d41b while voice 3 played two or more waveforms
// at once, or none.
constexpr std::string_view sid_waveform_note =
    "the program read the SID's voice 3 oscillator ($d41b) while it played a mix of waveforms, or none, whose "
    "output the replay does not draw: it read 0, not the chip's value";

class sid_stub {
public:
    // No state of the voices: $d41b and $d41c read 0.
    sid_stub() = default;
    // `state` is the engine's, when the snapshot holds it; `clock` counts the
    // machine's cycles from 0 at the snapshot's instant and must outlive the
    // stub.
    sid_stub(const std::optional<sid_chip_state>& state, const std::uint64_t& clock);

    // `reg` is the address's low five bits (higher bits are ignored).
    std::uint8_t read(std::uint8_t reg);
    void write(std::uint8_t reg, std::uint8_t value);

    // The notes of the reads answered with 0 in place of the chip's value,
    // each once.
    std::vector<std::string_view> notes() const;
    bool has_guessed_voice_3() const { return has_missed_state_ || has_missed_waveform_; }

private:
    void catch_up();

    std::optional<sid_voice_3> voices_;
    const std::uint64_t* clock_ = nullptr;
    std::uint64_t last_clock_ = 0;
    bool has_missed_state_ = false;
    bool has_missed_waveform_ = false;
};

}  // namespace memlens
