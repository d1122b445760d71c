// When the CPU enters an interrupt: IRQ as a level while I is clear, NMI on
// a rising edge, both polled before an instruction's last cycle; the
// one-instruction delay of CLI and PLP, the taken branch that does not
// poll again, NMI taking over an IRQ's or BRK's sequence; BRK and RTI; and
// the JAM opcodes that stop the chip.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/cpu_6510.h"
#include "machine/testing/ram_bus.h"

namespace memlens {
namespace {

// Steps cpu_6510 through short programs on a RAM bus whose access hook moves the interrupt lines
// in the middle of a step, and checks where the CPU leaves the program for a handler. One
// table-driven test covers the timing: a row gives the code, the start state and the accesses at
// which lines change, then the steps expected in order and the PC they end on. Separate tests take
// apart one sequence's bus accesses, BRK with RTI, the starting P and a jammed CPU. Accesses are
// counted over the whole row, so a change's number depends on the cycles of the steps before it.
constexpr std::uint8_t C = cpu_flag::carry;
constexpr std::uint8_t Z = cpu_flag::zero;
constexpr std::uint8_t I = cpu_flag::interrupt_disable;
// Appears only in expected stack bytes: BRK pushes P with this bit set, while IRQ and NMI push it
// clear.
constexpr std::uint8_t B = cpu_flag::brk;
// Belongs in every P compared here, since the core keeps bit 5 set in its register and pushes it
// set.
constexpr std::uint8_t U = cpu_flag::unused;

// The handlers: NOPs at $3000 (IRQ and BRK) and $4000 (NMI); the program
// runs in NOPs from $0200 to $03ff around the row's code.
constexpr std::uint16_t irq_handler = 0x3000;
// Kept apart from irq_handler so that the final PC alone tells which vector was fetched.
constexpr std::uint16_t nmi_handler = 0x4000;
// One byte and two cycles, so each NOP run moves PC by one and uses up two access numbers.
constexpr std::uint8_t nop = 0xea;

enum class line { irq, nmi };

// Made within the bus access of that number (counted from 0 over the
// whole run), after the access, as a chip changes its line.
struct line_change {
    // After a leading NOP (accesses 0 and 1), an interrupt's two reads at PC are 2 and 3, its
    // pushes 4 to 6 and its vector fetch 7 and 8. An NMI at 4 therefore still redirects an IRQ's
    // sequence, while one at 7 has to wait.
    std::size_t access;
    line which;
    // False releases the line. An NMI row needs a release before it can make a second rising edge,
    // as in the changes at accesses 0, 2 and 3.
    bool is_asserted;
};

struct expected_step {
    step_kind kind;
    // An interrupt reports 0, which is also BRK's opcode, so only kind tells the two apart.
    std::uint8_t opcode;
    unsigned cycles;
};

// Each field has a default, so a row names just what its case turns on.
struct interrupt_case {
    const char* name = "";
    std::uint16_t code_address = 0x0200;
    std::vector<std::uint8_t> code = {};
    std::uint8_t p = U;
    // From $fd an entry pushes to $01fd, $01fc and $01fb. Rows that pull first start lower, PLP at
    // $fc and RTI at $fa, so that S is back at $fd when the interrupt comes.
    std::uint8_t sp = 0xfd;
    // Bytes on the stack above S, from $0100 + S + 1 on.
    std::vector<std::uint8_t> stack = {};
    bool is_irq_asserted_at_start = false;
    std::vector<line_change> changes = {};
    // The number of entries is also the number of times the CPU is stepped.
    std::vector<expected_step> steps = {};
    // PC after the last step. A handler's address plus n means that n of its NOPs have run; the
    // bare address means that the last step was the entry itself.
    std::uint16_t pc_after = 0;
    // The P byte that the last entry pushed (S was $fd at its start).
    std::optional<std::uint8_t> pushed_p = std::nullopt;
};

constexpr step_kind instruction = step_kind::instruction;
constexpr step_kind interrupt = step_kind::interrupt;

// The branch rows differ in one access. BNE with offset 0 reads its opcode at 0 and its operand at
// 1, then takes a third cycle: an IRQ raised at 0 enters next, one raised at 1 lets a NOP run
// first. From $02f0 with offset $20 the target is $0312, a page on, which adds a fourth cycle with
// a poll of its own, so an IRQ raised at 2 still enters at once.
const interrupt_case interrupt_cases[] = {
    {.name = "IRQ asserted in an instruction's first cycle enters after it",
     .code = {nop},
     .changes = {{0, line::irq, true}},
     .steps = {{instruction, nop, 2}, {interrupt, 0, 7}, {instruction, nop, 2}},
     .pc_after = irq_handler + 1,
     .pushed_p = U},
    {.name = "IRQ asserted in an instruction's last cycle waits for the next one",
     .code = {nop},
     .changes = {{1, line::irq, true}},
     .steps = {{instruction, nop, 2}, {instruction, nop, 2}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U},
    {.name = "IRQ is not taken while I is set",
     .code = {nop},
     .p = U | I,
     .is_irq_asserted_at_start = true,
     .steps = {{instruction, nop, 2}, {instruction, nop, 2}, {instruction, nop, 2}},
     .pc_after = 0x0203},
    {.name = "IRQ asserted before the first step enters at once",
     .code = {nop},
     .is_irq_asserted_at_start = true,
     .steps = {{interrupt, 0, 7}, {instruction, nop, 2}},
     .pc_after = irq_handler + 1,
     .pushed_p = U},
    {.name = "CLI lets one more instruction run before the IRQ",
     .code = {0x58},
     .p = U | I,
     .is_irq_asserted_at_start = true,
     .steps = {{instruction, 0x58, 2}, {instruction, nop, 2}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U},
    {.name = "PLP that clears I lets one more instruction run before the IRQ",
     .code = {0x28},
     .p = U | I,
     .sp = 0xfc,
     .stack = {0x00},
     .is_irq_asserted_at_start = true,
     .steps = {{instruction, 0x28, 4}, {instruction, nop, 2}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U},
    {.name = "SEI still takes the IRQ seen before its last cycle, pushing I set",
     .code = {0x78},
     .changes = {{0, line::irq, true}},
     .steps = {{instruction, 0x78, 2}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U | I},
    {.name = "RTI that clears I takes the IRQ at once",
     .code = {0x40},
     .p = U | I,
     .sp = 0xfa,
     .stack = {0x00, 0x10, 0x02},
     .is_irq_asserted_at_start = true,
     .steps = {{instruction, 0x40, 6}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U},
    {.name = "NMI is taken once on its rising edge, I set or not",
     .code = {nop},
     .p = U | I,
     .changes = {{0, line::nmi, true}},
     .steps = {{instruction, nop, 2}, {interrupt, 0, 7}, {instruction, nop, 2}, {instruction, nop, 2}},
     .pc_after = nmi_handler + 2,
     .pushed_p = U | I},
    {.name = "NMI released and asserted again during its sequence is taken again",
     .code = {nop},
     .changes = {{0, line::nmi, true}, {2, line::nmi, false}, {3, line::nmi, true}},
     .steps = {{instruction, nop, 2}, {interrupt, 0, 7}, {instruction, nop, 2}, {interrupt, 0, 7}},
     .pc_after = nmi_handler},
    {.name = "NMI wins over IRQ",
     .code = {nop},
     .changes = {{0, line::irq, true}, {0, line::nmi, true}},
     .steps = {{instruction, nop, 2}, {interrupt, 0, 7}, {instruction, nop, 2}},
     .pc_after = nmi_handler + 1,
     .pushed_p = U},
    {.name = "NMI during an IRQ's pushes takes the NMI vector",
     .code = {nop},
     .changes = {{0, line::irq, true}, {4, line::nmi, true}},
     .steps = {{instruction, nop, 2}, {interrupt, 0, 7}, {instruction, nop, 2}, {instruction, nop, 2}},
     .pc_after = nmi_handler + 2,
     .pushed_p = U},
    {.name = "NMI during an IRQ's vector fetch follows the handler's first instruction",
     .code = {nop},
     .changes = {{0, line::irq, true}, {7, line::nmi, true}},
     .steps = {{instruction, nop, 2}, {interrupt, 0, 7}, {instruction, nop, 2}, {interrupt, 0, 7}},
     .pc_after = nmi_handler},
    {.name = "NMI during BRK's pushes takes the NMI vector with B pushed",
     .code = {0x00, 0xff},
     .changes = {{1, line::nmi, true}},
     .steps = {{instruction, 0x00, 7}, {instruction, nop, 2}},
     .pc_after = nmi_handler + 1,
     .pushed_p = U | B},
    {.name = "NMI during BRK's vector fetch follows the handler's first instruction",
     .code = {0x00, 0xff},
     .changes = {{5, line::nmi, true}},
     .steps = {{instruction, 0x00, 7}, {instruction, nop, 2}, {interrupt, 0, 7}},
     .pc_after = nmi_handler},
    {.name = "A branch not taken polls before its operand",
     .code = {0xd0, 0x00},
     .p = U | Z,
     .changes = {{0, line::irq, true}},
     .steps = {{instruction, 0xd0, 2}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U | Z},
    {.name = "A taken branch takes an IRQ seen before its operand",
     .code = {0xd0, 0x00},
     .changes = {{0, line::irq, true}},
     .steps = {{instruction, 0xd0, 3}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U},
    {.name = "A taken branch within its page does not poll before its last cycle",
     .code = {0xd0, 0x00},
     .changes = {{1, line::irq, true}},
     .steps = {{instruction, 0xd0, 3}, {instruction, nop, 2}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U},
    {.name = "A taken branch across a page polls before its last cycle",
     .code_address = 0x02f0,
     .code = {0xd0, 0x20},
     .changes = {{2, line::irq, true}},
     .steps = {{instruction, 0xd0, 4}, {interrupt, 0, 7}},
     .pc_after = irq_handler,
     .pushed_p = U},
};

// Addresses do not wrap here: from + count must stay within the 64K array.
void fill(ram_bus& bus, std::uint16_t from, std::size_t count, std::uint8_t value) {
    for (std::size_t offset = 0; offset < count; ++offset) {
        bus.memory[from + offset] = value;
    }
}

// Every row gets a new bus and CPU, so no pending edge, line level or access count carries over to
// the next.
TEST(CpuInterrupt, EntersWhereTheChipPolls) {
    for (const interrupt_case& row : interrupt_cases) {
        SCOPED_TRACE(row.name);
        ram_bus bus;
        // Filled before the row's code is laid over it, so that execution finds NOPs wherever a
        // row leads: after its code, at RTI's $0210 or at the branch target $0312.
        fill(bus, 0x0200, 0x0200, nop);
        fill(bus, irq_handler, 0x0100, nop);
        fill(bus, nmi_handler, 0x0100, nop);
        // Three little-endian vectors: NMI at $fffa gives $4000, reset at $fffc stays 0 as it is
        // not used, and IRQ/BRK at $fffe gives $3000.
        bus.load(0xfffa, {0x00, 0x40, 0x00, 0x00, 0x00, 0x30});
        for (std::size_t index = 0; index < row.code.size(); ++index) {
            bus.memory[row.code_address + index] = row.code[index];
        }
        for (std::size_t index = 0; index < row.stack.size(); ++index) {
            // The first byte is the one pulled first. RTI's row with S = $fa puts P at $01fb, then
            // PC's low and high bytes at $01fc and $01fd.
            bus.memory[0x0100 + row.sp + 1 + index] = row.stack[index];
        }
        cpu_6510 cpu({.sp = row.sp, .pc = row.code_address, .p = row.p});
        // Must come before the first step, which has no earlier poll and goes by the lines as they
        // stand.
        cpu.set_irq_line(row.is_irq_asserted_at_start);
        // Installed once cpu exists, because the hook captures it by reference and calls back into
        // it while step() is still running.
        bus.on_access = [&](std::size_t access) {
            // Goes through all the changes without stopping at a match, since one access may move
            // both lines, as in the row where NMI wins over IRQ.
            for (const line_change& change : row.changes) {
                if (change.access != access) {
                    continue;
                }
                if (change.which == line::irq) {
                    cpu.set_irq_line(change.is_asserted);
                } else {
                    cpu.set_nmi_line(change.is_asserted);
                }
            }
        };
        for (std::size_t index = 0; index < row.steps.size(); ++index) {
            SCOPED_TRACE(testing::Message() << "step " << index);
            const step_outcome outcome = cpu.step(bus);
            EXPECT_EQ(outcome.kind, row.steps[index].kind);
            EXPECT_EQ(outcome.opcode, row.steps[index].opcode);
            EXPECT_EQ(outcome.cycles, row.steps[index].cycles);
        }
        EXPECT_EQ(cpu.registers().pc, row.pc_after);
        if (row.pushed_p.has_value()) {
            // P is the third byte an entry pushes, after PC's high and low bytes, so from S = $fd
            // it lands at $01fb.
            EXPECT_EQ(bus.memory[0x01fb], *row.pushed_p);
        }
    }
}

// Starts at $0201 so that the two pushed PC bytes, $02 and $01, differ and a swapped order would
// show. Both opening reads see the $99 there, but it is not executed and PC does not move on
// before it is pushed.
TEST(CpuInterrupt, SequenceReadsPcTwicePushesAndFetchesTheVector) {
    ram_bus bus;
    bus.load(0x0200, {nop, 0x99});
    bus.load(0xfffe, {0x00, 0x30});
    cpu_6510 cpu({.sp = 0xfd, .pc = 0x0201, .p = U | C});
    cpu.set_irq_line(true);
    const step_outcome outcome = cpu.step(bus);
    EXPECT_EQ(outcome.kind, step_kind::interrupt);
    EXPECT_EQ(outcome.opcode, 0);
    EXPECT_EQ(outcome.cycles, 7u);
    const std::vector<bus_access> expected = {
        read_of(0x0201, 0x99),   read_of(0x0201, 0x99), write_of(0x01fd, 0x02), write_of(0x01fc, 0x01),
        write_of(0x01fb, U | C), read_of(0xfffe, 0x00), read_of(0xffff, 0x30),
    };
    EXPECT_EQ(bus.accesses, expected);
    EXPECT_EQ(cpu.registers(), (cpu_registers{.sp = 0xfa, .pc = 0x3000, .p = U | I | C}));
}

// BRK at $0200 pushes $0202, skipping the byte after the opcode, and RTI resumes at exactly the
// address pulled, without the 1 that RTS adds.
TEST(CpuInterrupt, BrkReturnsThroughRtiPastItsSecondByte) {
    ram_bus bus;
    bus.load(0x0200, {0x00, 0xff, nop});
    bus.load(irq_handler, {0x40});
    bus.load(0xfffe, {0x00, 0x30});
    cpu_6510 cpu({.sp = 0xfd, .pc = 0x0200, .p = U | C});
    EXPECT_EQ(cpu.step(bus).cycles, 7u);
    EXPECT_EQ(bus.memory[0x01fb], U | B | C);
    EXPECT_EQ(cpu.registers().p, U | I | C);
    EXPECT_EQ(cpu.step(bus).cycles, 6u);
    // B exists only on the stack; I comes back clear as it was pushed.
    EXPECT_EQ(cpu.registers(), (cpu_registers{.sp = 0xfd, .pc = 0x0202, .p = U | C}));
}

TEST(CpuInterrupt, StartingStatusKeepsBitFiveAndDropsB) {
    // $df has bit 5 clear and B set. Both are turned round, giving $ef, and the other six bits
    // stay.
    const cpu_6510 cpu({.p = 0xdf});
    EXPECT_EQ(cpu.registers().p, 0xef);
}

TEST(CpuJam, StopsAndMakesNoMoreAccessesWhateverTheLines) {
    ram_bus bus;
    bus.load(0x0200, {0x92, 0x34});
    bus.load(0xfffa, {0x00, 0x40, 0x00, 0x00, 0x00, 0x30});
    cpu_6510 cpu({.pc = 0x0200, .p = U});
    EXPECT_FALSE(cpu.is_jammed());
    const step_outcome jam = cpu.step(bus);
    EXPECT_EQ(jam.kind, step_kind::jammed);
    EXPECT_EQ(jam.opcode, 0x92);
    EXPECT_EQ(jam.cycles, 2u);
    EXPECT_EQ(bus.accesses, (std::vector<bus_access>{read_of(0x0200, 0x92), read_of(0x0201, 0x34)}));
    EXPECT_TRUE(cpu.is_jammed());
    // Taken after the jamming step, which has already moved PC; from here on nothing may change.
    const cpu_registers stopped = cpu.registers();
    cpu.set_irq_line(true);
    cpu.set_nmi_line(true);
    for (int step = 0; step < 3; ++step) {
        const step_outcome later = cpu.step(bus);
        EXPECT_EQ(later.kind, step_kind::jammed);
        EXPECT_EQ(later.opcode, 0x92);
        // Later steps still report the opcode that jammed the CPU, but they cost no cycles because
        // the bus is not touched.
        EXPECT_EQ(later.cycles, 0u);
    }
    EXPECT_EQ(bus.accesses.size(), 2u);
    EXPECT_EQ(cpu.registers(), stopped);
}

}  // namespace
}  // namespace memlens
