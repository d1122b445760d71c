// Numbers in hexadecimal, as every program of the project shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace memlens {

enum class hex_letters { lower_case, upper_case };

// The low `width` hexadecimal digits of `value`, most significant first,
// with leading zeros: hex_digits(0x3b, 4) is "003b".
std::string hex_digits(std::uint64_t value, std::size_t width, hex_letters letters = hex_letters::lower_case);

// A C64 address as C64 programmers write it: "$" and four lower-case
// digits, $c000.
std::string c64_address_text(std::uint16_t address);

}  // namespace memlens
