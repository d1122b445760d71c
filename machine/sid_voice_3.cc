#include "machine/sid_voice_3.h"

namespace memlens {

namespace {

constexpr unsigned voice_registers = 7;
constexpr std::uint32_t accumulator_bits = 0xffffff;
constexpr std::uint32_t accumulator_msb = 0x800000;
constexpr std::uint32_t noise_clock_bit = 0x080000;
constexpr std::uint32_t shift_register_bits = 0x7fffff;
// The control register.
constexpr std::uint8_t gate_bit = 0x01;
constexpr std::uint8_t sync_bit = 0x02;
constexpr std::uint8_t ring_bit = 0x04;
constexpr std::uint8_t test_bit = 0x08;
constexpr std::uint8_t triangle_bit = 0x10;
constexpr std::uint8_t sawtooth_bit = 0x20;
constexpr std::uint8_t pulse_bit = 0x40;
constexpr std::uint8_t noise_bit = 0x80;
constexpr std::uint8_t waveform_bits = 0xf0;

constexpr std::uint8_t attack = 0;
constexpr std::uint8_t decay_sustain = 1;
constexpr std::uint8_t release = 2;

// The rate counter's period for each value of an ADSR nibble, in cycles,
// as the chip's rate divider counts them.
constexpr std::array<std::uint16_t, 16> rate_periods = {9,   32,  63,   95,   149,  220,   267,   313,
                                                        392, 977, 1954, 3126, 3907, 11720, 19532, 31251};

std::uint8_t control_of(const std::array<std::uint8_t, 32>& registers, unsigned voice) {
    return registers[voice * voice_registers + 4];
}

std::uint32_t frequency_of(const std::array<std::uint8_t, 32>& registers, unsigned voice) {
    return registers[voice * voice_registers] | (std::uint32_t{registers[voice * voice_registers + 1]} << 8);
}

}  // namespace

sid_voice_3::sid_voice_3(const sid_chip_state& start) : registers_(start.registers), voices_(start.voices) {
    for (unsigned v = 0; v < 3; ++v) {
        voices_[v].accumulator &= accumulator_bits;
        voices_[v].shift_register &= shift_register_bits;
        were_high_[v] = (voices_[v].accumulator & accumulator_msb) != 0;
    }
    if (voices_[2].rate_period == 0) {
        set_rate_period();
    }
    if (voices_[2].exponential_period == 0) {
        voices_[2].exponential_period = 1;
    }
}

void sid_voice_3::run(std::uint64_t cycles) {
    for (std::uint64_t n = 0; n < cycles; ++n) {
        for (unsigned v = 0; v < 3; ++v) {
            sid_voice_state& voice = voices_[v];
            were_high_[v] = (voice.accumulator & accumulator_msb) != 0;
            if ((control_of(registers_, v) & test_bit) != 0) {
                continue;
            }
            const std::uint32_t before = voice.accumulator;
            voice.accumulator = (before + frequency_of(registers_, v)) & accumulator_bits;
            if ((before & noise_clock_bit) == 0 && (voice.accumulator & noise_clock_bit) != 0) {
                const std::uint32_t feedback = ((voice.shift_register >> 22) ^ (voice.shift_register >> 17)) & 1;
                voice.shift_register = ((voice.shift_register << 1) & shift_register_bits) | feedback;
            }
        }
        // Hard sync: a voice restarts when the one before it (voice 3 for
        // voice 1) crosses its top bit upwards.
        for (unsigned v = 0; v < 3; ++v) {
            const unsigned source = (v + 2) % 3;
            const bool rose = were_high_[source] == false && (voices_[source].accumulator & accumulator_msb) != 0;
            if (rose && (control_of(registers_, v) & sync_bit) != 0) {
                voices_[v].accumulator = 0;
            }
        }
        step_envelope();
    }
}

void sid_voice_3::step_envelope() {
    sid_voice_state& voice = voices_[2];
    voice.rate_counter = static_cast<std::uint16_t>((voice.rate_counter + 1) & 0x7fff);
    if (voice.rate_counter != voice.rate_period) {
        return;
    }
    voice.rate_counter = 0;
    if (voice.envelope_state == attack) {
        voice.exponential_counter = 0;
        voice.envelope_counter = static_cast<std::uint8_t>(voice.envelope_counter + 1);
        if (voice.envelope_counter == 0xff) {
            voice.envelope_state = decay_sustain;
            set_rate_period();
        }
        voice.is_held_at_zero = false;
        return;
    }
    if (++voice.exponential_counter < voice.exponential_period) {
        return;
    }
    voice.exponential_counter = 0;
    if (voice.is_held_at_zero) {
        return;
    }
    const std::uint8_t sustain = static_cast<std::uint8_t>((registers_[20] >> 4) * 0x11);
    if (voice.envelope_state == decay_sustain && voice.envelope_counter == sustain) {
        return;
    }
    voice.envelope_counter = static_cast<std::uint8_t>(voice.envelope_counter - 1);
    // The exponential divider: slower as the counter falls.
    switch (voice.envelope_counter) {
    case 0xff:
        voice.exponential_period = 1;
        break;
    case 0x5d:
        voice.exponential_period = 2;
        break;
    case 0x36:
        voice.exponential_period = 4;
        break;
    case 0x1a:
        voice.exponential_period = 8;
        break;
    case 0x0e:
        voice.exponential_period = 16;
        break;
    case 0x06:
        voice.exponential_period = 30;
        break;
    case 0x00:
        voice.exponential_period = 1;
        voice.is_held_at_zero = true;
        break;
    default:
        break;
    }
}

void sid_voice_3::set_rate_period() {
    sid_voice_state& voice = voices_[2];
    const std::uint8_t attack_decay = registers_[19];
    const std::uint8_t sustain_release = registers_[20];
    switch (voice.envelope_state) {
    case attack:
        voice.rate_period = rate_periods[attack_decay >> 4];
        break;
    case decay_sustain:
        voice.rate_period = rate_periods[attack_decay & 0x0f];
        break;
    default:
        voice.rate_period = rate_periods[sustain_release & 0x0f];
        break;
    }
}

void sid_voice_3::write(std::uint8_t reg, std::uint8_t value) {
    const std::uint8_t index = reg & 0x1f;
    const std::uint8_t before = registers_[index];
    registers_[index] = value;
    if (index % voice_registers == 4 && index / voice_registers < 3) {
        sid_voice_state& voice = voices_[index / voice_registers];
        if ((value & test_bit) != 0) {
            voice.accumulator = 0;
        }
    }
    if (index == 18) {
        sid_voice_state& voice = voices_[2];
        if ((before & gate_bit) == 0 && (value & gate_bit) != 0) {
            voice.envelope_state = attack;
            voice.is_held_at_zero = false;
            set_rate_period();
        } else if ((before & gate_bit) != 0 && (value & gate_bit) == 0) {
            voice.envelope_state = release;
            set_rate_period();
        }
    } else if (index == 19 || index == 20) {
        set_rate_period();
    }
}

bool sid_voice_3::is_output_known() const {
    const std::uint8_t waveform = control_of(registers_, 2) & waveform_bits;
    return waveform == triangle_bit || waveform == sawtooth_bit || waveform == pulse_bit || waveform == noise_bit ||
           (waveform == 0 && (control_of(registers_, 2) & test_bit) != 0);
}

std::uint8_t sid_voice_3::oscillator() const {
    const sid_voice_state& voice = voices_[2];
    const std::uint8_t control = control_of(registers_, 2);
    const std::uint32_t accumulator = voice.accumulator;
    std::uint32_t output = 0;
    switch (control & waveform_bits) {
    case triangle_bit: {
        std::uint32_t top = accumulator & accumulator_msb;
        // Ring modulation: voice 2's top bit turns the triangle over.
        if ((control & ring_bit) != 0) {
            top ^= voices_[1].accumulator & accumulator_msb;
        }
        output = ((top != 0 ? ~accumulator : accumulator) >> 11) & 0xfff;
        break;
    }
    case sawtooth_bit:
        output = accumulator >> 12;
        break;
    case pulse_bit: {
        const std::uint32_t width = registers_[16] | ((std::uint32_t{registers_[17]} & 0x0f) << 8);
        output = (control & test_bit) != 0 || (accumulator >> 12) >= width ? 0xfff : 0;
        break;
    }
    case noise_bit: {
        const std::uint32_t s = voice.shift_register;
        output = ((s >> 9) & 0x800) | ((s >> 8) & 0x400) | ((s >> 5) & 0x200) | ((s >> 3) & 0x100) |
                 ((s >> 2) & 0x080) | ((s << 1) & 0x040) | ((s << 3) & 0x020) | ((s << 4) & 0x010);
        break;
    }
    default:
        break;
    }
    return static_cast<std::uint8_t>(output >> 4);
}

}  // namespace memlens
