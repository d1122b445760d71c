// The C64's CPU: an NMOS 6502 core (the 6510's I/O port at $00/$01 belongs
// to the memory map, not to this core). Every documented opcode, the
// undocumented ones that programs use, decimal mode, IRQ, NMI and BRK, with
// the bus accesses of the real chip cycle by cycle.
#pragma once

#include <cstdint>

#include "machine/cpu_bus.h"

namespace memlens {

// The status register's bits.
namespace cpu_flag {
constexpr std::uint8_t carry = 0x01;
constexpr std::uint8_t zero = 0x02;
constexpr std::uint8_t interrupt_disable = 0x04;
constexpr std::uint8_t decimal = 0x08;
constexpr std::uint8_t brk = 0x10;
constexpr std::uint8_t unused = 0x20;
constexpr std::uint8_t overflow = 0x40;
constexpr std::uint8_t negative = 0x80;
}  // namespace cpu_flag

struct cpu_registers {
    std::uint8_t a = 0;
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    std::uint8_t sp = 0xff;
    std::uint16_t pc = 0;
    std::uint8_t p = cpu_flag::unused | cpu_flag::interrupt_disable;

    friend bool operator==(const cpu_registers&, const cpu_registers&) = default;
};

// The "magic" constant that the unstable opcodes ANE ($8b) and LXA ($ab)
// OR into A, which differs between chips.
struct unstable_opcode_constants {
    std::uint8_t ane = 0xef;
    std::uint8_t lxa = 0xee;
};

enum class step_kind {
    instruction,
    // The 7-cycle sequence that enters an IRQ or NMI handler.
    interrupt,
    // A JAM opcode stopped the CPU; it does nothing more. The step that
    // meets the opcode reads it and the byte after it (2 cycles) and leaves
    // PC after the opcode.
    jammed,
};

struct step_outcome {
    step_kind kind = step_kind::instruction;
    // The opcode executed (or the JAM opcode); for an interrupt, 0.
    std::uint8_t opcode = 0;
    // Bus accesses made: the step's cycle count.
    unsigned cycles = 0;
};

class cpu_6510 {
public:
    // P is kept with bit 5 set and B clear: B exists only in the copies of
    // P on the stack.
    explicit cpu_6510(const cpu_registers& start, unstable_opcode_constants constants = {});

    // One instruction, or the interrupt sequence when an interrupt is due.
    // An interrupt is due when the NMI line went from clear to asserted, or
    // the IRQ line is asserted while I is clear, as the lines stood before
    // the last cycle of the previous instruction (the chip polls them
    // there; a taken branch that stays in its page polls only before its
    // second cycle). NMI wins over IRQ, and an NMI edge that comes before an
    // IRQ's or BRK's vector fetch takes that sequence to the NMI vector. The
    // first instruction of a handler always runs. Before the first step
    // there is no previous instruction: the lines as set then count. A
    // jammed CPU makes no access and returns step_kind::jammed.
    step_outcome step(cpu_bus& bus);
    // The same on a bus of a class of its own, whose accesses are called
    // directly (and so inlined): a machine that wires the CPU to its chips.
    // Defined in cpu_6510_cycles.h, which the bus's own source includes.
    template <typename bus_type>
    step_outcome step_on(bus_type& bus);

    // The interrupt lines, as the chips drive them: IRQ is a level, NMI
    // counts on its rising edge. Set them from within the bus accesses as
    // the chips change them.
    void set_irq_line(bool is_asserted) { is_irq_asserted_ = is_asserted; }
    void set_nmi_line(bool is_asserted) {
        if (is_asserted && !is_nmi_asserted_) {
            is_nmi_edge_pending_ = true;
        }
        is_nmi_asserted_ = is_asserted;
    }

    const cpu_registers& registers() const;
    bool is_jammed() const;

private:
    // One step's bus cycles (cpu_6510_cycles.h).
    template <typename bus_type>
    friend class cpu_6510_cycles;

    cpu_registers registers_;
    unstable_opcode_constants constants_;
    bool is_jammed_ = false;
    std::uint8_t jam_opcode_ = 0;
    // The lines as the chips drive them, and an NMI edge not yet served.
    bool is_irq_asserted_ = false;
    bool is_nmi_asserted_ = false;
    bool is_nmi_edge_pending_ = false;
    // The poll: what the lines asked for before the latest polled access,
    // which a step makes before its last cycle, so that at the start of a
    // step it is what the previous step's poll decided for it. Before the
    // first step, not yet polled.
    bool has_polled_ = false;
    bool is_irq_due_ = false;
    bool is_nmi_due_ = false;
};

}  // namespace memlens
