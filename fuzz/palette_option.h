// The --palette choice that two bits of a fuzz input's option byte make:
// none, or one of the built-in palettes by its name (a palette file is the
// palette fuzzer's matter).
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "picture/palette_choice.h"

namespace memlens::fuzzing {

// Bits 0-1 of the byte: 0 no --palette, else the built-in palette of that
// number in the order of built_in_palette_names.
constexpr std::uint8_t palette_mask = 0x03;
constexpr std::uint8_t pepto_option = 1;
constexpr std::uint8_t colodore_option = 2;
constexpr std::uint8_t vice_option = 3;
static_assert(std::size(built_in_palette_names) == vice_option);

// Appends "--palette" and the name that `options` chooses to `words`, or
// nothing when it chooses none.
inline void add_palette_option(std::vector<std::string>& words, std::uint8_t options) {
    const unsigned chosen = options & palette_mask;
    if (chosen != 0) {
        words.push_back("--palette");
        words.emplace_back(built_in_palette_names[chosen - 1]);
    }
}

}  // namespace memlens::fuzzing
