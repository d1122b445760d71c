// Decoding of the snapshot format's fields: little-endian numbers and
// NUL-filled texts.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace memlens {

constexpr std::uint32_t le32(std::span<const std::uint8_t, 4> bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

// The text of a NUL-filled field: its bytes up to the first NUL, or all of
// them when it holds none.
inline std::string_view field_text(std::span<const std::uint8_t> field) {
    std::size_t length = 0;
    while (length < field.size() && field[length] != 0) {
        ++length;
    }
    return std::string_view(reinterpret_cast<const char*>(field.data()), length);
}

}  // namespace memlens
