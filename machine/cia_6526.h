// A CIA 6526 as the C64 has two: the ports, timers A and B, the time-of-day
// clock and the interrupt control, moved on one Φ2 cycle at a time. CIA1
// drives the CPU's IRQ line and reads the keyboard; CIA2 drives NMI and
// selects the VIC-II's bank on port A.
#pragma once

#include <array>
#include <cstdint>

namespace memlens {

// A CIA as a snapshot holds it.
struct cia_state {
    std::uint8_t port_a = 0;         // PRA, the output latch
    std::uint8_t port_b = 0;         // PRB
    std::uint8_t direction_a = 0;    // DDRA: a set bit is an output
    std::uint8_t direction_b = 0;    // DDRB
    std::uint16_t timer_a = 0xffff;  // counters
    std::uint16_t timer_b = 0xffff;
    std::uint16_t latch_a = 0xffff;
    std::uint16_t latch_b = 0xffff;
    std::uint8_t control_a = 0;        // CRA
    std::uint8_t control_b = 0;        // CRB
    std::uint8_t interrupt_mask = 0;   // IMR, bits 0-4
    std::uint8_t interrupt_flags = 0;  // IFR, bits 0-4 and 7
    // 1/10 s, seconds, minutes, hours (BCD, bit 7 of hours PM).
    std::array<std::uint8_t, 4> time_of_day{};
    std::array<std::uint8_t, 4> alarm{};
    std::uint8_t serial_data = 0;  // SDR
    // VICE's timer state words (start, one-shot, force load and the load,
    // count and one-shot pipelines), 0 when not known.
    std::uint16_t timer_a_state = 0;
    std::uint16_t timer_b_state = 0;
    // The interrupt line as it stood.
    bool is_interrupt_asserted = false;
};

class cia_6526 {
public:
    explicit cia_6526(const cia_state& start);

    // Register 0-15 (the chip sees only the low four address bits). A read
    // has the chip's side effects: reading the ICR clears the flags and
    // releases the interrupt line.
    std::uint8_t read(std::uint8_t reg);
    // The same value without the side effects.
    std::uint8_t peek(std::uint8_t reg) const;
    void write(std::uint8_t reg, std::uint8_t value);

    // One Φ2 cycle: the timers count, underflows set their flags.
    void tick();

    // IRQ for CIA1, NMI for CIA2.
    bool is_interrupt_asserted() const;

    // The levels of the port pins: an output bit drives its latch, an input
    // bit reads the level from outside (see set_port_*_input).
    std::uint8_t port_a_pins() const;
    std::uint8_t port_b_pins() const;

    // What drives the pins from outside; all 1 (pull-ups, no key pressed, no
    // joystick) unless set.
    void set_port_a_input(std::uint8_t levels);
    void set_port_b_input(std::uint8_t levels);

private:
    // The implementation's state.
};

}  // namespace memlens
