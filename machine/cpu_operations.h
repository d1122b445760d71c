// What each 6502 operation does to the registers and its operand byte, with
// no bus: the ALU, decimal mode included, the flags, the transfers. The
// bus cycles that fetch and store the operand are cpu_6510_cycles.h's. Inline,
// so that an opcode's cycles, whose operation is a constant there, keep
// only its own case.
#pragma once

#include <cstdint>

#include "machine/cpu_6510.h"
#include "machine/cpu_opcode_table.h"

namespace memlens {

// The ALU's steps, shared by the operations below, as the NMOS chip
// computes them. Decimal mode follows the chip's adders: ADC corrects each
// nibble after adding it and takes N and V from the result with the low
// nibble corrected but not the high one, Z from the binary sum; SBC's flags
// all come from the binary difference.
namespace cpu_alu {

inline constexpr std::uint8_t low_nibble = 0x0f;
inline constexpr std::uint8_t high_nibble = 0xf0;

inline std::uint8_t low_byte(unsigned value) {
    return static_cast<std::uint8_t>(value & 0xffu);
}

inline void set_flag(cpu_registers& registers, std::uint8_t flag, bool is_set) {
    if (is_set) {
        registers.p = static_cast<std::uint8_t>(registers.p | flag);
    } else {
        registers.p = static_cast<std::uint8_t>(registers.p & ~flag);
    }
}

inline bool has_flag(const cpu_registers& registers, std::uint8_t flag) {
    return (registers.p & flag) != 0;
}

inline unsigned carry_in(const cpu_registers& registers) {
    return has_flag(registers, cpu_flag::carry) ? 1u : 0u;
}

inline void set_negative_and_zero(cpu_registers& registers, std::uint8_t value) {
    set_flag(registers, cpu_flag::negative, (value & 0x80) != 0);
    set_flag(registers, cpu_flag::zero, value == 0);
}

// Overflow of a + b into bit 7 as two's complement: both operands had one
// sign and the sum the other.
inline bool is_signed_overflow(std::uint8_t a, std::uint8_t b, std::uint8_t sum) {
    return ((~(a ^ b) & (a ^ sum)) & 0x80) != 0;
}

inline void add_binary(cpu_registers& registers, std::uint8_t value) {
    const unsigned sum = unsigned{registers.a} + value + carry_in(registers);
    const std::uint8_t result = low_byte(sum);
    set_flag(registers, cpu_flag::carry, sum > 0xff);
    set_flag(registers, cpu_flag::overflow, is_signed_overflow(registers.a, value, result));
    set_negative_and_zero(registers, result);
    registers.a = result;
}

inline void add_decimal(cpu_registers& registers, std::uint8_t value) {
    const std::uint8_t a = registers.a;
    const unsigned carry = carry_in(registers);
    // The zero flag sees the binary sum: the chip sets it before the
    // decimal correction.
    const bool is_binary_zero = low_byte(unsigned{a} + value + carry) == 0;
    unsigned low = (a & low_nibble) + (value & low_nibble) + carry;
    unsigned high = (a >> 4) + (value >> 4);
    if (low > 9) {
        low += 6;
    }
    if (low > 0x0f) {
        low &= low_nibble;
        high += 1;
    }
    // N and V come from the high nibble before its correction.
    const std::uint8_t uncorrected = low_byte((high << 4) | low);
    set_flag(registers, cpu_flag::negative, (uncorrected & 0x80) != 0);
    set_flag(registers, cpu_flag::overflow, is_signed_overflow(a, value, uncorrected));
    if (high > 9) {
        high += 6;
    }
    set_flag(registers, cpu_flag::carry, high > 0x0f);
    set_flag(registers, cpu_flag::zero, is_binary_zero);
    registers.a = low_byte(((high & low_nibble) << 4) | low);
}

inline void add_with_carry(cpu_registers& registers, std::uint8_t value) {
    if (has_flag(registers, cpu_flag::decimal)) {
        add_decimal(registers, value);
    } else {
        add_binary(registers, value);
    }
}

inline void subtract_with_borrow(cpu_registers& registers, std::uint8_t value) {
    const std::uint8_t a = registers.a;
    const unsigned borrow = 1 - carry_in(registers);
    // Every flag comes from the binary difference, in decimal mode too.
    const unsigned difference = unsigned{a} - value - borrow;
    const std::uint8_t result = low_byte(difference);
    set_flag(registers, cpu_flag::carry, difference < 0x100);
    set_flag(registers, cpu_flag::overflow, is_signed_overflow(a, static_cast<std::uint8_t>(~value), result));
    set_negative_and_zero(registers, result);
    if (!has_flag(registers, cpu_flag::decimal)) {
        registers.a = result;
        return;
    }
    int low = (a & low_nibble) - (value & low_nibble) - static_cast<int>(borrow);
    int high = (a >> 4) - (value >> 4);
    if (low < 0) {
        low -= 6;
        high -= 1;
    }
    if (high < 0) {
        high -= 6;
    }
    registers.a = low_byte(static_cast<unsigned>(((high & low_nibble) << 4) | (low & low_nibble)));
}

inline void compare(cpu_registers& registers, std::uint8_t register_value, std::uint8_t value) {
    set_flag(registers, cpu_flag::carry, register_value >= value);
    set_negative_and_zero(registers, low_byte(unsigned{register_value} - value));
}

// ARR: AND, then ROR through the carry, with flags of its own: the adder's
// V and C taps in binary mode, and in decimal mode a nibble correction as
// ADC's, decided from the AND's result.
inline void and_rotate_right(cpu_registers& registers, std::uint8_t value) {
    const std::uint8_t anded = registers.a & value;
    const std::uint8_t rotated = static_cast<std::uint8_t>((anded >> 1) | (carry_in(registers) << 7));
    set_negative_and_zero(registers, rotated);
    set_flag(registers, cpu_flag::overflow, ((rotated ^ (rotated << 1)) & 0x40) != 0);
    if (!has_flag(registers, cpu_flag::decimal)) {
        set_flag(registers, cpu_flag::carry, (rotated & 0x40) != 0);
        registers.a = rotated;
        return;
    }
    std::uint8_t result = rotated;
    if ((anded & low_nibble) + (anded & 0x01) > 5) {
        result = static_cast<std::uint8_t>((result & high_nibble) | ((result + 6) & low_nibble));
    }
    const bool is_high_corrected = (anded & high_nibble) + (anded & 0x10) > 0x50;
    if (is_high_corrected) {
        result = low_byte(result + 0x60u);
    }
    set_flag(registers, cpu_flag::carry, is_high_corrected);
    registers.a = result;
}

inline std::uint8_t shift_left(cpu_registers& registers, std::uint8_t value, unsigned bit_in) {
    set_flag(registers, cpu_flag::carry, (value & 0x80) != 0);
    const std::uint8_t result = low_byte((unsigned{value} << 1) | bit_in);
    set_negative_and_zero(registers, result);
    return result;
}

inline std::uint8_t shift_right(cpu_registers& registers, std::uint8_t value, unsigned bit_in) {
    set_flag(registers, cpu_flag::carry, (value & 0x01) != 0);
    const std::uint8_t result = low_byte((unsigned{value} >> 1) | (bit_in << 7));
    set_negative_and_zero(registers, result);
    return result;
}

inline std::uint8_t load(cpu_registers& registers, std::uint8_t value) {
    set_negative_and_zero(registers, value);
    return value;
}

}  // namespace cpu_alu

// An operation of cpu_access::read given the byte it read (or its
// immediate byte): loads, the ALU, compares, BIT, LAS, the NOPs.
inline void apply_read_operation(cpu_operation operation, std::uint8_t value,
                                 const unstable_opcode_constants& constants, cpu_registers& registers) {
    using enum cpu_operation;
    using namespace cpu_alu;
    switch (operation) {
    case lda:
        registers.a = load(registers, value);
        break;
    case ldx:
        registers.x = load(registers, value);
        break;
    case ldy:
        registers.y = load(registers, value);
        break;
    case lax:
        registers.a = load(registers, value);
        registers.x = value;
        break;
    case adc:
        add_with_carry(registers, value);
        break;
    case sbc:
        subtract_with_borrow(registers, value);
        break;
    case and_:
        registers.a = load(registers, registers.a & value);
        break;
    case ora:
        registers.a = load(registers, registers.a | value);
        break;
    case eor:
        registers.a = load(registers, registers.a ^ value);
        break;
    case cmp:
        compare(registers, registers.a, value);
        break;
    case cpx:
        compare(registers, registers.x, value);
        break;
    case cpy:
        compare(registers, registers.y, value);
        break;
    case bit:
        set_flag(registers, cpu_flag::negative, (value & 0x80) != 0);
        set_flag(registers, cpu_flag::overflow, (value & 0x40) != 0);
        set_flag(registers, cpu_flag::zero, (registers.a & value) == 0);
        break;
    case anc:
        registers.a = load(registers, registers.a & value);
        set_flag(registers, cpu_flag::carry, (registers.a & 0x80) != 0);
        break;
    case alr:
        registers.a = shift_right(registers, registers.a & value, 0);
        break;
    case arr:
        and_rotate_right(registers, value);
        break;
    case ane:
        registers.a = load(registers, (registers.a | constants.ane) & registers.x & value);
        break;
    case lxa:
        registers.a = load(registers, (registers.a | constants.lxa) & value);
        registers.x = registers.a;
        break;
    case sbx: {
        // A compare of A & X with the operand, which keeps the difference.
        const std::uint8_t anded = registers.a & registers.x;
        compare(registers, anded, value);
        registers.x = low_byte(unsigned{anded} - value);
        break;
    }
    case las:
        registers.a = load(registers, value & registers.sp);
        registers.x = registers.a;
        registers.sp = registers.a;
        break;
    default:
        // NOP reads its operand and drops it.
        break;
    }
}

// An operation of cpu_access::modify, or a shift in accumulator form, given
// the byte it read: returns the byte it writes back. The undocumented ones
// (SLO, RLA, SRE, RRA, DCP, ISC) also apply their ALU operation to A.
inline std::uint8_t apply_modify_operation(cpu_operation operation, std::uint8_t value, cpu_registers& registers) {
    using enum cpu_operation;
    using namespace cpu_alu;
    switch (operation) {
    case asl:
        return shift_left(registers, value, 0);
    case rol:
        return shift_left(registers, value, carry_in(registers));
    case lsr:
        return shift_right(registers, value, 0);
    case ror:
        return shift_right(registers, value, carry_in(registers));
    case inc:
        return load(registers, low_byte(value + 1u));
    case dec:
        return load(registers, low_byte(value - 1u));
    case slo: {
        const std::uint8_t result = shift_left(registers, value, 0);
        registers.a = load(registers, registers.a | result);
        return result;
    }
    case rla: {
        const std::uint8_t result = shift_left(registers, value, carry_in(registers));
        registers.a = load(registers, registers.a & result);
        return result;
    }
    case sre: {
        const std::uint8_t result = shift_right(registers, value, 0);
        registers.a = load(registers, registers.a ^ result);
        return result;
    }
    case rra: {
        // ROR's carry out is ADC's carry in.
        const std::uint8_t result = shift_right(registers, value, carry_in(registers));
        add_with_carry(registers, result);
        return result;
    }
    case dcp: {
        const std::uint8_t result = low_byte(value - 1u);
        compare(registers, registers.a, result);
        return result;
    }
    case isc: {
        const std::uint8_t result = low_byte(value + 1u);
        subtract_with_borrow(registers, result);
        return result;
    }
    default:
        return value;
    }
}

// A store given the high byte of its base address (before the index): the
// byte it writes. SHA, SHX, SHY and TAS AND it with that high byte + 1;
// TAS also sets S to A & X.
inline std::uint8_t store_value(cpu_operation operation, std::uint8_t base_high, cpu_registers& registers) {
    using enum cpu_operation;
    using namespace cpu_alu;
    const std::uint8_t high_plus_one = low_byte(base_high + 1u);
    switch (operation) {
    case sta:
        return registers.a;
    case stx:
        return registers.x;
    case sty:
        return registers.y;
    case sax:
        return registers.a & registers.x;
    case sha:
        return registers.a & registers.x & high_plus_one;
    case shx:
        return registers.x & high_plus_one;
    case shy:
        return registers.y & high_plus_one;
    case tas:
        registers.sp = registers.a & registers.x;
        return registers.sp & high_plus_one;
    default:
        return 0;
    }
}

// A one-byte operation without an operand: transfers, flag changes,
// increments and decrements of X and Y, NOP.
inline void apply_implied_operation(cpu_operation operation, cpu_registers& registers) {
    using enum cpu_operation;
    using namespace cpu_alu;
    switch (operation) {
    case clc:
        set_flag(registers, cpu_flag::carry, false);
        break;
    case sec:
        set_flag(registers, cpu_flag::carry, true);
        break;
    case cli:
        set_flag(registers, cpu_flag::interrupt_disable, false);
        break;
    case sei:
        set_flag(registers, cpu_flag::interrupt_disable, true);
        break;
    case cld:
        set_flag(registers, cpu_flag::decimal, false);
        break;
    case sed:
        set_flag(registers, cpu_flag::decimal, true);
        break;
    case clv:
        set_flag(registers, cpu_flag::overflow, false);
        break;
    case tax:
        registers.x = load(registers, registers.a);
        break;
    case tay:
        registers.y = load(registers, registers.a);
        break;
    case txa:
        registers.a = load(registers, registers.x);
        break;
    case tya:
        registers.a = load(registers, registers.y);
        break;
    case tsx:
        registers.x = load(registers, registers.sp);
        break;
    case txs:
        // The one transfer that leaves the flags alone.
        registers.sp = registers.x;
        break;
    case inx:
        registers.x = load(registers, low_byte(registers.x + 1u));
        break;
    case iny:
        registers.y = load(registers, low_byte(registers.y + 1u));
        break;
    case dex:
        registers.x = load(registers, low_byte(registers.x - 1u));
        break;
    case dey:
        registers.y = load(registers, low_byte(registers.y - 1u));
        break;
    default:
        break;
    }
}

// Whether a branch operation's condition holds for the flags in p.
inline bool is_branch_taken(cpu_operation operation, std::uint8_t p) {
    using enum cpu_operation;
    using namespace cpu_alu;
    switch (operation) {
    case bpl:
        return (p & cpu_flag::negative) == 0;
    case bmi:
        return (p & cpu_flag::negative) != 0;
    case bvc:
        return (p & cpu_flag::overflow) == 0;
    case bvs:
        return (p & cpu_flag::overflow) != 0;
    case bcc:
        return (p & cpu_flag::carry) == 0;
    case bcs:
        return (p & cpu_flag::carry) != 0;
    case bne:
        return (p & cpu_flag::zero) == 0;
    case beq:
        return (p & cpu_flag::zero) != 0;
    default:
        return false;
    }
}

}  // namespace memlens
