// The 6510's cycles: each bus access is one cycle, made in the order the
// NMOS 6502 makes them, dummy reads and the read-modify-write double write
// included. The chip polls its interrupt lines before every cycle, and the
// poll that counts is the one before an instruction's last cycle (a taken
// branch that stays in its page: before its second); the core polls only
// there, which decides the same.
//
// The cycles are a template on the bus, each opcode's compiled from its
// constant entry in the opcode map: cpu_6510::step runs them on any
// cpu_bus through its virtual calls, and a machine that wires the CPU to
// its chips runs them on its own class (cpu_6510::step_on), its accesses
// inlined. Include this header only where the bus is defined.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "machine/cpu_6510.h"
#include "machine/cpu_opcode_table.h"
#include "machine/cpu_operations.h"

namespace memlens {

// One step of a cpu_6510 on a bus of type `bus_type`: counts the cycles,
// polls the lines before the last.
template <typename bus_type>
class cpu_6510_cycles {
public:
    // The step's two kinds, each on an object of its own made in the
    // function, so that the compiler keeps it in registers.
    static step_outcome run_instruction(cpu_6510& cpu, bus_type& bus) {
        cpu_6510_cycles cycles(cpu, bus);
        const std::uint8_t opcode_byte = cycles.fetch();
        return opcode_cycles[opcode_byte](cpu, bus);
    }

    [[gnu::noinline]] static step_outcome run_interrupt(cpu_6510& cpu, bus_type& bus, bool is_nmi) {
        cpu_6510_cycles cycles(cpu, bus);
        if (is_nmi) {
            // This sequence serves the edge; a new one during it waits.
            cpu.is_nmi_edge_pending_ = false;
        }
        // The opcode fetch is made and dropped, and so is the next read; PC
        // stays where the interrupted program goes on.
        cycles.read(cpu.registers_.pc);
        cycles.read(cpu.registers_.pc);
        cycles.run_interrupt_entry(cpu.registers_.pc, false, is_nmi);
        // The sequence ends without a poll: the handler's first instruction
        // always runs.
        cpu.is_irq_due_ = false;
        cpu.is_nmi_due_ = false;
        return {.kind = step_kind::interrupt, .opcode = 0, .cycles = cycles.cycles_};
    }

private:
    cpu_6510_cycles(cpu_6510& cpu, bus_type& bus) : cpu_(cpu), bus_(bus), registers_(cpu.registers_) {}

    static constexpr std::uint16_t stack_page = 0x0100;
    static constexpr std::uint16_t nmi_vector = 0xfffa;
    static constexpr std::uint16_t irq_vector = 0xfffe;

    // Where an indexed operand lies: base is the address before the index.
    struct operand_address {
        std::uint16_t address = 0;
        std::uint16_t base = 0;
        bool is_page_crossed = false;
    };

    // An opcode's cycles after its fetch, the fetch counted.
    using opcode_handler = step_outcome (*)(cpu_6510& cpu, bus_type& bus);

    static std::uint16_t word_of(std::uint8_t low, std::uint8_t high) {
        return static_cast<std::uint16_t>(low | (unsigned{high} << 8));
    }
    static std::uint8_t low_byte_of(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xffu); }
    static std::uint8_t high_byte_of(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }
    static std::uint8_t zero_page_sum(std::uint8_t base, std::uint8_t index) {
        return static_cast<std::uint8_t>((base + index) & 0xffu);
    }

    [[gnu::always_inline]] void poll() {
        bus_.drive_irq_line();
        cpu_.is_irq_due_ = cpu_.is_irq_asserted_ && (registers_.p & cpu_flag::interrupt_disable) == 0;
        cpu_.is_nmi_due_ = cpu_.is_nmi_edge_pending_;
    }
    // An access of a cycle that is not an instruction's last: no poll.
    [[gnu::always_inline]] std::uint8_t read(std::uint16_t address) {
        ++cycles_;
        return bus_.read(address);
    }
    [[gnu::always_inline]] void write(std::uint16_t address, std::uint8_t value) {
        ++cycles_;
        bus_.write(address, value);
    }
    // The access of an instruction's last cycle, after the poll.
    [[gnu::always_inline]] std::uint8_t read_last(std::uint16_t address) {
        bus_.wait_until_read_is_let_through();
        poll();
        return read(address);
    }
    [[gnu::always_inline]] void write_last(std::uint16_t address, std::uint8_t value) {
        poll();
        write(address, value);
    }

