// The 6510's cycles: each bus access is one cycle, made in the order the
// NMOS 6502 makes them, dummy reads and the read-modify-write double write
// included. Before each access the interrupt lines are polled, so the poll
// that stands when an instruction ends is the one taken before its last
// cycle, where the chip polls.
#include "machine/cpu_6510.h"

#include "machine/cpu_opcode_table.h"
#include "machine/cpu_operations.h"

namespace memlens {

namespace {

constexpr std::uint16_t stack_page = 0x0100;
constexpr std::uint16_t nmi_vector = 0xfffa;
constexpr std::uint16_t irq_vector = 0xfffe;

std::uint16_t word_of(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(low | (unsigned{high} << 8));
}

std::uint8_t low_byte_of(std::uint16_t word) {
    return static_cast<std::uint8_t>(word & 0xffu);
}

std::uint8_t high_byte_of(std::uint16_t word) {
    return static_cast<std::uint8_t>(word >> 8);
}

std::uint8_t zero_page_sum(std::uint8_t base, std::uint8_t index) {
    return static_cast<std::uint8_t>((base + index) & 0xffu);
}

// Where an indexed operand lies: base is the address before the index.
struct operand_address {
    std::uint16_t address = 0;
    std::uint16_t base = 0;
    bool is_page_crossed = false;
};

}  // namespace

// One step of a cpu_6510: counts the cycles, polls the lines before each.
class cpu_6510_cycles {
public:
    cpu_6510_cycles(cpu_6510& cpu, cpu_bus& bus) : cpu_(cpu), bus_(bus), registers_(cpu.registers_) {}

    step_outcome run_instruction();
    step_outcome run_interrupt(bool is_nmi);

private:
    void poll();
    std::uint8_t read(std::uint16_t address);
    // A taken branch that stays in its page ends on a cycle before which
    // the chip does not poll.
    std::uint8_t read_without_poll(std::uint16_t address);
    void write(std::uint16_t address, std::uint8_t value);
    std::uint8_t fetch();
    std::uint16_t stack_address() const;
    void push(std::uint8_t value);
    std::uint8_t pull();

    operand_address locate(cpu_address_mode mode, cpu_access access);
    operand_address index_absolute(std::uint16_t base, std::uint8_t index, cpu_access access);
    void run_read(cpu_opcode opcode);
    void run_write(cpu_opcode opcode);
    void run_modify(cpu_opcode opcode);
    void run_other(cpu_opcode opcode);
    void run_branch(cpu_operation operation);
    void run_jump(cpu_address_mode mode);
    void run_jump_to_subroutine();
    void run_return_from_subroutine();
    void run_return_from_interrupt();
    void run_interrupt_entry(std::uint16_t return_pc, bool is_brk, bool is_nmi);

    step_outcome outcome(step_kind kind, std::uint8_t opcode) const;

