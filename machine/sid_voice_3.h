// The part of the SID that a program can read back as it runs: the three
// oscillators (voice 3's output at $d41b; voices 1 and 2 for its hard sync
// and ring modulation) and voice 3's envelope generator (its counter at
// $d41c), moved on cycle by cycle from the state that VICE's cycle-exact
// engine saved, as that engine (reSID) counts them: a 24-bit phase
// accumulator and a 23-bit noise register a voice; a 15-bit rate counter
// against the period of the attack, decay or release nibble, an
// exponential divider that slows the decay and release as the counter
// falls, and the hold at zero.
//
// $d41b is the top 8 of the 12 bits of voice 3's waveform for the
// triangle, sawtooth, pulse or noise alone; two or more waveforms at once
// give an output that only a table sampled from a real chip tells, and a
// voice with none a value that fades as its last one; neither is drawn
// here (is_output_known() says so).
#pragma once

#include <array>
#include <cstdint>

namespace memlens {

// One voice as the engine keeps it.
struct sid_voice_state {
    std::uint32_t accumulator = 0;
    std::uint32_t shift_register = 0x7ffff8;
    std::uint16_t rate_counter = 0;
    std::uint16_t exponential_counter = 0;
    std::uint8_t envelope_counter = 0;
    // 0 attack, 1 decay and sustain, 2 release.
    std::uint8_t envelope_state = 2;
    bool is_held_at_zero = true;
    std::uint16_t rate_period = 9;
    std::uint16_t exponential_period = 1;
};

struct sid_chip_state {
    // The registers as last written.
    std::array<std::uint8_t, 32> registers{};
    std::array<sid_voice_state, 3> voices{};
};

class sid_voice_3 {
public:
    explicit sid_voice_3(const sid_chip_state& start);

    // Moves the chip on by `cycles` Φ2 cycles.
    void run(std::uint64_t cycles);
    // A write to register `reg` (0-31): the frequencies, pulse widths and
    // controls of the oscillators, and voice 3's gate and ADSR.
    void write(std::uint8_t reg, std::uint8_t value);

    // $d41b and $d41c now.
    std::uint8_t oscillator() const;
    std::uint8_t envelope() const { return voices_[2].envelope_counter; }
    // Whether oscillator() is the chip's: one waveform of voice 3, or none
    // of its test bit.
    bool is_output_known() const;

private:
    void step_envelope();
    void set_rate_period();

    std::array<std::uint8_t, 32> registers_;
    std::array<sid_voice_state, 3> voices_;
    // Bit 23 of each accumulator before the cycle: for the sync edges.
    std::array<bool, 3> were_high_{};
};

}  // namespace memlens
