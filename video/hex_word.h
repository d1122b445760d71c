// How the processing report shows addresses and register bytes.
#pragma once

#include <cstdint>
#include <string>

namespace memlens {

// "$" and four lower-case hexadecimal digits with leading zeros: $003b.
std::string hex_word(std::uint16_t value);

}  // namespace memlens
