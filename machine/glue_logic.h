// The glue logic between CIA2 and the VIC-II: how a write to port A or its
// direction register reaches the bank the chip reads. The C64's first
// boards wire the two bank bits straight through (discrete); the C64C's
// custom IC (252535) passes some changes a cycle late or through a third
// bank, as VICE's x64sc models it ("GlueLogic" 1).
#pragma once

#include <cstdint>

namespace memlens {

enum class glue_logic : std::uint8_t { discrete, custom_ic };

// The bank (0-3: $0000, $4000, $8000, $c000) that the VIC-II reads for the
// rest of the cycle in which a write moved CIA2's bank from `old_bank` to
// `new_bank` (`by_direction`: a write to the direction register); from the
// next cycle on it reads `new_bank`. The custom IC passes a change between
// banks 1 and 2 through bank 3 (both bits low for a cycle), and holds the
// old bank for a cycle when the direction register lowers the bank number
// by one bit.
constexpr std::uint8_t bank_in_write_cycle(glue_logic glue, std::uint8_t old_bank, std::uint8_t new_bank,
                                           bool by_direction) {
    if (glue == glue_logic::discrete) {
        return new_bank;
    }
    const auto changed = static_cast<std::uint8_t>(old_bank ^ new_bank);
    if (changed == 3 && (new_bank == 1 || new_bank == 2)) {
        return 3;
    }
    if (by_direction && new_bank < old_bank && changed != 3) {
        return old_bank;
    }
    return new_bank;
}

}  // namespace memlens
