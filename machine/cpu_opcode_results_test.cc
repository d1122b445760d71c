// What every opcode with an operand in memory, or none, leaves behind: the
// registers, the flags, the byte it stores and its cycles, one row each for
// every documented opcode in every addressing mode and for the
// undocumented ones that programs use; each branch on its flag. The stack
// and jump opcodes are in cpu_access_sequence_test.cc.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "machine/cpu_6510.h"
#include "machine/testing/ram_bus.h"

namespace memlens {
namespace {

// Runs one instruction per table row on a fresh RAM bus and compares everything it can leave
// behind: registers, flags, cycle count and all 64K of memory. place() turns a row's addressing
// mode into code bytes, pointers and an operand, choosing the bytes so that the row's index lands
// on a fixed target. The test then copies memory, applies the row's expected store to the copy,
// steps the CPU once and compares. Two smaller tests cover what the table leaves out: the
// constants handed to the unstable opcodes, and the branches, whose PC depends on a flag.
constexpr std::uint8_t C = cpu_flag::carry;
// In decimal ADC this follows the binary sum: $99 + $01 leaves A at $00 but Z clear, because the
// binary sum is $9a.
constexpr std::uint8_t Z = cpu_flag::zero;
// Only a flag to set, clear or keep here, since these tests leave both interrupt lines alone.
constexpr std::uint8_t I = cpu_flag::interrupt_disable;
// Changes how ADC and SBC work out A, and RRA, ISC and ARR with them. For $99 + $01 the low
// nibbles give 10, which becomes $10; the high nibbles bring that to $a0, which sets N; adding $60
// gives $100, so A is $00 with C set.
constexpr std::uint8_t D = cpu_flag::decimal;
// Set when a signed result does not fit: $50 + $50 gives $a0, two positive numbers with a negative
// sum. BIT instead copies bit 6 of the operand here.
constexpr std::uint8_t V = cpu_flag::overflow;
// Copies bit 7 of the result, or of the operand for BIT, whatever A holds.
constexpr std::uint8_t N = cpu_flag::negative;

// How the operand is reached, as the opcode chart names the modes.
enum class mode { implied, accumulator, immediate, zp, zp_x, zp_y, abs, abs_x, abs_y, ind_x, ind_y };

// The operand's address: zero-page modes reach $0040, the others $12f4
// (an index up to $f4 stays within the page). The operand bytes are chosen
// from the row's X or Y to land there.
constexpr std::uint16_t code_address = 0x0200;
// Rows indexed by $50 reach this address only by wrapping within page zero, since their operand
// byte is $f0 and $f0 + $50 = $140.
constexpr std::uint8_t zero_page_target = 0x40;
// The high byte also matters to the SHA, SHX, SHY and TAS rows, whose stored value is masked with
// $12 + 1 = $13. Changing it changes their expected bytes.
constexpr std::uint16_t absolute_target = 0x12f4;
// The pointer takes two bytes, $60 and $61, clear of the operand at $0040 and of the other pointer
// at $70.
constexpr std::uint8_t indexed_indirect_pointer = 0x60;
// Holds the target less Y, because this mode adds Y after reading the pointer, not before.
constexpr std::uint8_t indirect_indexed_pointer = 0x70;

// PC is not part of a row: each one starts at code_address.
struct start_registers {
    std::uint8_t a = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    // A start value that only TSX, LAS, TXS and TAS rows have reason to look at or replace.
    std::uint8_t sp = 0xfd;
    // Written without bit 5, which the test ORs in before it builds the CPU.
    std::uint8_t p = 0;
};

// The registers afterwards: a register not named keeps its value. P is
// given whole (bit 5 is always added).
struct end_registers {
    std::optional<std::uint8_t> a = std::nullopt;
    std::optional<std::uint8_t> x = std::nullopt;
    std::optional<std::uint8_t> y = std::nullopt;
    std::optional<std::uint8_t> sp = std::nullopt;
    // Not optional, unlike the registers, so an opcode that keeps the flags must repeat them. STA
    // zp starts with Z and names Z again, and leaving it out would demand that the store cleared
    // it.
    std::uint8_t p = 0;
};

// Rows are filled by position: name, opcode, mode, start, operand, end, stored byte, cycles. An
// empty {} for the stored byte means that memory must stay as it was.
struct opcode_case {
    const char* name;
    // Some instructions have several opcodes, such as SBC at $e9 and $eb or ANC at $0b and $2b, so
    // the name alone does not identify a row.
    std::uint8_t opcode;
    // Must fit the opcode: it decides how many operand bytes are laid down and how far PC is
    // expected to move.
    mode addressing;
    // An index here also shapes the code, because place() subtracts it from the target. Changing X
    // or Y in an indexed row moves the base address, not the operand.
    start_registers before;
    // The byte at the operand's address, or the immediate byte.
    std::uint8_t operand;
    // For combined opcodes this reflects both halves. RRA zp,X rotates $03 to $01 with carry out,
    // then adds $10 + $01 + 1, so A ends at $12 with C clear. SBX takes A & X less the operand and
    // ignores the incoming carry: $0f - $05 = $0a.
    end_registers after;
    // The byte at the operand's address afterwards, for the opcodes that
    // write; no other byte of memory may change.
    std::optional<std::uint8_t> stored;
    // Counts cycles with no page crossed, since the indexed rows keep base and target in the same
    // page.
    unsigned cycles;
};

// Nothing follows the opcode, so the row's operand is a filler that is never placed in memory.
constexpr mode imp = mode::implied;
// The value worked on is A itself: ASL A turns $81 into $02 and moves bit 7 into C. The row's
// operand is not used.
constexpr mode acc = mode::accumulator;
// The operand is the byte after the opcode, so it lies in the code and such a row cannot expect a
// stored byte.
constexpr mode imm = mode::immediate;
// Three cycles for a read or a store. A read-modify-write takes five, as it reads, writes the old
// byte back and then writes the new one.
constexpr mode zp = mode::zp;
// One cycle more than plain zero page, spent while X is added. The sum keeps only its low byte and
// never leaves page zero.
constexpr mode zpx = mode::zp_x;
// Taken by the opcodes that load or store X, for which X cannot serve as the index: LDX, STX, LAX
// and SAX.
constexpr mode zpy = mode::zp_y;
// Four cycles for a read or a store, six for a read-modify-write.
constexpr mode ab = mode::abs;
// A read takes four cycles when the index stays in the page. Stores take five and
// read-modify-writes seven even then, because they always spend the cycle that settles the high
// byte.
constexpr mode abx = mode::abs_x;
// Costs the same as the X form. The read-modify-writes in this mode are all undocumented opcodes,
// such as SLO and DCP.
constexpr mode aby = mode::abs_y;
// X is added to the operand byte before the pointer is read: $5b + $05 finds the pointer at $60.
// Reads and stores take six cycles, read-modify-writes eight.
constexpr mode izx = mode::ind_x;
// Y is added to the address read from the pointer: $12e4 + $10 = $12f4. A read takes five cycles
// within the page, a store six and a read-modify-write eight.
constexpr mode izy = mode::ind_y;

// clang-format off
const opcode_case opcode_cases[] = {
    // ADC, binary and decimal (N and V from the sum before the high nibble's
    // correction, Z from the binary sum).
    {"ADC #", 0x69, imm, {.a = 0x50}, 0x50, {.a = 0xa0, .p = N | V}, {}, 2},
    {"ADC zp", 0x65, zp, {.a = 0xff}, 0x01, {.a = 0x00, .p = Z | C}, {}, 3},
    {"ADC zp,X", 0x75, zpx, {.a = 0x01, .x = 0x50, .p = C}, 0x01, {.a = 0x03, .p = 0}, {}, 4},
    {"ADC abs", 0x6d, ab, {.a = 0x80}, 0x80, {.a = 0x00, .p = Z | C | V}, {}, 4},
    {"ADC abs,X", 0x7d, abx, {.a = 0x7f, .x = 0x10, .p = C}, 0x00, {.a = 0x80, .p = N | V}, {}, 4},
    {"ADC abs,Y", 0x79, aby, {.a = 0x12, .y = 0x10}, 0x34, {.a = 0x46, .p = 0}, {}, 4},
    {"ADC (zp,X)", 0x61, izx, {.a = 0xf0, .x = 0x05}, 0x20, {.a = 0x10, .p = C}, {}, 6},
    {"ADC (zp),Y", 0x71, izy, {.a = 0x00, .y = 0x10}, 0x00, {.a = 0x00, .p = Z}, {}, 5},
    {"ADC # decimal", 0x69, imm, {.a = 0x19, .p = D}, 0x01, {.a = 0x20, .p = D}, {}, 2},
    {"ADC # decimal carry", 0x69, imm, {.a = 0x99, .p = D}, 0x01, {.a = 0x00, .p = D | N | C}, {}, 2},
    {"ADC # decimal overflow", 0x69, imm, {.a = 0x79, .p = D}, 0x10, {.a = 0x89, .p = D | N | V}, {}, 2},
    // SBC, binary and decimal (every flag from the binary difference).
    {"SBC #", 0xe9, imm, {.a = 0x50, .p = C}, 0xf0, {.a = 0x60, .p = 0}, {}, 2},
    {"SBC zp", 0xe5, zp, {.a = 0x80, .p = C}, 0x01, {.a = 0x7f, .p = V | C}, {}, 3},
    {"SBC zp,X", 0xf5, zpx, {.a = 0x05, .x = 0x50, .p = C}, 0x05, {.a = 0x00, .p = Z | C}, {}, 4},
    {"SBC abs", 0xed, ab, {.a = 0x05, .p = C}, 0x06, {.a = 0xff, .p = N}, {}, 4},
    {"SBC abs,X", 0xfd, abx, {.a = 0x10, .x = 0x10}, 0x0f, {.a = 0x00, .p = Z | C}, {}, 4},
    {"SBC abs,Y", 0xf9, aby, {.a = 0x7f, .y = 0x10, .p = C}, 0xff, {.a = 0x80, .p = N | V}, {}, 4},
    {"SBC (zp,X)", 0xe1, izx, {.a = 0x40, .x = 0x05, .p = C}, 0x20, {.a = 0x20, .p = C}, {}, 6},
    {"SBC (zp),Y", 0xf1, izy, {.a = 0x40, .y = 0x10, .p = C}, 0x41, {.a = 0xff, .p = N}, {}, 5},
    {"SBC # decimal", 0xe9, imm, {.a = 0x00, .p = D | C}, 0x01, {.a = 0x99, .p = D | N}, {}, 2},
    {"SBC # decimal borrow in", 0xe9, imm, {.a = 0x10, .p = D}, 0x05, {.a = 0x04, .p = D | C}, {}, 2},
    {"SBC # ($eb)", 0xeb, imm, {.a = 0x50, .p = C}, 0x20, {.a = 0x30, .p = C}, {}, 2},
    // AND, ORA, EOR.
    {"AND #", 0x29, imm, {.a = 0xf0}, 0x8f, {.a = 0x80, .p = N}, {}, 2},
    {"AND zp", 0x25, zp, {.a = 0x0f}, 0xf0, {.a = 0x00, .p = Z}, {}, 3},
    {"AND zp,X", 0x35, zpx, {.a = 0xff, .x = 0x50, .p = Z | N}, 0x3c, {.a = 0x3c, .p = 0}, {}, 4},
    {"AND abs", 0x2d, ab, {.a = 0x81}, 0x81, {.a = 0x81, .p = N}, {}, 4},
    {"AND abs,X", 0x3d, abx, {.a = 0xff, .x = 0x10}, 0x01, {.a = 0x01, .p = 0}, {}, 4},
    {"AND abs,Y", 0x39, aby, {.a = 0xaa, .y = 0x10}, 0x55, {.a = 0x00, .p = Z}, {}, 4},
    {"AND (zp,X)", 0x21, izx, {.a = 0xc3, .x = 0x05}, 0xf0, {.a = 0xc0, .p = N}, {}, 6},
    {"AND (zp),Y", 0x31, izy, {.a = 0x7e, .y = 0x10}, 0x3f, {.a = 0x3e, .p = 0}, {}, 5},
    {"ORA #", 0x09, imm, {.a = 0x00}, 0x00, {.a = 0x00, .p = Z}, {}, 2},
    {"ORA zp", 0x05, zp, {.a = 0x01}, 0x80, {.a = 0x81, .p = N}, {}, 3},
    {"ORA zp,X", 0x15, zpx, {.a = 0x10, .x = 0x50}, 0x01, {.a = 0x11, .p = 0}, {}, 4},
    {"ORA abs", 0x0d, ab, {.a = 0x00, .p = Z}, 0x7f, {.a = 0x7f, .p = 0}, {}, 4},
    {"ORA abs,X", 0x1d, abx, {.a = 0xf0, .x = 0x10}, 0x0f, {.a = 0xff, .p = N}, {}, 4},
    {"ORA abs,Y", 0x19, aby, {.a = 0x02, .y = 0x10}, 0x04, {.a = 0x06, .p = 0}, {}, 4},
    {"ORA (zp,X)", 0x01, izx, {.a = 0x00, .x = 0x05}, 0x00, {.a = 0x00, .p = Z}, {}, 6},
    {"ORA (zp),Y", 0x11, izy, {.a = 0x40, .y = 0x10}, 0x80, {.a = 0xc0, .p = N}, {}, 5},
    {"EOR #", 0x49, imm, {.a = 0xff}, 0xff, {.a = 0x00, .p = Z}, {}, 2},
    {"EOR zp", 0x45, zp, {.a = 0x0f}, 0xf0, {.a = 0xff, .p = N}, {}, 3},
    {"EOR zp,X", 0x55, zpx, {.a = 0xaa, .x = 0x50}, 0xff, {.a = 0x55, .p = 0}, {}, 4},
    {"EOR abs", 0x4d, ab, {.a = 0x80}, 0x01, {.a = 0x81, .p = N}, {}, 4},
    {"EOR abs,X", 0x5d, abx, {.a = 0x12, .x = 0x10}, 0x12, {.a = 0x00, .p = Z}, {}, 4},
    {"EOR abs,Y", 0x59, aby, {.a = 0x01, .y = 0x10}, 0x02, {.a = 0x03, .p = 0}, {}, 4},
    {"EOR (zp,X)", 0x41, izx, {.a = 0x7f, .x = 0x05}, 0x80, {.a = 0xff, .p = N}, {}, 6},
    {"EOR (zp),Y", 0x51, izy, {.a = 0x55, .y = 0x10}, 0xaa, {.a = 0xff, .p = N}, {}, 5},
    // Loads.
    {"LDA #", 0xa9, imm, {}, 0x80, {.a = 0x80, .p = N}, {}, 2},
    {"LDA zp", 0xa5, zp, {.a = 0x12}, 0x00, {.a = 0x00, .p = Z}, {}, 3},
    {"LDA zp,X", 0xb5, zpx, {.x = 0x50, .p = N | Z}, 0x42, {.a = 0x42, .p = 0}, {}, 4},
    {"LDA abs", 0xad, ab, {}, 0xff, {.a = 0xff, .p = N}, {}, 4},
    {"LDA abs,X", 0xbd, abx, {.x = 0x10}, 0x01, {.a = 0x01, .p = 0}, {}, 4},
    {"LDA abs,Y", 0xb9, aby, {.y = 0x10}, 0x80, {.a = 0x80, .p = N}, {}, 4},
    {"LDA (zp,X)", 0xa1, izx, {.x = 0x05}, 0x37, {.a = 0x37, .p = 0}, {}, 6},
    {"LDA (zp),Y", 0xb1, izy, {.a = 0x01, .y = 0x10}, 0x00, {.a = 0x00, .p = Z}, {}, 5},
    {"LDX #", 0xa2, imm, {.x = 0x01}, 0x00, {.x = 0x00, .p = Z}, {}, 2},
    {"LDX zp", 0xa6, zp, {}, 0x80, {.x = 0x80, .p = N}, {}, 3},
    {"LDX zp,Y", 0xb6, zpy, {.y = 0x50}, 0x7f, {.x = 0x7f, .p = 0}, {}, 4},
    {"LDX abs", 0xae, ab, {}, 0x01, {.x = 0x01, .p = 0}, {}, 4},
    {"LDX abs,Y", 0xbe, aby, {.y = 0x10}, 0xff, {.x = 0xff, .p = N}, {}, 4},
    {"LDY #", 0xa0, imm, {}, 0x80, {.y = 0x80, .p = N}, {}, 2},
    {"LDY zp", 0xa4, zp, {.y = 0x05}, 0x00, {.y = 0x00, .p = Z}, {}, 3},
    {"LDY zp,X", 0xb4, zpx, {.x = 0x50}, 0x33, {.y = 0x33, .p = 0}, {}, 4},
    {"LDY abs", 0xac, ab, {}, 0xff, {.y = 0xff, .p = N}, {}, 4},
    {"LDY abs,X", 0xbc, abx, {.x = 0x10}, 0x01, {.y = 0x01, .p = 0}, {}, 4},
    // Compares and BIT.
    {"CMP # equal", 0xc9, imm, {.a = 0x40}, 0x40, {.p = Z | C}, {}, 2},
    {"CMP zp less", 0xc5, zp, {.a = 0x10}, 0x20, {.p = N}, {}, 3},
    {"CMP zp,X greater", 0xd5, zpx, {.a = 0x30, .x = 0x50}, 0x10, {.p = C}, {}, 4},
    {"CMP abs", 0xcd, ab, {.a = 0x80}, 0x00, {.p = N | C}, {}, 4},
    {"CMP abs,X", 0xdd, abx, {.a = 0x00, .x = 0x10}, 0xff, {.p = 0}, {}, 4},
    {"CMP abs,Y", 0xd9, aby, {.a = 0xff, .y = 0x10}, 0xff, {.p = Z | C}, {}, 4},
    {"CMP (zp,X)", 0xc1, izx, {.a = 0x01, .x = 0x05}, 0x02, {.p = N}, {}, 6},
    {"CMP (zp),Y", 0xd1, izy, {.a = 0x7f, .y = 0x10}, 0x80, {.p = N}, {}, 5},
    {"CPX #", 0xe0, imm, {.x = 0x05}, 0x05, {.p = Z | C}, {}, 2},
    {"CPX zp", 0xe4, zp, {.x = 0x04}, 0x05, {.p = N}, {}, 3},
    {"CPX abs", 0xec, ab, {.x = 0x06}, 0x05, {.p = C}, {}, 4},
    {"CPY #", 0xc0, imm, {.y = 0x00}, 0x01, {.p = N}, {}, 2},
    {"CPY zp", 0xc4, zp, {.y = 0x80}, 0x80, {.p = Z | C}, {}, 3},
    {"CPY abs", 0xcc, ab, {.y = 0xff}, 0x00, {.p = N | C}, {}, 4},
    {"BIT zp", 0x24, zp, {.a = 0x01}, 0xc0, {.p = N | V | Z}, {}, 3},
    {"BIT abs", 0x2c, ab, {.a = 0xff, .p = N | V | Z | C}, 0x41, {.p = V | C}, {}, 4},
    // Stores: the flags stay.
    {"STA zp", 0x85, zp, {.a = 0x42, .p = Z}, 0xee, {.p = Z}, 0x42, 3},
    {"STA zp,X", 0x95, zpx, {.a = 0x43, .x = 0x50}, 0xee, {.p = 0}, 0x43, 4},
    {"STA abs", 0x8d, ab, {.a = 0x44}, 0xee, {.p = 0}, 0x44, 4},
    {"STA abs,X", 0x9d, abx, {.a = 0x45, .x = 0x10}, 0xee, {.p = 0}, 0x45, 5},
    {"STA abs,Y", 0x99, aby, {.a = 0x46, .y = 0x10}, 0xee, {.p = 0}, 0x46, 5},
    {"STA (zp,X)", 0x81, izx, {.a = 0x47, .x = 0x05}, 0xee, {.p = 0}, 0x47, 6},
    {"STA (zp),Y", 0x91, izy, {.a = 0x48, .y = 0x10, .p = N}, 0xee, {.p = N}, 0x48, 6},
    {"STX zp", 0x86, zp, {.x = 0x12}, 0xee, {.p = 0}, 0x12, 3},
    {"STX zp,Y", 0x96, zpy, {.x = 0x13, .y = 0x50}, 0xee, {.p = 0}, 0x13, 4},
    {"STX abs", 0x8e, ab, {.x = 0x00}, 0xee, {.p = 0}, 0x00, 4},
    {"STY zp", 0x84, zp, {.y = 0x22}, 0xee, {.p = 0}, 0x22, 3},
    {"STY zp,X", 0x94, zpx, {.x = 0x50, .y = 0x23}, 0xee, {.p = 0}, 0x23, 4},
    {"STY abs", 0x8c, ab, {.y = 0x80}, 0xee, {.p = 0}, 0x80, 4},
    // Shifts, rotates, increments and decrements.
    {"ASL A", 0x0a, acc, {.a = 0x81}, 0x00, {.a = 0x02, .p = C}, {}, 2},
    {"ASL zp", 0x06, zp, {}, 0x40, {.p = N}, 0x80, 5},
    {"ASL zp,X", 0x16, zpx, {.x = 0x50}, 0x80, {.p = Z | C}, 0x00, 6},
    {"ASL abs", 0x0e, ab, {}, 0x01, {.p = 0}, 0x02, 6},
    {"ASL abs,X", 0x1e, abx, {.x = 0x10}, 0xc0, {.p = N | C}, 0x80, 7},
    {"LSR A", 0x4a, acc, {.a = 0x01}, 0x00, {.a = 0x00, .p = Z | C}, {}, 2},
    {"LSR zp", 0x46, zp, {}, 0x80, {.p = 0}, 0x40, 5},
    {"LSR zp,X", 0x56, zpx, {.x = 0x50, .p = N}, 0x03, {.p = C}, 0x01, 6},
    {"LSR abs", 0x4e, ab, {}, 0x02, {.p = 0}, 0x01, 6},
    {"LSR abs,X", 0x5e, abx, {.x = 0x10}, 0xff, {.p = C}, 0x7f, 7},
    {"ROL A", 0x2a, acc, {.a = 0x80, .p = C}, 0x00, {.a = 0x01, .p = C}, {}, 2},
    {"ROL zp", 0x26, zp, {}, 0x40, {.p = N}, 0x80, 5},
    {"ROL zp,X", 0x36, zpx, {.x = 0x50}, 0x80, {.p = Z | C}, 0x00, 6},
    {"ROL abs", 0x2e, ab, {.p = C}, 0x00, {.p = 0}, 0x01, 6},
    {"ROL abs,X", 0x3e, abx, {.x = 0x10, .p = C}, 0xff, {.p = N | C}, 0xff, 7},
    {"ROR A", 0x6a, acc, {.a = 0x01}, 0x00, {.a = 0x00, .p = Z | C}, {}, 2},
    {"ROR zp", 0x66, zp, {.p = C}, 0x00, {.p = N}, 0x80, 5},
    {"ROR zp,X", 0x76, zpx, {.x = 0x50, .p = C}, 0x01, {.p = N | C}, 0x80, 6},
    {"ROR abs", 0x6e, ab, {}, 0x02, {.p = 0}, 0x01, 6},
    {"ROR abs,X", 0x7e, abx, {.x = 0x10}, 0xff, {.p = C}, 0x7f, 7},
    {"INC zp", 0xe6, zp, {}, 0xff, {.p = Z}, 0x00, 5},
    {"INC zp,X", 0xf6, zpx, {.x = 0x50}, 0x7f, {.p = N}, 0x80, 6},
    {"INC abs", 0xee, ab, {}, 0x00, {.p = 0}, 0x01, 6},
    {"INC abs,X", 0xfe, abx, {.x = 0x10, .p = C}, 0x41, {.p = C}, 0x42, 7},
    {"DEC zp", 0xc6, zp, {}, 0x01, {.p = Z}, 0x00, 5},
    {"DEC zp,X", 0xd6, zpx, {.x = 0x50}, 0x00, {.p = N}, 0xff, 6},
    {"DEC abs", 0xce, ab, {}, 0x81, {.p = N}, 0x80, 6},
    {"DEC abs,X", 0xde, abx, {.x = 0x10}, 0x02, {.p = 0}, 0x01, 7},
    // One-byte opcodes.
    {"CLC", 0x18, imp, {.p = C | N}, 0, {.p = N}, {}, 2},
    {"SEC", 0x38, imp, {}, 0, {.p = C}, {}, 2},
    {"CLI", 0x58, imp, {.p = I}, 0, {.p = 0}, {}, 2},
    {"SEI", 0x78, imp, {}, 0, {.p = I}, {}, 2},
    {"CLV", 0xb8, imp, {.p = V | C}, 0, {.p = C}, {}, 2},
    {"CLD", 0xd8, imp, {.p = D}, 0, {.p = 0}, {}, 2},
    {"SED", 0xf8, imp, {}, 0, {.p = D}, {}, 2},
    {"TAX", 0xaa, imp, {.a = 0x80}, 0, {.x = 0x80, .p = N}, {}, 2},
    {"TAY", 0xa8, imp, {.a = 0x00, .y = 0x05}, 0, {.y = 0x00, .p = Z}, {}, 2},
    {"TXA", 0x8a, imp, {.x = 0x7f, .p = N}, 0, {.a = 0x7f, .p = 0}, {}, 2},
    {"TYA", 0x98, imp, {.a = 0x01, .y = 0x00}, 0, {.a = 0x00, .p = Z}, {}, 2},
    {"TSX", 0xba, imp, {.sp = 0xf0}, 0, {.x = 0xf0, .p = N}, {}, 2},
    {"TXS keeps the flags", 0x9a, imp, {.x = 0x00}, 0, {.sp = 0x00, .p = 0}, {}, 2},
    {"INX", 0xe8, imp, {.x = 0xff}, 0, {.x = 0x00, .p = Z}, {}, 2},
    {"INY", 0xc8, imp, {.y = 0x7f}, 0, {.y = 0x80, .p = N}, {}, 2},
    {"DEX", 0xca, imp, {.x = 0x00}, 0, {.x = 0xff, .p = N}, {}, 2},
    {"DEY", 0x88, imp, {.y = 0x01}, 0, {.y = 0x00, .p = Z}, {}, 2},
    {"NOP", 0xea, imp, {.a = 0x01, .x = 0x02, .y = 0x03, .p = C | Z}, 0, {.p = C | Z}, {}, 2},
    // SLO: ASL, then ORA.
    {"SLO zp", 0x07, zp, {.a = 0x01}, 0x40, {.a = 0x81, .p = N}, 0x80, 5},
    {"SLO zp,X", 0x17, zpx, {.a = 0x00, .x = 0x50}, 0x80, {.a = 0x00, .p = Z | C}, 0x00, 6},
    {"SLO abs", 0x0f, ab, {.a = 0x0f}, 0xf0, {.a = 0xef, .p = N | C}, 0xe0, 6},
    {"SLO abs,X", 0x1f, abx, {.a = 0x00, .x = 0x10}, 0x01, {.a = 0x02, .p = 0}, 0x02, 7},
    {"SLO abs,Y", 0x1b, aby, {.a = 0x10, .y = 0x10}, 0x08, {.a = 0x10, .p = 0}, 0x10, 7},
    {"SLO (zp,X)", 0x03, izx, {.a = 0x01, .x = 0x05}, 0xff, {.a = 0xff, .p = N | C}, 0xfe, 8},
    {"SLO (zp),Y", 0x13, izy, {.a = 0x00, .y = 0x10}, 0x00, {.a = 0x00, .p = Z}, 0x00, 8},
    // RLA: ROL, then AND.
    {"RLA zp", 0x27, zp, {.a = 0xff, .p = C}, 0x40, {.a = 0x81, .p = N}, 0x81, 5},
    {"RLA zp,X", 0x37, zpx, {.a = 0x0f, .x = 0x50}, 0x80, {.a = 0x00, .p = Z | C}, 0x00, 6},
    {"RLA abs", 0x2f, ab, {.a = 0xf0, .p = C}, 0x7f, {.a = 0xf0, .p = N}, 0xff, 6},
    {"RLA abs,X", 0x3f, abx, {.a = 0x01, .x = 0x10}, 0x81, {.a = 0x00, .p = Z | C}, 0x02, 7},
    {"RLA abs,Y", 0x3b, aby, {.a = 0xff, .y = 0x10}, 0x01, {.a = 0x02, .p = 0}, 0x02, 7},
    {"RLA (zp,X)", 0x23, izx, {.a = 0x03, .x = 0x05, .p = C}, 0x00, {.a = 0x01, .p = 0}, 0x01, 8},
    {"RLA (zp),Y", 0x33, izy, {.a = 0x80, .y = 0x10}, 0xc0, {.a = 0x80, .p = N | C}, 0x80, 8},
    // SRE: LSR, then EOR.
    {"SRE zp", 0x47, zp, {.a = 0xff}, 0x01, {.a = 0xff, .p = N | C}, 0x00, 5},
    {"SRE zp,X", 0x57, zpx, {.a = 0x40, .x = 0x50}, 0x80, {.a = 0x00, .p = Z}, 0x40, 6},
    {"SRE abs", 0x4f, ab, {.a = 0x00}, 0xfe, {.a = 0x7f, .p = 0}, 0x7f, 6},
    {"SRE abs,X", 0x5f, abx, {.a = 0x80, .x = 0x10}, 0x03, {.a = 0x81, .p = N | C}, 0x01, 7},
    {"SRE abs,Y", 0x5b, aby, {.a = 0x01, .y = 0x10}, 0x02, {.a = 0x00, .p = Z}, 0x01, 7},
    {"SRE (zp,X)", 0x43, izx, {.a = 0x0f, .x = 0x05}, 0x1e, {.a = 0x00, .p = Z}, 0x0f, 8},
    {"SRE (zp),Y", 0x53, izy, {.a = 0xaa, .y = 0x10}, 0xaa, {.a = 0xff, .p = N}, 0x55, 8},
    // RRA: ROR, then ADC with ROR's carry.
    {"RRA zp", 0x67, zp, {.a = 0x10}, 0x02, {.a = 0x11, .p = 0}, 0x01, 5},
    {"RRA zp,X", 0x77, zpx, {.a = 0x10, .x = 0x50}, 0x03, {.a = 0x12, .p = 0}, 0x01, 6},
    {"RRA abs", 0x6f, ab, {.a = 0x7f, .p = C}, 0x00, {.a = 0xff, .p = N}, 0x80, 6},
    {"RRA abs,X", 0x7f, abx, {.a = 0xff, .x = 0x10}, 0x02, {.a = 0x00, .p = Z | C}, 0x01, 7},
    {"RRA abs,Y", 0x7b, aby, {.a = 0x40, .y = 0x10, .p = C}, 0x80, {.a = 0x00, .p = Z | C}, 0xc0, 7},
    {"RRA (zp,X)", 0x63, izx, {.a = 0x50, .x = 0x05}, 0xa0, {.a = 0xa0, .p = N | V}, 0x50, 8},
    {"RRA (zp),Y", 0x73, izy, {.a = 0x00, .y = 0x10}, 0x00, {.a = 0x00, .p = Z}, 0x00, 8},
    {"RRA zp decimal", 0x67, zp, {.a = 0x09, .p = D}, 0x02, {.a = 0x10, .p = D}, 0x01, 5},
    // DCP: DEC, then CMP.
    {"DCP zp", 0xc7, zp, {.a = 0x40}, 0x41, {.p = Z | C}, 0x40, 5},
    {"DCP zp,X", 0xd7, zpx, {.a = 0x10, .x = 0x50}, 0x00, {.p = 0}, 0xff, 6},
    {"DCP abs", 0xcf, ab, {.a = 0x80}, 0x01, {.p = N | C}, 0x00, 6},
    {"DCP abs,X", 0xdf, abx, {.a = 0x05, .x = 0x10}, 0x07, {.p = N}, 0x06, 7},
    {"DCP abs,Y", 0xdb, aby, {.a = 0xff, .y = 0x10}, 0xff, {.p = C}, 0xfe, 7},
    {"DCP (zp,X)", 0xc3, izx, {.a = 0x00, .x = 0x05}, 0x01, {.p = Z | C}, 0x00, 8},
    {"DCP (zp),Y", 0xd3, izy, {.a = 0x7f, .y = 0x10}, 0x81, {.p = N}, 0x80, 8},
    // ISC: INC, then SBC.
    {"ISC zp", 0xe7, zp, {.a = 0x10, .p = C}, 0x0f, {.a = 0x00, .p = Z | C}, 0x10, 5},
    {"ISC zp,X", 0xf7, zpx, {.a = 0x00, .x = 0x50, .p = C}, 0x00, {.a = 0xff, .p = N}, 0x01, 6},
    {"ISC abs", 0xef, ab, {.a = 0x80, .p = C}, 0x00, {.a = 0x7f, .p = V | C}, 0x01, 6},
    {"ISC abs,X", 0xff, abx, {.a = 0x05, .x = 0x10}, 0xff, {.a = 0x04, .p = C}, 0x00, 7},
    {"ISC abs,Y", 0xfb, aby, {.a = 0x50, .y = 0x10, .p = C}, 0x1f, {.a = 0x30, .p = C}, 0x20, 7},
    {"ISC (zp,X)", 0xe3, izx, {.a = 0x00, .x = 0x05, .p = C}, 0x7f, {.a = 0x80, .p = N | V}, 0x80, 8},
    {"ISC (zp),Y", 0xf3, izy, {.a = 0xff, .y = 0x10, .p = C}, 0xfe, {.a = 0x00, .p = Z | C}, 0xff, 8},
    {"ISC zp decimal", 0xe7, zp, {.a = 0x20, .p = D | C}, 0x08, {.a = 0x11, .p = D | C}, 0x09, 5},
    // SAX stores A & X; LAX loads A and X.
    {"SAX zp", 0x87, zp, {.a = 0xf0, .x = 0x3c, .p = N | Z}, 0xee, {.p = N | Z}, 0x30, 3},
    {"SAX zp,Y", 0x97, zpy, {.a = 0xff, .x = 0x0f, .y = 0x50}, 0xee, {.p = 0}, 0x0f, 4},
    {"SAX abs", 0x8f, ab, {.a = 0x81, .x = 0xc3}, 0xee, {.p = 0}, 0x81, 4},
    {"SAX (zp,X)", 0x83, izx, {.a = 0xff, .x = 0x05}, 0xee, {.p = 0}, 0x05, 6},
    {"LAX zp", 0xa7, zp, {.a = 0x01, .x = 0x02}, 0x80, {.a = 0x80, .x = 0x80, .p = N}, {}, 3},
    {"LAX zp,Y", 0xb7, zpy, {.a = 0x01, .x = 0x02, .y = 0x50}, 0x00, {.a = 0x00, .x = 0x00, .p = Z}, {}, 4},
    {"LAX abs", 0xaf, ab, {}, 0x7f, {.a = 0x7f, .x = 0x7f, .p = 0}, {}, 4},
    {"LAX abs,Y", 0xbf, aby, {.y = 0x10}, 0xff, {.a = 0xff, .x = 0xff, .p = N}, {}, 4},
    {"LAX (zp,X)", 0xa3, izx, {.x = 0x05}, 0x42, {.a = 0x42, .x = 0x42, .p = 0}, {}, 6},
    {"LAX (zp),Y", 0xb3, izy, {.y = 0x10}, 0x81, {.a = 0x81, .x = 0x81, .p = N}, {}, 5},
    // The immediate combinations.
    {"ANC #", 0x0b, imm, {.a = 0xff}, 0x80, {.a = 0x80, .p = N | C}, {}, 2},
    {"ANC # ($2b)", 0x2b, imm, {.a = 0xff, .p = C}, 0x7f, {.a = 0x7f, .p = 0}, {}, 2},
    {"ANC # zero", 0x0b, imm, {.a = 0x0f}, 0xf0, {.a = 0x00, .p = Z}, {}, 2},
    {"ALR #", 0x4b, imm, {.a = 0xff}, 0x03, {.a = 0x01, .p = C}, {}, 2},
    {"ALR # zero", 0x4b, imm, {.a = 0xff, .p = N}, 0x01, {.a = 0x00, .p = Z | C}, {}, 2},
    {"ARR #", 0x6b, imm, {.a = 0xff, .p = C}, 0xff, {.a = 0xff, .p = N | C}, {}, 2},
    {"ARR # overflow", 0x6b, imm, {.a = 0xff}, 0x40, {.a = 0x20, .p = V}, {}, 2},
    {"ARR # carry", 0x6b, imm, {.a = 0xc0}, 0xff, {.a = 0x60, .p = C}, {}, 2},
    {"ARR # decimal corrected", 0x6b, imm, {.a = 0xff, .p = D}, 0xff, {.a = 0xd5, .p = D | C}, {}, 2},
    {"ARR # decimal uncorrected", 0x6b, imm, {.a = 0xff, .p = D | C}, 0x22, {.a = 0x91, .p = D | N}, {}, 2},
    {"ANE #", 0x8b, imm, {.a = 0x00, .x = 0xff}, 0xff, {.a = 0xef, .p = N}, {}, 2},
    {"ANE # masked by X", 0x8b, imm, {.a = 0x10, .x = 0x0f}, 0xff, {.a = 0x0f, .p = 0}, {}, 2},
    {"LXA #", 0xab, imm, {.a = 0x00, .x = 0x55}, 0xff, {.a = 0xee, .x = 0xee, .p = N}, {}, 2},
    {"LXA # zero", 0xab, imm, {.a = 0x11, .x = 0x55}, 0x00, {.a = 0x00, .x = 0x00, .p = Z}, {}, 2},
    {"SBX #", 0xcb, imm, {.a = 0xff, .x = 0x0f}, 0x05, {.x = 0x0a, .p = C}, {}, 2},
    {"SBX # ignores the carry", 0xcb, imm, {.a = 0xf0, .x = 0x3c, .p = C}, 0x31, {.x = 0xff, .p = N}, {}, 2},
    {"SBX # binary in decimal mode", 0xcb, imm, {.a = 0xff, .x = 0x10, .p = D}, 0x01, {.x = 0x0f, .p = D | C}, {}, 2},
    {"LAS abs,Y", 0xbb, aby, {.y = 0x10, .sp = 0xf3}, 0x3e, {.a = 0x32, .x = 0x32, .sp = 0x32, .p = 0}, {}, 4},
    {"LAS abs,Y negative", 0xbb, aby, {.y = 0x10, .sp = 0xff}, 0x80, {.a = 0x80, .x = 0x80, .sp = 0x80, .p = N}, {}, 4},
    // The stores ANDed with the base's high byte ($12) + 1, within the page.
    {"SHA abs,Y", 0x9f, aby, {.a = 0xff, .x = 0xff, .y = 0x10}, 0xee, {.p = 0}, 0x13, 5},
    {"SHA (zp),Y", 0x93, izy, {.a = 0xf1, .x = 0x3f, .y = 0x10}, 0xee, {.p = 0}, 0x11, 6},
    {"SHX abs,Y", 0x9e, aby, {.x = 0xff, .y = 0x10}, 0xee, {.p = 0}, 0x13, 5},
    {"SHY abs,X", 0x9c, abx, {.x = 0x10, .y = 0x0e}, 0xee, {.p = 0}, 0x02, 5},
    {"TAS abs,Y", 0x9b, aby, {.a = 0xf7, .x = 0x3f, .y = 0x10}, 0xee, {.sp = 0x37, .p = 0}, 0x13, 5},
    // The NOPs: their operand bytes and cycles, nothing else.
    {"NOP $1a", 0x1a, imp, {.a = 0x12, .p = C | Z}, 0, {.p = C | Z}, {}, 2},
    {"NOP $3a", 0x3a, imp, {.a = 0x12, .p = N}, 0, {.p = N}, {}, 2},
    {"NOP $5a", 0x5a, imp, {.a = 0x12, .p = V}, 0, {.p = V}, {}, 2},
    {"NOP $7a", 0x7a, imp, {.a = 0x12, .p = D}, 0, {.p = D}, {}, 2},
    {"NOP $da", 0xda, imp, {.a = 0x12, .p = I}, 0, {.p = I}, {}, 2},
    {"NOP $fa", 0xfa, imp, {.a = 0x12}, 0, {.p = 0}, {}, 2},
    {"NOP # $80", 0x80, imm, {.a = 0x12}, 0xff, {.p = 0}, {}, 2},
    {"NOP # $82", 0x82, imm, {.a = 0x12}, 0x00, {.p = 0}, {}, 2},
    {"NOP # $89", 0x89, imm, {.a = 0x12, .p = Z}, 0x00, {.p = Z}, {}, 2},
    {"NOP # $c2", 0xc2, imm, {.a = 0x12}, 0x80, {.p = 0}, {}, 2},
    {"NOP # $e2", 0xe2, imm, {.a = 0x12}, 0x12, {.p = 0}, {}, 2},
    {"NOP zp $04", 0x04, zp, {}, 0x80, {.p = 0}, {}, 3},
    {"NOP zp $44", 0x44, zp, {}, 0x00, {.p = 0}, {}, 3},
    {"NOP zp $64", 0x64, zp, {.p = N}, 0x00, {.p = N}, {}, 3},
    {"NOP zp,X $14", 0x14, zpx, {.x = 0x50}, 0x00, {.p = 0}, {}, 4},
    {"NOP zp,X $34", 0x34, zpx, {.x = 0x50}, 0x80, {.p = 0}, {}, 4},
    {"NOP zp,X $54", 0x54, zpx, {.x = 0x50}, 0x00, {.p = 0}, {}, 4},
    {"NOP zp,X $74", 0x74, zpx, {.x = 0x50}, 0x00, {.p = 0}, {}, 4},
    {"NOP zp,X $d4", 0xd4, zpx, {.x = 0x50}, 0x00, {.p = 0}, {}, 4},
    {"NOP zp,X $f4", 0xf4, zpx, {.x = 0x50}, 0x00, {.p = 0}, {}, 4},
    {"NOP abs $0c", 0x0c, ab, {}, 0x00, {.p = 0}, {}, 4},
    {"NOP abs,X $1c", 0x1c, abx, {.x = 0x10}, 0x00, {.p = 0}, {}, 4},
    {"NOP abs,X $3c", 0x3c, abx, {.x = 0x10}, 0x80, {.p = 0}, {}, 4},
    {"NOP abs,X $5c", 0x5c, abx, {.x = 0x10}, 0x00, {.p = 0}, {}, 4},
    {"NOP abs,X $7c", 0x7c, abx, {.x = 0x10}, 0x00, {.p = 0}, {}, 4},
    {"NOP abs,X $dc", 0xdc, abx, {.x = 0x10}, 0x00, {.p = 0}, {}, 4},
    {"NOP abs,X $fc", 0xfc, abx, {.x = 0x10}, 0x00, {.p = 0}, {}, 4},
};
// clang-format on

std::uint8_t minus(std::uint16_t value, std::uint8_t index) {
    // The subtraction is done in int and may go below zero; the mask then gives the byte that
    // wraps back to the target. $40 - $50 is -$10, which becomes $f0.
    return static_cast<std::uint8_t>((value - index) & 0xff);
}

// The defaults stand for an operand that is in a register or in the code; address means nothing
// unless is_in_memory is true.
struct placed_operand {
    std::uint16_t address = 0;
    bool is_in_memory = false;
};

// Writes the opcode, its operand bytes and any pointer, and puts the
// operand where the mode reaches it.
placed_operand place(const opcode_case& row, ram_bus& bus) {
    const std::uint8_t opcode = row.opcode;
    const std::uint8_t x = row.before.x;
    const std::uint8_t y = row.before.y;
    // Worked out for every row but used only by the abs,X case, so an X of $ff in a row such as
    // INX does not matter. With X = $10 the base is $12e4.
    const std::uint16_t indexed_base_x = static_cast<std::uint16_t>(absolute_target - x);
    // Serves both abs,Y, where it goes into the code, and (zp),Y, where it goes into the pointer.
    const std::uint16_t indexed_base_y = static_cast<std::uint16_t>(absolute_target - y);
    // The 6502 stores addresses low byte first, so each use below puts low() before high().
    const auto low = [](std::uint16_t word) {
        return static_cast<std::uint8_t>(word & 0xff);
    };
    const auto high = [](std::uint16_t word) {
        return static_cast<std::uint8_t>(word >> 8);
    };
    // Right as it stands for the absolute and indirect modes; the zero-page cases replace the
    // address.
    placed_operand placed{.address = absolute_target, .is_in_memory = true};
    switch (row.addressing) {
    case mode::implied:
    case mode::accumulator:
        bus.load(code_address, {opcode});
        // Returns before the operand is written, so the row's filler value never reaches memory.
        return {};
    case mode::immediate:
        bus.load(code_address, {opcode, row.operand});
        // The operand is already in the code. Going on to the shared write would put a second copy
        // at $12f4.
        return {};
    case mode::zp:
        bus.load(code_address, {opcode, zero_page_target});
        placed.address = zero_page_target;
        break;
    case mode::zp_x:
        // For X = $50 this lays down $f0, so the row also proves that the sum wraps inside page
        // zero.
        bus.load(code_address, {opcode, minus(zero_page_target, x)});
        placed.address = zero_page_target;
        break;
    case mode::zp_y:
        bus.load(code_address, {opcode, minus(zero_page_target, y)});
        placed.address = zero_page_target;
        break;
    case mode::abs:
        bus.load(code_address, {opcode, low(absolute_target), high(absolute_target)});
        break;
    case mode::abs_x:
        // Both bytes come from the reduced base. Taking the high byte from the target would go
        // wrong as soon as an index borrowed from it.
        bus.load(code_address, {opcode, low(indexed_base_x), high(indexed_base_x)});
        break;
    case mode::abs_y:
        bus.load(code_address, {opcode, low(indexed_base_y), high(indexed_base_y)});
        break;
    case mode::ind_x:
        // The index is taken off the pointer's address here, and the pointer itself holds the full
        // target.
        bus.load(code_address, {opcode, minus(indexed_indirect_pointer, x)});
        bus.load(indexed_indirect_pointer, {low(absolute_target), high(absolute_target)});
        break;
    case mode::ind_y:
        bus.load(code_address, {opcode, indirect_indexed_pointer});
        // The other way round from (zp,X): the operand byte is the plain pointer address, and the
        // index is taken off the address stored there.
        bus.load(indirect_indexed_pointer, {low(indexed_base_y), high(indexed_base_y)});
        break;
    }
    // Shared by all the modes that break out of the switch. $0040 and $12f4 lie apart from the
    // code and both pointers, so this write cannot damage what was just laid down.
    bus.memory[placed.address] = row.operand;
    return placed;
}

// Counts the bytes after the opcode, which gives the expected PC: an immediate at $0200 ends at
// $0202, an absolute at $0203.
unsigned operand_length(mode addressing) {
    switch (addressing) {
    case mode::implied:
    case mode::accumulator:
        return 0;
    case mode::abs:
    case mode::abs_x:
    case mode::abs_y:
        return 2;
    // Covers immediate, the zero-page modes and both indirect modes, each of which has a single
    // operand byte.
    default:
        return 1;
    }
}

// One step is enough for a row, as no opcode in the table is a jump or a branch.
TEST(CpuOpcodeResults, EveryOpcodeLeavesItsRegistersFlagsAndMemory) {
    for (const opcode_case& row : opcode_cases) {
        SCOPED_TRACE(row.name);
        ram_bus bus;
        const placed_operand placed = place(row, bus);
        // Copied after place() and before the step, so code, pointers and operand count as
        // unchanged and only the instruction's own writes can differ.
        std::array<std::uint8_t, 0x10000> expected_memory = bus.memory;
        if (row.stored.has_value()) {
            // A stored byte in a row with no memory operand is a mistake in the table. Without
            // this check it would be expected at address 0, the default. A failure ends the whole
            // test, not just the row.
            ASSERT_TRUE(placed.is_in_memory);
            expected_memory[placed.address] = *row.stored;
        }
        const start_registers& b = row.before;
        // Bit 5 is ORed in here and again in the expected P, which lets the rows leave it out.
        cpu_6510 cpu({.a = b.a,
                      .x = b.x,
                      .y = b.y,
                      .sp = b.sp,
                      .pc = code_address,
                      .p = static_cast<std::uint8_t>(b.p | cpu_flag::unused)});
        const step_outcome outcome = cpu.step(bus);
        EXPECT_EQ(outcome.kind, step_kind::instruction);
        EXPECT_EQ(outcome.opcode, row.opcode);
        EXPECT_EQ(outcome.cycles, row.cycles);
        // Checks the reported cycles against the bus itself, since every cycle is one access. It
        // relies on place() adding nothing to the access log.
        EXPECT_EQ(bus.accesses.size(), row.cycles);
        const end_registers& e = row.after;
        // Registers that the row leaves out fall back to their start values, so an unwanted change
        // to one fails just as a wrong result does.
        const cpu_registers expected{
            .a = e.a.value_or(b.a),
            .x = e.x.value_or(b.x),
            .y = e.y.value_or(b.y),
            .sp = e.sp.value_or(b.sp),
            .pc = static_cast<std::uint16_t>(code_address + 1 + operand_length(row.addressing)),
            .p = static_cast<std::uint8_t>(e.p | cpu_flag::unused),
        };
        const cpu_registers& actual = cpu.registers();
        // Compared one by one, so that a failure names the register that is wrong.
        EXPECT_EQ(actual.a, expected.a);
        EXPECT_EQ(actual.x, expected.x);
        EXPECT_EQ(actual.y, expected.y);
        EXPECT_EQ(actual.sp, expected.sp);
        EXPECT_EQ(actual.pc, expected.pc);
        // Printed in hex as well, where each flag can be read off as a bit.
        EXPECT_EQ(actual.p, expected.p) << std::hex << "p $" << unsigned{actual.p} << ", expected $"
                                        << unsigned{expected.p};
        // Covers the stack, the code and both pointers too, so a store to a wrong address shows
        // up. Only final contents are compared: the first write of a read-modify-write, which puts
        // the old byte back, leaves no trace here.
        for (std::size_t address = 0; address < expected_memory.size(); ++address) {
            if (bus.memory[address] != expected_memory[address]) {
                ADD_FAILURE() << std::hex << "memory $" << address << " holds $" << unsigned{bus.memory[address]}
                              << ", expected $" << unsigned{expected_memory[address]};
                // Reports the first wrong byte of a row only; the loop over the rows goes on.
                break;
            }
        }
    }
}

// ANE and LXA OR A with the chip's own constant, which the caller gives.
TEST(CpuOpcodeResults, UnstableOpcodesUseTheGivenConstants) {
    // Flags are left out, since the main table already checks them for these opcodes with the
    // default constants.
    struct constant_case {
        const char* name;
        std::uint8_t opcode;
        // Each case gives the opcode that is not under test the opposite constant, so a core that
        // mixed up the two would fail.
        unstable_opcode_constants constants;
        std::uint8_t a_after;
        // ANE leaves X at $3c, while LXA loads it with the same value as A.
        std::uint8_t x_after;
    };
    // With A = 0 the constant alone decides what gets through. ANE then masks with X and the
    // operand: $ff & $3c & $35 = $34. LXA masks with the operand only, so $ff gives $35. A
    // constant of $00 gives 0 in both.
    const constant_case cases[] = {
        {"ANE with $00", 0x8b, {.ane = 0x00, .lxa = 0xff}, 0x00, 0x3c},
        {"ANE with $ff", 0x8b, {.ane = 0xff, .lxa = 0x00}, 0x34, 0x3c},
        {"LXA with $00", 0xab, {.ane = 0xff, .lxa = 0x00}, 0x00, 0x00},
        {"LXA with $ff", 0xab, {.ane = 0x00, .lxa = 0xff}, 0x35, 0x35},
    };
    for (const constant_case& row : cases) {
        SCOPED_TRACE(row.name);
        ram_bus bus;
        bus.load(code_address, {row.opcode, 0x35});
        // A must be zero here: any bit already set in A would get through the OR whatever the
        // constant is.
        cpu_6510 cpu({.a = 0x00, .x = 0x3c, .pc = code_address, .p = cpu_flag::unused}, row.constants);
        cpu.step(bus);
        EXPECT_EQ(cpu.registers().a, row.a_after);
        EXPECT_EQ(cpu.registers().x, row.x_after);
    }
}

// Each branch on its flag set and clear, the other flags opposite: taken,
// it costs 3 cycles within the page; not taken, 2.
TEST(CpuOpcodeResults, EachBranchTestsItsOwnFlag) {
    struct branch_case {
        const char* name;
        std::uint8_t opcode;
        // Like the main table, leaves out bit 5, which is added when the CPU is built.
        std::uint8_t p;
        bool is_taken;
    };
    // When the tested flag is clear the other three are set, and when it is set they are clear. A
    // branch that looked at the wrong flag would therefore go the wrong way in both of its rows.
    const branch_case cases[] = {
        {"BPL on N clear", 0x10, Z | C | V, true}, {"BPL on N set", 0x10, N, false},
        {"BMI on N set", 0x30, N, true},           {"BMI on N clear", 0x30, Z | C | V, false},
        {"BVC on V clear", 0x50, N | Z | C, true}, {"BVC on V set", 0x50, V, false},
        {"BVS on V set", 0x70, V, true},           {"BVS on V clear", 0x70, N | Z | C, false},
        {"BCC on C clear", 0x90, N | Z | V, true}, {"BCC on C set", 0x90, C, false},
        {"BCS on C set", 0xb0, C, true},           {"BCS on C clear", 0xb0, N | Z | V, false},
        {"BNE on Z clear", 0xd0, N | C | V, true}, {"BNE on Z set", 0xd0, Z, false},
        {"BEQ on Z set", 0xf0, Z, true},           {"BEQ on Z clear", 0xf0, N | C | V, false},
    };
    for (const branch_case& row : cases) {
        SCOPED_TRACE(row.name);
        ram_bus bus;
        // The offset counts from the byte after the branch: $0202 + $10 = $0212, still in page
        // $02, so a taken branch needs no fourth cycle.
        bus.load(code_address, {row.opcode, 0x10});
        cpu_6510 cpu({.pc = code_address, .p = static_cast<std::uint8_t>(row.p | cpu_flag::unused)});
        const step_outcome outcome = cpu.step(bus);
        EXPECT_EQ(outcome.cycles, row.is_taken ? 3u : 2u);
        // Not taken, PC simply moves past the two bytes of the branch.
        EXPECT_EQ(cpu.registers().pc, row.is_taken ? 0x0212 : 0x0202);
        // A branch reads a flag but changes none, taken or not.
        EXPECT_EQ(cpu.registers().p, row.p | cpu_flag::unused);
    }
}

}  // namespace
}  // namespace memlens