    [[gnu::always_inline]] std::uint8_t fetch() {
        const std::uint8_t value = read(registers_.pc);
        ++registers_.pc;
        return value;
    }
    [[gnu::always_inline]] std::uint8_t fetch_last() {
        const std::uint8_t value = read_last(registers_.pc);
        ++registers_.pc;
        return value;
    }
    std::uint16_t stack_address() const { return static_cast<std::uint16_t>(stack_page | registers_.sp); }
    [[gnu::always_inline]] void push(std::uint8_t value) {
        write(stack_address(), value);
        --registers_.sp;
    }
    [[gnu::always_inline]] void push_last(std::uint8_t value) {
        write_last(stack_address(), value);
        --registers_.sp;
    }
    // S points at the next free byte, so a pull steps it up before reading.
    [[gnu::always_inline]] std::uint8_t pull() {
        ++registers_.sp;
        return read(stack_address());
    }
    [[gnu::always_inline]] std::uint8_t pull_last() {
        ++registers_.sp;
        return read_last(stack_address());
    }

    template <cpu_access access>
    operand_address index_absolute(std::uint16_t base, std::uint8_t index) {
        const std::uint16_t address = static_cast<std::uint16_t>(base + index);
        const bool is_page_crossed = high_byte_of(address) != high_byte_of(base);
        // The chip adds the index to the low byte first and reads there, in
        // the base's page; a read keeps that byte unless the page was wrong.
        // A write or read-modify-write never trusts it.
        if (access != cpu_access::read || is_page_crossed) {
            read(word_of(low_byte_of(address), high_byte_of(base)));
        }
        return {.address = address, .base = base, .is_page_crossed = is_page_crossed};
    }

    // The operand's address, its cycles made; the access there is the
    // caller's.
    template <cpu_address_mode mode, cpu_access access>
    operand_address locate() {
        using enum cpu_address_mode;
        if constexpr (mode == zero_page) {
            const std::uint16_t address = fetch();
            return {.address = address, .base = address};
        } else if constexpr (mode == zero_page_x || mode == zero_page_y) {
            const std::uint8_t base = fetch();
            // The cycle in which the index is added reads the unindexed
            // address.
            read(base);
            const std::uint8_t index = mode == zero_page_x ? registers_.x : registers_.y;
            return {.address = zero_page_sum(base, index), .base = base};
        } else if constexpr (mode == absolute) {
            const std::uint8_t low = fetch();
            const std::uint16_t address = word_of(low, fetch());
            return {.address = address, .base = address};
        } else if constexpr (mode == absolute_x || mode == absolute_y) {
            const std::uint8_t low = fetch();
            const std::uint16_t base = word_of(low, fetch());
            return index_absolute<access>(base, mode == absolute_x ? registers_.x : registers_.y);
        } else if constexpr (mode == indexed_indirect) {
            const std::uint8_t pointer = fetch();
            read(pointer);
            const std::uint8_t indexed = zero_page_sum(pointer, registers_.x);
            const std::uint8_t low = read(indexed);
            const std::uint16_t address = word_of(low, read(zero_page_sum(indexed, 1)));
            return {.address = address, .base = address};
        } else {
            static_assert(mode == indirect_indexed, "no operand address in this mode");
            const std::uint8_t pointer = fetch();
            const std::uint8_t low = read(pointer);
            const std::uint16_t base = word_of(low, read(zero_page_sum(pointer, 1)));
            return index_absolute<access>(base, registers_.y);
        }
    }

    template <cpu_opcode opcode>
    void run_read() {
        std::uint8_t value = 0;
        if constexpr (opcode.mode == cpu_address_mode::immediate) {
            value = fetch_last();
        } else {
            value = read_last(locate<opcode.mode, cpu_access::read>().address);
        }
        apply_read_operation(opcode.operation, value, cpu_.constants_, registers_);
    }

    template <cpu_opcode opcode>
    void run_write() {
        using enum cpu_operation;
        const operand_address where = locate<opcode.mode, cpu_access::write>();
        const std::uint8_t value = store_value(opcode.operation, high_byte_of(where.base), registers_);
        std::uint16_t address = where.address;
        constexpr bool is_masked_store =
            opcode.operation == sha || opcode.operation == shx || opcode.operation == shy || opcode.operation == tas;
        // The masked stores drive the value onto the address's high byte
        // too when the index carried into it.
        if (is_masked_store && where.is_page_crossed) {
            address = word_of(low_byte_of(address), value);
        }
        write_last(address, value);
    }

