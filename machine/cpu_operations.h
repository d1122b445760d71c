// What each 6502 operation does to the registers and its operand byte, with
// no bus: the ALU, decimal mode included, the flags, the transfers. The
// bus cycles that fetch and store the operand are cpu_6510.cc's.
#pragma once

#include <cstdint>

#include "machine/cpu_6510.h"
#include "machine/cpu_opcode_table.h"

namespace memlens {

// An operation of cpu_access::read given the byte it read (or its
// immediate byte): loads, the ALU, compares, BIT, LAS, the NOPs.
void apply_read_operation(cpu_operation operation, std::uint8_t value, const unstable_opcode_constants& constants,
                          cpu_registers& registers);

// An operation of cpu_access::modify, or a shift in accumulator form, given
// the byte it read: returns the byte it writes back. The undocumented ones
// (SLO, RLA, SRE, RRA, DCP, ISC) also apply their ALU operation to A.
std::uint8_t apply_modify_operation(cpu_operation operation, std::uint8_t value, cpu_registers& registers);

// A store given the high byte of its base address (before the index): the
// byte it writes. SHA, SHX, SHY and TAS AND it with that high byte + 1;
// TAS also sets S to A & X.
std::uint8_t store_value(cpu_operation operation, std::uint8_t base_high, cpu_registers& registers);

// A one-byte operation without an operand: transfers, flag changes,
// increments and decrements of X and Y, NOP.
void apply_implied_operation(cpu_operation operation, cpu_registers& registers);

// Whether a branch operation's condition holds for the flags in p.
bool is_branch_taken(cpu_operation operation, std::uint8_t p);

}  // namespace memlens
