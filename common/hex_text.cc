#include "common/hex_text.h"

#include <string_view>

namespace memlens {

std::string hex_digits(std::uint64_t value, std::size_t width, hex_letters letters) {
    const std::string_view digits = letters == hex_letters::lower_case ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text(width, '0');
    for (std::size_t i = width; i > 0; --i) {
        text[i - 1] = digits[value & 0xfu];
        value >>= 4;
    }
    return text;
}

std::string c64_address_text(std::uint16_t address) {
    // Appended rather than `"$" + hex_digits(...)`: GCC 12's optimiser warns
    // (-Wrestrict) about the insert at the front that the operator inlines.
    std::string text = "$";
    text += hex_digits(address, 4);
    return text;
}

}  // namespace memlens