    template <cpu_opcode opcode>
    void run_modify() {
        const std::uint16_t address = locate<opcode.mode, cpu_access::modify>().address;
        const std::uint8_t value = read(address);
        // The chip writes the unchanged byte back while the ALU works on it.
        write(address, value);
        write_last(address, apply_modify_operation(opcode.operation, value, registers_));
    }

    template <cpu_operation operation>
    void run_branch() {
        // Not taken, the offset's fetch is the last cycle.
        const std::uint8_t offset = fetch_last();
        if (!is_branch_taken(operation, registers_.p)) {
            return;
        }
        const std::uint16_t next = registers_.pc;
        const std::uint16_t target = static_cast<std::uint16_t>(next + static_cast<std::int8_t>(offset));
        // The cycle that adds the offset to PCL reads the next opcode and
        // drops it; the poll before it is not made (the chip's known delay
        // of an interrupt after a taken branch within its page).
        read(next);
        if (high_byte_of(target) != high_byte_of(next)) {
            // A carry into PCH costs a cycle that reads the wrong page; the
            // chip polls before it as before any last cycle.
            read_last(word_of(low_byte_of(target), high_byte_of(next)));
        }
        registers_.pc = target;
    }

    void run_jump_to_subroutine() {
        const std::uint8_t low = fetch();
        // An internal cycle reads the stack, then PC (pointing at the high
        // byte, the return address - 1) goes on the stack.
        read(stack_address());
        push(high_byte_of(registers_.pc));
        push(low_byte_of(registers_.pc));
        const std::uint8_t high = read_last(registers_.pc);
        registers_.pc = word_of(low, high);
    }

    void run_return_from_subroutine() {
        read(registers_.pc);
        read(stack_address());
        const std::uint8_t low = pull();
        const std::uint8_t high = pull();
        registers_.pc = word_of(low, high);
        // The address pulled is the return address - 1: the last cycle
        // reads it while PC steps past.
        read_last(registers_.pc);
        ++registers_.pc;
    }

    template <cpu_address_mode mode>
    void run_jump() {
        const std::uint8_t low = fetch();
        if constexpr (mode == cpu_address_mode::absolute) {
            registers_.pc = word_of(low, fetch_last());
        } else {
            const std::uint8_t high = fetch();
            const std::uint16_t pointer = word_of(low, high);
            // The NMOS chip does not carry into the pointer's high byte: the
            // target's high byte comes from the start of the pointer's page.
            const std::uint8_t target_low = read(pointer);
            const std::uint8_t target_high = read_last(word_of(static_cast<std::uint8_t>(low + 1u), high));
            registers_.pc = word_of(target_low, target_high);
        }
    }

    void run_return_from_interrupt() {
        read(registers_.pc);
        read(stack_address());
        // B and bit 5 are no latches: what was pushed there is dropped.
        registers_.p = static_cast<std::uint8_t>((pull() | cpu_flag::unused) & ~cpu_flag::brk);
        const std::uint8_t low = pull();
        const std::uint8_t high = pull_last();
        registers_.pc = word_of(low, high);
    }

    void run_interrupt_entry(std::uint16_t return_pc, bool is_brk, bool is_nmi) {
        push(high_byte_of(return_pc));
        push(low_byte_of(return_pc));
        const std::uint8_t pushed_p = is_brk ? static_cast<std::uint8_t>(registers_.p | cpu_flag::brk)
                                             : static_cast<std::uint8_t>(registers_.p & ~cpu_flag::brk);
        push(static_cast<std::uint8_t>(pushed_p | cpu_flag::unused));
        registers_.p = static_cast<std::uint8_t>(registers_.p | cpu_flag::interrupt_disable);
        // An NMI edge seen by now takes over an IRQ's or BRK's sequence: the
        // vector is chosen only here.
        if (!is_nmi && cpu_.is_nmi_edge_pending_) {
            cpu_.is_nmi_edge_pending_ = false;
            is_nmi = true;
        }
        const std::uint16_t vector = is_nmi ? nmi_vector : irq_vector;
        const std::uint8_t low = read(vector);
        const std::uint8_t high = read(static_cast<std::uint16_t>(vector + 1));
        registers_.pc = word_of(low, high);
    }

