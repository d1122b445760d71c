// The SID as the running machine needs it: a place for the program's writes
// and fixed answers to its reads, with no sound. The chip decodes the low
// five address bits, so its 29 registers repeat every 32 bytes through
// $d400-$d7ff.
//
// Every read gives 0, except the two paddle registers $d419 and $d41a,
// which give $ff, what a C64 with no paddles plugged in reads. So the
// oscillator and envelope of voice 3 ($d41b, $d41c), which programs read
// for random numbers or to time a sound, read 0, and so do the write-only
// registers and the three unused ones at $d41d-$d41f.
#pragma once

#include <cstdint>
#include <string_view>

namespace memlens {

// Said once by a replay whose program read $d41b or $d41c.
constexpr std::string_view sid_voice_3_note =
    "the program read the SID's voice 3 ($d41b, $d41c), whose oscillator and envelope the replay does not "
    "run: it read 0, not the chip's values";

class sid_stub {
public:
    // `reg` is the address's low five bits (higher bits are ignored).
    std::uint8_t read(std::uint8_t reg);
    // Whether a read of voice 3's oscillator or envelope was answered with
    // 0 instead of the chip's value.
    bool has_guessed_voice_3() const { return has_guessed_voice_3_; }
    // Ignored: nothing the frame shows depends on the sound.
    void write(std::uint8_t reg, std::uint8_t value);

private:
    bool has_guessed_voice_3_ = false;
};

}  // namespace memlens
