// The 6510's state; its cycles are cpu_6510_cycles.h's, run on any cpu_bus
// in cpu_6510_step.cc (a file of its own, so that a program whose machine
// runs them on its own bus does not link the other copy).
#include "machine/cpu_6510.h"

namespace memlens {

cpu_6510::cpu_6510(const cpu_registers& start, unstable_opcode_constants constants)
    : registers_(start), constants_(constants) {
    registers_.p = static_cast<std::uint8_t>((registers_.p | cpu_flag::unused) & ~cpu_flag::brk);
}

const cpu_registers& cpu_6510::registers() const {
    return registers_;
}

bool cpu_6510::is_jammed() const {
    return is_jammed_;
}

}  // namespace memlens
