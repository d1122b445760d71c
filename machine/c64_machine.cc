#include "machine/c64_machine.h"

#include <algorithm>

#include "machine/cpu_6510_cycles.h"

namespace memlens {

namespace {

// The bits of VICE's last_opcode_info above the opcode.
constexpr std::uint32_t delays_interrupt = 0x100;
constexpr std::uint32_t enables_irq = 0x400;
constexpr std::uint8_t light_pen_pin = 0x10;
constexpr std::uint32_t max_quiet_cycles = 0xffff'fffe;

template <typename rom>
const rom* known(const std::optional<rom>& image) {
    return image.has_value() ? &*image : nullptr;
}

}  // namespace

c64_machine::c64_machine(const replay_state& state, const replay_roms& roms, const machine_options& options)
    : options_(options),
      ram_(state.ram),
      color_ram_(state.vic.color_ram),
      roms_(roms),
      cia1_(state.cia1, mains_of(state.vic.model)),
      cia2_(state.cia2, mains_of(state.vic.model)),
      sid_(state.sid, cycles_),
      vic_bus_(ram_, color_ram_, cia2_, known(roms_.character), state.glue),
      vic_(state.vic, vic_bus_),
      io_({.vic = vic_,
           .sid = sid_,
           .color_ram = color_ram_,
           .cia1 = cia1_,
           .cia2 = cia2_,
           .vic_bus = vic_bus_,
           .watch = options.watch}),
      map_(ram_, {.kernal = known(roms_.kernal), .basic = known(roms_.basic), .character = known(roms_.character)},
           state.port, io_),
      // VICE's records hold no constants for the unstable opcodes, so they
      // are those of the common chips.
      cpu_(state.cpu.registers, unstable_opcode_constants{}),
      holds_back_nmi_(cia2_.is_interrupt_asserted()) {
    vic_bus_.watch_cpu(cpu_);
    // The pending interrupts are not in the snapshot; each chip asserts its
    // line again from its latch and mask, as it did at the snapshot's instant.
    // The IRQ is a level, so an asserted one is simply due. The NMI counts
    // on its edge, which the CPU saw before the instant (a handler that has
    // not yet read $dd0d is running, or has run): a fresh edge now would
    // enter the handler a second time.
    drive_irq_line();
    drive_nmi_line();
    drive_light_pen_line();
    // After a CLI, or a branch taken within its page, the 6510 runs one more
    // instruction before an interrupt already asserted: the CPU polls the
    // lines first at its first step, so they stand clear for that poll and
    // are driven from its first cycle on. (After a SEI the CPU would take
    // such an interrupt once more despite the I flag the record holds; the
    // core cannot be told so, and that one case runs without it.) The
    // CPU's polls set the line again (drive_irq_line).
    if ((state.cpu.last_opcode_info & (delays_interrupt | enables_irq)) != 0) {
        cpu_.set_irq_line(false);
    }
}

step_outcome c64_machine::step() {
    const std::uint64_t start = cycles_;
    step_outcome outcome = cpu_.step_on(*this);
    // The CPU counts its own accesses; the cycles it waited for BA count too.
    outcome.cycles = static_cast<unsigned>(cycles_ - start);
    return outcome;
}

[[gnu::always_inline]] inline void c64_machine::wait_until_read_is_let_through() {
    // Asked before every read: the cycles of BA low are few.
    if (vic_.is_ba_low()) {
        wait_while_ba_is_low();
    }
}

void c64_machine::wait_while_ba_is_low() {
    while (vic_.is_ba_low() && is_at_limit() == false) {
        tick();
    }
}

[[gnu::always_inline]] inline std::uint8_t c64_machine::read(std::uint16_t address) {
    if (vic_.is_ba_low()) {
        wait_while_ba_is_low();
    }
    if (const std::uint8_t* byte = map_.plain_byte(address); byte != nullptr) {
        const std::uint8_t value = *byte;
        tick();
        return value;
    }
    settle_cias();
    const std::uint8_t value = map_.read_banked(address);
    count_down_to_event();
    tick();
    // Reading CIA2's ICR releases NMI.
    drive_nmi_line();
    return value;
}

inline void c64_machine::write(std::uint16_t address, std::uint8_t value) {
    if (std::uint8_t* byte = map_.plain_ram_byte(address); byte != nullptr) {
        *byte = value;
        tick();
        return;
    }
    settle_cias();
    map_.write_banked(address, value);
    count_down_to_event();
    // A write to CIA1 may change port B; one to CIA2 the VIC-II's bank for
    // the rest of the cycle.
    drive_light_pen_line();
    tick();
    vic_bus_.end_write_cycle();
}

inline void c64_machine::tick() {
    vic_.tick();
    ++cycles_;
    if (--cycles_to_event_ == 0) {
        run_event_tick();
    }
}

void c64_machine::run_event_tick() {
    // The cycles before this one passed quietly.
    cia1_.pass_quiet_ticks(cycles_counted_down_ - 1);
    cia2_.pass_quiet_ticks(cycles_counted_down_ - 1);
    cia1_.tick();
    if (cia2_.tick()) {
        drive_nmi_line();
    }
    if (options_.watch != nullptr) {
        options_.watch->cycle_ended(vic_, vic_bus_);
    }
    count_down_to_event();
}

void c64_machine::settle_cias() {
    const std::uint32_t passed = cycles_counted_down_ - cycles_to_event_;
    cia1_.pass_quiet_ticks(passed);
    cia2_.pass_quiet_ticks(passed);
    cycles_counted_down_ = cycles_to_event_;
}

void c64_machine::count_down_to_event() {
    // Both CIAs' quiet ticks pass, then the event's (bounded, so that the
    // count cannot wrap).
    const std::uint32_t quiet = std::min({cia1_.quiet_ticks(), cia2_.quiet_ticks(), max_quiet_cycles});
    cycles_to_event_ = options_.watch != nullptr ? 1 : quiet + 1;
    cycles_counted_down_ = cycles_to_event_;
}

inline void c64_machine::drive_irq_line() {
    cpu_.set_irq_line(vic_.is_irq_asserted() || cia1_.is_interrupt_asserted());
}

void c64_machine::drive_nmi_line() {
    const bool is_nmi_asserted = cia2_.is_interrupt_asserted();
    if (is_nmi_asserted == false) {
        holds_back_nmi_ = false;
    }
    cpu_.set_nmi_line(is_nmi_asserted && holds_back_nmi_ == false);
}

void c64_machine::drive_light_pen_line() {
    // The light pen's line is CIA1's port B bit 4.
    vic_.set_light_pen_line((cia1_.port_b_pins() & light_pen_pin) == 0);
}

}  // namespace memlens
