// Every opcode's cycle count, from the 6502's documented timing: the
// number of bus accesses of one step, with and without a page crossed by
// the index.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "machine/cpu_6510.h"
#include "machine/testing/ram_bus.h"

namespace memlens {
namespace {

// Cycles of each opcode as the chip's timing charts give them, without a
// page crossing; branches not taken. 0: a JAM opcode.
// clang-format off
constexpr std::array<unsigned, 256> documented_cycles = {
//  0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f
    7, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // $0x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $1x
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // $2x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $3x
    6, 6, 0, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // $4x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $5x
    6, 6, 0, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // $6x
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $7x
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // $8x
    2, 6, 0, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // $9x
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // $ax
    2, 5, 0, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // $bx
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // $cx
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $dx
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // $ex
    2, 5, 0, 8, 4, 4, 6, 6, 2, 4, 2, 7, 4, 4, 7, 7,  // $fx
};

// 1 where an index that crosses a page costs one cycle more: the reads of
// abs,X, abs,Y and (zp),Y, the NOPs of abs,X among them. Stores and
// read-modify-writes always take that cycle, so they have 0 here.
constexpr std::array<unsigned, 256> page_crossing_penalty = {
//  0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $0x
    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0,  // $1x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $2x
    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0,  // $3x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $4x
    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0,  // $5x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $6x
    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0,  // $7x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $8x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $9x
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $ax
    0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1,  // $bx
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $cx
    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0,  // $dx
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // $ex
    0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0,  // $fx
};
// clang-format on

constexpr std::uint16_t code_address = 0x0300;

bool is_branch(unsigned opcode) {
    return (opcode & 0x1f) == 0x10;
}

// The flags under which a branch is not taken. Bits 7-6 of the opcode
// choose N, V, C or Z; bit 5 set branches when the flag is set (BMI, BVS,
// BCS, BEQ), clear when it is clear (BPL, BVC, BCC, BNE).
std::uint8_t flags_not_taking(unsigned opcode) {
    constexpr std::array<std::uint8_t, 4> tested = {cpu_flag::negative, cpu_flag::overflow, cpu_flag::carry,
                                                    cpu_flag::zero};
    const std::uint8_t flag = tested[opcode >> 6];
    const bool branches_on_set = (opcode & 0x20) != 0;
    return branches_on_set ? std::uint8_t{cpu_flag::unused} : static_cast<std::uint8_t>(cpu_flag::unused | flag);
}

// One step of the opcode with the operand bytes $f0 $20 (abs $20f0, zp
// $f0 whose pointer is $20f0 too), and X = Y = index.
unsigned cycles_of(unsigned opcode, std::uint8_t index) {
    ram_bus bus;
    bus.load(code_address, {static_cast<std::uint8_t>(opcode), 0xf0, 0x20});
    bus.load(0x00f0, {0xf0, 0x20});
    const std::uint8_t p = is_branch(opcode) ? flags_not_taking(opcode) : std::uint8_t{cpu_flag::unused};
    cpu_6510 cpu({.x = index, .y = index, .sp = 0xfd, .pc = code_address, .p = p});
    const step_outcome outcome = cpu.step(bus);
    EXPECT_EQ(outcome.cycles, bus.accesses.size());
    EXPECT_EQ(outcome.opcode, opcode);
    return outcome.cycles;
}

TEST(CpuCycleCount, EveryOpcodeWithoutPageCrossing) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        if (documented_cycles[opcode] == 0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << opcode);
        EXPECT_EQ(cycles_of(opcode, 0x01), documented_cycles[opcode]);
    }
}

TEST(CpuCycleCount, EveryOpcodeWithIndexCrossingPage) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        if (documented_cycles[opcode] == 0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << opcode);
        EXPECT_EQ(cycles_of(opcode, 0x20), documented_cycles[opcode] + page_crossing_penalty[opcode]);
    }
}

TEST(CpuCycleCount, JamOpcodesStop) {
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        if (documented_cycles[opcode] != 0) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "opcode $" << std::hex << opcode);
        ram_bus bus;
        bus.load(code_address, {static_cast<std::uint8_t>(opcode), 0xea});
        cpu_6510 cpu({.pc = code_address});
        const step_outcome jam = cpu.step(bus);
        EXPECT_EQ(jam.kind, step_kind::jammed);
        EXPECT_EQ(jam.opcode, opcode);
        EXPECT_TRUE(cpu.is_jammed());
    }
}

}  // namespace
}  // namespace memlens