    template <cpu_opcode opcode>
    void run_other() {
        using enum cpu_operation;
        constexpr cpu_operation operation = opcode.operation;
        if constexpr (operation == brk) {
            // BRK's second byte is fetched and skipped: the return address
            // is the opcode's + 2.
            fetch();
            run_interrupt_entry(registers_.pc, true, false);
            // BRK is the interrupt sequence: it ends without a poll, so its
            // handler's first instruction always runs.
            cpu_.is_irq_due_ = false;
            cpu_.is_nmi_due_ = false;
        } else if constexpr (operation == jsr) {
            run_jump_to_subroutine();
        } else if constexpr (operation == rts) {
            run_return_from_subroutine();
        } else if constexpr (operation == rti) {
            run_return_from_interrupt();
        } else if constexpr (operation == jmp) {
            run_jump<opcode.mode>();
        } else if constexpr (operation == pha) {
            read(registers_.pc);
            push_last(registers_.a);
        } else if constexpr (operation == php) {
            read(registers_.pc);
            push_last(static_cast<std::uint8_t>(registers_.p | cpu_flag::brk | cpu_flag::unused));
        } else if constexpr (operation == pla) {
            read(registers_.pc);
            read(stack_address());
            // The pulled byte sets N and Z as a load does.
            apply_read_operation(lda, pull_last(), cpu_.constants_, registers_);
        } else if constexpr (operation == plp) {
            read(registers_.pc);
            read(stack_address());
            registers_.p = static_cast<std::uint8_t>((pull_last() | cpu_flag::unused) & ~cpu_flag::brk);
        } else if constexpr (opcode.mode == cpu_address_mode::relative) {
            run_branch<operation>();
        } else {
            // Implied and accumulator forms: the second cycle reads the next
            // byte and drops it.
            read_last(registers_.pc);
            if constexpr (opcode.mode == cpu_address_mode::accumulator) {
                registers_.a = apply_modify_operation(operation, registers_.a, registers_);
            } else {
                apply_implied_operation(operation, registers_);
            }
        }
    }

    // The cycles after opcode `opcode_byte`'s fetch.
    template <std::size_t opcode_byte>
    step_kind run_opcode() {
        constexpr cpu_opcode opcode = opcode_of(static_cast<std::uint8_t>(opcode_byte));
        if constexpr (opcode.operation == cpu_operation::jam) {
            // The chip still reads the byte after the opcode, as in any
            // instruction's second cycle, and then stops for good.
            read(registers_.pc);
            cpu_.is_jammed_ = true;
            cpu_.jam_opcode_ = static_cast<std::uint8_t>(opcode_byte);
            return step_kind::jammed;
        } else {
            constexpr cpu_access access = access_of(opcode);
            if constexpr (access == cpu_access::read) {
                run_read<opcode>();
            } else if constexpr (access == cpu_access::write) {
                run_write<opcode>();
            } else if constexpr (access == cpu_access::modify) {
                run_modify<opcode>();
            } else {
                run_other<opcode>();
            }
            return step_kind::instruction;
        }
    }

    template <std::size_t opcode_byte>
    static step_outcome run_opcode_on(cpu_6510& cpu, bus_type& bus) {
        cpu_6510_cycles cycles(cpu, bus);
        cycles.cycles_ = 1;
        const step_kind kind = cycles.run_opcode<opcode_byte>();
        return {.kind = kind, .opcode = static_cast<std::uint8_t>(opcode_byte), .cycles = cycles.cycles_};
    }

    template <std::size_t... opcode_bytes>
    static constexpr std::array<opcode_handler, sizeof...(opcode_bytes)> handlers_of(
        std::index_sequence<opcode_bytes...>) {
        return {&cpu_6510_cycles::run_opcode_on<opcode_bytes>...};
    }

    static const std::array<opcode_handler, 256> opcode_cycles;

    cpu_6510& cpu_;
    bus_type& bus_;
    cpu_registers& registers_;
    unsigned cycles_ = 0;
};

template <typename bus_type>
constinit const std::array<typename cpu_6510_cycles<bus_type>::opcode_handler, 256>
    cpu_6510_cycles<bus_type>::opcode_cycles = cpu_6510_cycles<bus_type>::handlers_of(std::make_index_sequence<256>{});

template <typename bus_type>
step_outcome cpu_6510::step_on(bus_type& bus) {
    if (is_jammed_) {
        return {.kind = step_kind::jammed, .opcode = jam_opcode_, .cycles = 0};
    }
    if (!has_polled_) {
        is_irq_due_ = is_irq_asserted_ && (registers_.p & cpu_flag::interrupt_disable) == 0;
        is_nmi_due_ = is_nmi_edge_pending_;
        has_polled_ = true;
    }
    // The step's polls leave what they decide for the next step.
    if (is_nmi_due_ || is_irq_due_) {
        return cpu_6510_cycles<bus_type>::run_interrupt(*this, bus, is_nmi_due_);
    }
    return cpu_6510_cycles<bus_type>::run_instruction(*this, bus);
}

}  // namespace memlens
