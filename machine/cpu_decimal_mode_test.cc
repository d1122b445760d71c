// ADC and SBC over every pair of operands and both carries, in decimal and
// binary mode, against the NMOS 6502's rules written out here step by step
// as the chip's documented decimal algorithm states them (nibble sums with
// signed intermediate values), independent of the core's own arithmetic.
#include <gtest/gtest.h>

#include <cstdint>

#include "machine/cpu_6510.h"
#include "machine/testing/ram_bus.h"

namespace memlens {
namespace {

struct alu_result {
    std::uint8_t a = 0;
    bool carry = false;
    bool zero = false;
    bool overflow = false;
    bool negative = false;
};

int as_signed(int byte) {
    return byte >= 0x80 ? byte - 0x100 : byte;
}

// ADC in decimal mode: the low nibble's sum, corrected past 9 with a carry
// of $10; the high nibbles added to it; N and V from that sum (V from it
// computed with signed high nibbles); then the high correction and the
// carry. Z comes from the binary sum.
alu_result decimal_add(int a, int b, int c) {
    int low = (a & 0x0f) + (b & 0x0f) + c;
    if (low >= 0x0a) {
        low = ((low + 0x06) & 0x0f) + 0x10;
    }
    int sum = (a & 0xf0) + (b & 0xf0) + low;
    const int signed_sum = as_signed(a & 0xf0) + as_signed(b & 0xf0) + low;
    alu_result result;
    result.negative = (sum & 0x80) != 0;
    result.overflow = signed_sum < -128 || signed_sum > 127;
    if (sum >= 0xa0) {
        sum += 0x60;
    }
    result.a = static_cast<std::uint8_t>(sum & 0xff);
    result.carry = sum >= 0x100;
    result.zero = ((a + b + c) & 0xff) == 0;
    return result;
}

alu_result binary_add(int a, int b, int c) {
    const int sum = a + b + c;
    const int signed_sum = as_signed(a) + as_signed(b) + c;
    return {.a = static_cast<std::uint8_t>(sum & 0xff),
            .carry = sum > 0xff,
            .zero = (sum & 0xff) == 0,
            .overflow = signed_sum < -128 || signed_sum > 127,
            .negative = (sum & 0x80) != 0};
}

// SBC's flags in either mode: the binary difference with the borrow.
alu_result binary_subtract(int a, int b, int c) {
    const int difference = a - b - (1 - c);
    const int signed_difference = as_signed(a) - as_signed(b) - (1 - c);
    return {.a = static_cast<std::uint8_t>(difference & 0xff),
            .carry = difference >= 0,
            .zero = (difference & 0xff) == 0,
            .overflow = signed_difference < -128 || signed_difference > 127,
            .negative = (difference & 0x80) != 0};
}

// SBC in decimal mode: the low nibbles' difference, corrected below 0 with
// a borrow of $10; the high nibbles subtracted; corrected by $60 below 0.
alu_result decimal_subtract(int a, int b, int c) {
    int low = (a & 0x0f) - (b & 0x0f) + c - 1;
    if (low < 0) {
        low = ((low - 0x06) & 0x0f) - 0x10;
    }
    int difference = (a & 0xf0) - (b & 0xf0) + low;
    if (difference < 0) {
        difference -= 0x60;
    }
    alu_result result = binary_subtract(a, b, c);
    result.a = static_cast<std::uint8_t>(difference & 0xff);
    return result;
}

std::uint8_t flags_of(const alu_result& result, bool is_decimal) {
    unsigned p = cpu_flag::unused;
    p |= result.carry ? cpu_flag::carry : 0u;
    p |= result.zero ? cpu_flag::zero : 0u;
    p |= is_decimal ? cpu_flag::decimal : 0u;
    p |= result.overflow ? cpu_flag::overflow : 0u;
    p |= result.negative ? cpu_flag::negative : 0u;
    return static_cast<std::uint8_t>(p);
}

struct alu_case {
    const char* name;
    std::uint8_t opcode;
    bool is_decimal;
    alu_result (*rule)(int a, int b, int c);
};

const alu_case alu_cases[] = {
    {"ADC decimal", 0x69, true, decimal_add},          {"ADC binary", 0x69, false, binary_add},
    {"SBC decimal", 0xe9, true, decimal_subtract},     {"SBC binary", 0xe9, false, binary_subtract},
    {"SBC $eb decimal", 0xeb, true, decimal_subtract},
};

TEST(CpuDecimalMode, EveryOperandPairAndCarryFollowsTheNmosRules) {
    ram_bus bus;
    constexpr std::uint16_t code_address = 0x0200;
    for (const alu_case& row : alu_cases) {
        SCOPED_TRACE(row.name);
        unsigned mismatches = 0;
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) {
                for (int c = 0; c < 2; ++c) {
                    bus.load(code_address, {row.opcode, static_cast<std::uint8_t>(b)});
                    // Every flag ADC and SBC set starts opposite to the
                    // carry, so a flag left alone shows.
                    const std::uint8_t p = static_cast<std::uint8_t>(
                        cpu_flag::unused | (row.is_decimal ? cpu_flag::decimal : 0) |
                        (c == 1 ? cpu_flag::carry : cpu_flag::zero | cpu_flag::overflow | cpu_flag::negative));
                    cpu_6510 cpu({.a = static_cast<std::uint8_t>(a), .pc = code_address, .p = p});
                    cpu.step(bus);
                    const alu_result expected = row.rule(a, b, c);
                    const cpu_registers& actual = cpu.registers();
                    if (actual.a != expected.a || actual.p != flags_of(expected, row.is_decimal)) {
                        ++mismatches;
                        if (mismatches <= 5) {
                            ADD_FAILURE()
                                << std::hex << "A $" << a << " operand $" << b << " carry " << c << ": A $"
                                << unsigned{actual.a} << " P $" << unsigned{actual.p} << ", expected A $"
                                << unsigned{expected.a} << " P $" << unsigned{flags_of(expected, row.is_decimal)};
                        }
                    }
                }
            }
            bus.accesses.clear();
        }
        EXPECT_EQ(mismatches, 0u);
    }
}

}  // namespace
}  // namespace memlens