    cpu_6510& cpu_;
    cpu_bus& bus_;
    cpu_registers& registers_;
    unsigned cycles_ = 0;
};

void cpu_6510_cycles::poll() {
    cpu_.is_irq_polled_ = cpu_.is_irq_asserted_ && (registers_.p & cpu_flag::interrupt_disable) == 0;
    cpu_.is_nmi_polled_ = cpu_.is_nmi_edge_pending_;
}

std::uint8_t cpu_6510_cycles::read(std::uint16_t address) {
    bus_.wait_until_read_is_let_through();
    poll();
    return read_without_poll(address);
}

std::uint8_t cpu_6510_cycles::read_without_poll(std::uint16_t address) {
    ++cycles_;
    return bus_.read(address);
}

void cpu_6510_cycles::write(std::uint16_t address, std::uint8_t value) {
    poll();
    ++cycles_;
    bus_.write(address, value);
}

std::uint8_t cpu_6510_cycles::fetch() {
    const std::uint8_t value = read(registers_.pc);
    ++registers_.pc;
    return value;
}

std::uint16_t cpu_6510_cycles::stack_address() const {
    return static_cast<std::uint16_t>(stack_page | registers_.sp);
}

void cpu_6510_cycles::push(std::uint8_t value) {
    write(stack_address(), value);
    --registers_.sp;
}

// S points at the next free byte, so a pull steps it up before reading.
std::uint8_t cpu_6510_cycles::pull() {
    ++registers_.sp;
    return read(stack_address());
}

step_outcome cpu_6510_cycles::outcome(step_kind kind, std::uint8_t opcode) const {
    return {.kind = kind, .opcode = opcode, .cycles = cycles_};
}

operand_address cpu_6510_cycles::index_absolute(std::uint16_t base, std::uint8_t index, cpu_access access) {
    const std::uint16_t address = static_cast<std::uint16_t>(base + index);
    const bool is_page_crossed = high_byte_of(address) != high_byte_of(base);
    // The chip adds the index to the low byte first and reads there, in
    // the base's page; a read keeps that byte unless the page was wrong. A
    // write or read-modify-write never trusts it.
    if (is_page_crossed || access != cpu_access::read) {
        read(word_of(low_byte_of(address), high_byte_of(base)));
    }
    return {.address = address, .base = base, .is_page_crossed = is_page_crossed};
}

operand_address cpu_6510_cycles::locate(cpu_address_mode mode, cpu_access access) {
    switch (mode) {
    case cpu_address_mode::zero_page: {
        const std::uint16_t address = fetch();
        return {.address = address, .base = address};
    }
    case cpu_address_mode::zero_page_x:
    case cpu_address_mode::zero_page_y: {
        const std::uint8_t base = fetch();
        // The cycle in which the index is added reads the unindexed address.
        read(base);
        const std::uint8_t index = mode == cpu_address_mode::zero_page_x ? registers_.x : registers_.y;
        return {.address = zero_page_sum(base, index), .base = base};
    }
    case cpu_address_mode::absolute: {
        const std::uint8_t low = fetch();
        const std::uint16_t address = word_of(low, fetch());
        return {.address = address, .base = address};
    }
    case cpu_address_mode::absolute_x:
    case cpu_address_mode::absolute_y: {
        const std::uint8_t low = fetch();
        const std::uint16_t base = word_of(low, fetch());
        return index_absolute(base, mode == cpu_address_mode::absolute_x ? registers_.x : registers_.y, access);
    }
    case cpu_address_mode::indexed_indirect: {
        const std::uint8_t pointer = fetch();
        read(pointer);
        const std::uint8_t indexed = zero_page_sum(pointer, registers_.x);
        const std::uint8_t low = read(indexed);
        const std::uint16_t address = word_of(low, read(zero_page_sum(indexed, 1)));
        return {.address = address, .base = address};
    }
    case cpu_address_mode::indirect_indexed: {
        const std::uint8_t pointer = fetch();
        const std::uint8_t low = read(pointer);
        const std::uint16_t base = word_of(low, read(zero_page_sum(pointer, 1)));
        return index_absolute(base, registers_.y, access);
    }
    default:
        return {};
    }
}

void cpu_6510_cycles::run_read(cpu_opcode opcode) {
    const std::uint8_t value =
        opcode.mode == cpu_address_mode::immediate ? fetch() : read(locate(opcode.mode, cpu_access::read).address);
    apply_read_operation(opcode.operation, value, cpu_.constants_, registers_);
}

void cpu_6510_cycles::run_write(cpu_opcode opcode) {
    const operand_address where = locate(opcode.mode, cpu_access::write);
    const std::uint8_t value = store_value(opcode.operation, high_byte_of(where.base), registers_);
    std::uint16_t address = where.address;
    const bool is_masked_store = opcode.operation == cpu_operation::sha || opcode.operation == cpu_operation::shx ||
                                 opcode.operation == cpu_operation::shy || opcode.operation == cpu_operation::tas;
    // The masked stores drive the value onto the address's high byte too
    // when the index carried into it.
    if (is_masked_store && where.is_page_crossed) {
        address = word_of(low_byte_of(address), value);
    }
    write(address, value);
}

void cpu_6510_cycles::run_modify(cpu_opcode opcode) {
    const std::uint16_t address = locate(opcode.mode, cpu_access::modify).address;
    const std::uint8_t value = read(address);
    // The chip writes the unchanged byte back while the ALU works on it.
    write(address, value);
    write(address, apply_modify_operation(opcode.operation, value, registers_));
}

void cpu_6510_cycles::run_branch(cpu_operation operation) {
    const std::uint8_t offset = fetch();
    if (!is_branch_taken(operation, registers_.p)) {
        return;
    }
    const std::uint16_t next = registers_.pc;
    const std::uint16_t target = static_cast<std::uint16_t>(next + static_cast<std::int8_t>(offset));
    // The cycle that adds the offset to PCL reads the next opcode and drops
    // it; the poll before it is not repeated (the chip's known delay of an
    // interrupt after a taken branch within its page).
    read_without_poll(next);
    if (high_byte_of(target) != high_byte_of(next)) {
        // A carry into PCH costs a cycle that reads the wrong page; the
        // chip polls before it as before any last cycle.
        read(word_of(low_byte_of(target), high_byte_of(next)));
    }
    registers_.pc = target;
}

void cpu_6510_cycles::run_jump_to_subroutine() {
    const std::uint8_t low = fetch();
    // An internal cycle reads the stack, then PC (pointing at the high
    // byte, the return address - 1) goes on the stack.
    read(stack_address());
    push(high_byte_of(registers_.pc));
    push(low_byte_of(registers_.pc));
    const std::uint8_t high = read(registers_.pc);
    registers_.pc = word_of(low, high);
}

void cpu_6510_cycles::run_return_from_subroutine() {
    read(registers_.pc);
    read(stack_address());
    const std::uint8_t low = pull();
    const std::uint8_t high = pull();
    registers_.pc = word_of(low, high);
    // The address pulled is the return address - 1: the last cycle reads it
    // while PC steps past.
    read(registers_.pc);
    ++registers_.pc;
}

void cpu_6510_cycles::run_jump(cpu_address_mode mode) {
    const std::uint8_t low = fetch();
    const std::uint8_t high = fetch();
    const std::uint16_t pointer = word_of(low, high);
    if (mode == cpu_address_mode::absolute) {
        registers_.pc = pointer;
        return;
    }
    // The NMOS chip does not carry into the pointer's high byte: the
    // target's high byte comes from the start of the pointer's page.
    const std::uint8_t target_low = read(pointer);
    const std::uint8_t target_high = read(word_of(static_cast<std::uint8_t>(low + 1u), high));
    registers_.pc = word_of(target_low, target_high);
}

void cpu_6510_cycles::run_return_from_interrupt() {
    read(registers_.pc);
    read(stack_address());
    // B and bit 5 are no latches: what was pushed there is dropped.
    registers_.p = static_cast<std::uint8_t>((pull() | cpu_flag::unused) & ~cpu_flag::brk);
    const std::uint8_t low = pull();
    const std::uint8_t high = pull();
    registers_.pc = word_of(low, high);
}

void cpu_6510_cycles::run_interrupt_entry(std::uint16_t return_pc, bool is_brk, bool is_nmi) {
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

void cpu_6510_cycles::run_other(cpu_opcode opcode) {
    using enum cpu_operation;
    switch (opcode.operation) {
    case brk:
        // BRK's second byte is fetched and skipped: the return address is
        // the opcode's + 2.
        fetch();
        run_interrupt_entry(registers_.pc, true, false);
        return;
    case jsr:
        run_jump_to_subroutine();
        return;
    case rts:
        run_return_from_subroutine();
        return;
    case rti:
        run_return_from_interrupt();
        return;
    case jmp:
        run_jump(opcode.mode);
        return;
    case pha:
        read(registers_.pc);
        push(registers_.a);
        return;
    case php:
        read(registers_.pc);
        push(static_cast<std::uint8_t>(registers_.p | cpu_flag::brk | cpu_flag::unused));
        return;
    case pla:
        read(registers_.pc);
        read(stack_address());
        // The pulled byte sets N and Z as a load does.
        apply_read_operation(lda, pull(), cpu_.constants_, registers_);
        return;
    case plp:
        read(registers_.pc);
        read(stack_address());
        registers_.p = static_cast<std::uint8_t>((pull() | cpu_flag::unused) & ~cpu_flag::brk);
        return;
    case bpl:
    case bmi:
    case bvc:
    case bvs:
    case bcc:
    case bcs:
    case bne:
    case beq:
        run_branch(opcode.operation);
        return;
    default:
        break;
    }
    // Implied and accumulator forms: the second cycle reads the next byte
    // and drops it.
    read(registers_.pc);
    if (opcode.mode == cpu_address_mode::accumulator) {
        registers_.a = apply_modify_operation(opcode.operation, registers_.a, registers_);
    } else {
        apply_implied_operation(opcode.operation, registers_);
    }
}

step_outcome cpu_6510_cycles::run_instruction() {
    const std::uint8_t opcode_byte = fetch();
    const cpu_opcode opcode = opcode_of(opcode_byte);
    if (opcode.operation == cpu_operation::jam) {
        // The chip still reads the byte after the opcode, as in any
        // instruction's second cycle, and then stops for good.
        read(registers_.pc);
        cpu_.is_jammed_ = true;
        cpu_.jam_opcode_ = opcode_byte;
        return outcome(step_kind::jammed, opcode_byte);
    }
    switch (access_of(opcode)) {
    case cpu_access::read:
        run_read(opcode);
        break;
    case cpu_access::write:
        run_write(opcode);
        break;
    case cpu_access::modify:
        run_modify(opcode);
        break;
    case cpu_access::other:
        run_other(opcode);
        break;
    }
    if (opcode.operation == cpu_operation::brk) {
        // BRK is the interrupt sequence: it ends without a poll, so its
        // handler's first instruction always runs.
        cpu_.is_irq_polled_ = false;
        cpu_.is_nmi_polled_ = false;
    }
    return outcome(step_kind::instruction, opcode_byte);
}

step_outcome cpu_6510_cycles::run_interrupt(bool is_nmi) {
    if (is_nmi) {
        // This sequence serves the edge; a new one during it waits.
        cpu_.is_nmi_edge_pending_ = false;
    }
    // The opcode fetch is made and dropped, and so is the next read; PC
    // stays where the interrupted program goes on.
    read(registers_.pc);
    read(registers_.pc);
    run_interrupt_entry(registers_.pc, false, is_nmi);
    cpu_.is_irq_polled_ = false;
    cpu_.is_nmi_polled_ = false;
    return outcome(step_kind::interrupt, 0);
}

cpu_6510::cpu_6510(const cpu_registers& start, unstable_opcode_constants constants)
    : registers_(start), constants_(constants) {
    registers_.p = static_cast<std::uint8_t>((registers_.p | cpu_flag::unused) & ~cpu_flag::brk);
}

step_outcome cpu_6510::step(cpu_bus& bus) {
    if (is_jammed_) {
        return {.kind = step_kind::jammed, .opcode = jam_opcode_, .cycles = 0};
    }
    if (!has_polled_) {
        is_irq_due_ = is_irq_asserted_ && (registers_.p & cpu_flag::interrupt_disable) == 0;
        is_nmi_due_ = is_nmi_edge_pending_;
        has_polled_ = true;
    }
    cpu_6510_cycles cycles(*this, bus);
    step_outcome result;
    if (is_nmi_due_ || is_irq_due_) {
        result = cycles.run_interrupt(is_nmi_due_);
    } else {
        result = cycles.run_instruction();
    }
    is_irq_due_ = is_irq_polled_;
    is_nmi_due_ = is_nmi_polled_;
    return result;
}

const cpu_registers& cpu_6510::registers() const {
    return registers_;
}

bool cpu_6510::is_jammed() const {
    return is_jammed_;
}

}  // namespace memlens
