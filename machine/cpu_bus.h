// What the 6510 is wired to: one read or one write on every cycle.
#pragma once

#include <cstdint>

namespace memlens {

class cpu_bus {
public:
    virtual ~cpu_bus() = default;

    // Each call is one cycle of the CPU. An instruction makes exactly the
    // accesses the NMOS 6502 makes, its dummy reads and writes included, so
    // the number of calls is the instruction's cycle count. The machine
    // behind the bus moves its other chips on in these calls, and may hold
    // a read back while the VIC-II keeps BA low.
    virtual std::uint8_t read(std::uint16_t address) = 0;
    virtual void write(std::uint16_t address, std::uint8_t value) = 0;

    // Called before each read that the CPU polls its interrupt lines for
    // (an instruction's last, where the poll that decides counts is made):
    // a machine that holds the read back runs the held cycles here, so
    // that the poll sees the lines as they stand when the read is made
    // (the 6510 goes on sampling them while RDY holds it).
    virtual void wait_until_read_is_let_through() {}

    // Called at each poll, before the CPU looks at its lines: a machine
    // that works the IRQ line's level out only when it is looked at sets
    // it here (cpu_6510::set_irq_line). The level counts only at a poll,
    // so this equals setting it whenever it changes.
    virtual void drive_irq_line() {}
};

}  // namespace memlens
