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

namespace memlens {

class sid_stub {
public:
    // `reg` is the address's low five bits (higher bits are ignored).
    std::uint8_t read(std::uint8_t reg) const;
    // Ignored: nothing the frame shows depends on the sound.
    void write(std::uint8_t reg, std::uint8_t value);
};

}  // namespace memlens
