// The byte order of every number in the files the programs read and write:
// little-endian, 16 and 32 bits, both directions; and the NUL-filled texts
// of the snapshot format.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace memlens {

constexpr std::uint16_t le16(std::span<const std::uint8_t, 2> bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

constexpr std::uint32_t le32(std::span<const std::uint8_t, 4> bytes) {
    return std::uint32_t{bytes[0]} | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) |
           (std::uint32_t{bytes[3]} << 24);
}

constexpr std::array<std::uint8_t, 2> le16_bytes(std::uint16_t value) {
    return {static_cast<std::uint8_t>(value & 0xffu), static_cast<std::uint8_t>(value >> 8)};
}

constexpr std::array<std::uint8_t, 4> le32_bytes(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value & 0xffu), static_cast<std::uint8_t>((value >> 8) & 0xffu),
            static_cast<std::uint8_t>((value >> 16) & 0xffu), static_cast<std::uint8_t>(value >> 24)};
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
