// The SID's answers.
#include "machine/sid_stub.h"

namespace memlens {
namespace {

constexpr std::uint8_t register_bits = 0x1f;
constexpr std::uint8_t paddle_x = 0x19;
constexpr std::uint8_t paddle_y = 0x1a;
constexpr std::uint8_t voice_3_oscillator = 0x1b;
constexpr std::uint8_t voice_3_envelope = 0x1c;
// An unplugged paddle never charges its line to the threshold within the
// measuring time: the count runs to its end.
constexpr std::uint8_t unplugged_paddle = 0xff;

}  // namespace

sid_stub::sid_stub(const std::optional<sid_chip_state>& state, const std::uint64_t& clock) : clock_(&clock) {
    // The machine's clock starts at 0 with the snapshot's instant; it may not
    // be set yet while the machine is being built.
    if (state.has_value()) {
        voices_.emplace(*state);
    }
}

void sid_stub::catch_up() {
    if (voices_.has_value() && clock_ != nullptr) {
        voices_->run(*clock_ - last_clock_);
        last_clock_ = *clock_;
    }
}

std::uint8_t sid_stub::read(std::uint8_t reg) {
    const std::uint8_t index = reg & register_bits;
    if (index == paddle_x || index == paddle_y) {
        return unplugged_paddle;
    }
    if (index != voice_3_oscillator && index != voice_3_envelope) {
        return 0;
    }
    if (voices_.has_value() == false) {
        has_missed_state_ = true;
        return 0;
    }
    catch_up();
    if (index == voice_3_envelope) {
        return voices_->envelope();
    }
    if (voices_->is_output_known() == false) {
        has_missed_waveform_ = true;
        return 0;
    }
    return voices_->oscillator();
}

void sid_stub::write(std::uint8_t reg, std::uint8_t value) {
    if (voices_.has_value()) {
        catch_up();
        voices_->write(reg & register_bits, value);
    }
}

std::vector<std::string_view> sid_stub::notes() const {
    std::vector<std::string_view> notes;
    if (has_missed_state_) {
        notes.push_back(sid_voice_3_note);
    }
    if (has_missed_waveform_) {
        notes.push_back(sid_waveform_note);
    }
    return notes;
}

}  // namespace memlens
