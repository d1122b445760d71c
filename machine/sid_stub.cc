// The SID's fixed answers.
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

std::uint8_t sid_stub::read(std::uint8_t reg) {
    const std::uint8_t index = reg & register_bits;
    if (index == voice_3_oscillator || index == voice_3_envelope) {
        has_guessed_voice_3_ = true;
    }
    if (index == paddle_x || index == paddle_y) {
        return unplugged_paddle;
    }
    return 0;
}

void sid_stub::write(std::uint8_t, std::uint8_t) {}

}  // namespace memlens
