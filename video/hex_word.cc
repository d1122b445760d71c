#include "video/hex_word.h"

#include <string_view>

namespace memlens {

std::string hex_word(std::uint16_t value) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "$0000";
    for (std::size_t i = text.size() - 1; i > 0; --i) {
        text[i] = digits[value & 0xfu];
        value = static_cast<std::uint16_t>(value >> 4);
    }
    return text;
}

}  // namespace memlens
