// The 6510 on any cpu_bus: its cycles are cpu_6510_cycles.h's.
#include "machine/cpu_6510.h"

#include "machine/cpu_6510_cycles.h"

namespace memlens {

cpu_6510::cpu_6510(const cpu_registers& start, unstable_opcode_constants constants)
    : registers_(start), constants_(constants) {
    registers_.p = static_cast<std::uint8_t>((registers_.p | cpu_flag::unused) & ~cpu_flag::brk);
}

step_outcome cpu_6510::step(cpu_bus& bus) {
    return step_on(bus);
}

const cpu_registers& cpu_6510::registers() const {
    return registers_;
}

bool cpu_6510::is_jammed() const {
    return is_jammed_;
}

}  // namespace memlens
