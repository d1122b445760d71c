// A C64 that runs: the 6510 with its port, the RAM and colour RAM, the
// ROMs, the VIC-II, both CIAs and the SID, wired as the board wires them and
// moved on together one Φ2 cycle at a time from a snapshot's state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "c64/c64_memory.h"
#include "machine/c64_io.h"
#include "machine/cia_6526.h"
#include "machine/cpu_6510.h"
#include "machine/cycle_watch.h"
#include "machine/frame_replay.h"
#include "machine/memory_map.h"
#include "machine/replay_state.h"
#include "machine/sid_stub.h"
#include "machine/vic_bank_bus.h"
#include "machine/vic_ii.h"

namespace memlens {

struct machine_options {
    // The clock stops here: once this many cycles have passed, a read no
    // longer waits for BA, so that no instruction outlasts the bound by more
    // than its own few accesses.
    std::uint64_t cycle_limit = 0;
    // May be null.
    cycle_watch* watch = nullptr;
};

// One cycle, in this order: the CPU's access (a read or a write at the
// address the instruction needs) in the cycle the VIC-II stands at, whose
// first half the chip has run; then the VIC-II's tick, which ends that
// cycle and runs the next one's first half and the chip's own work of its
// second half (BA, the compares); then CIA1's and CIA2's cycle; then the
// interrupt lines as the chips now drive them (IRQ: the VIC-II or CIA1;
// NMI: CIA2). The lines are worked out only where they may have changed:
// IRQ, a level, when the CPU polls it; NMI, an edge, after a cycle in which
// CIA2 ran in full or the CPU read the I/O area (the light pen's line,
// CIA1's port B, likewise after a write there). A read or write of plain
// RAM or ROM (memory_map::plain_byte) is that byte and the cycle alone. A register written in the access is kept with
// that cycle's raster position and takes effect as the chip's pipeline takes it. Before a read, every cycle whose BA
// the VIC-II holds low passes without the CPU (the 6510 stops at its first read and lets its writes go on, so up to
// three writes slip through the lead-in of a bad line, while the chip's
// own fetches still find the bus taken); the CPU polls its interrupt lines
// after those cycles, so an interrupt asserted while it waits is taken at
// the end of that instruction.
class c64_machine final {
public:
    // Copies the RAM, the colour RAM and `roms`; the CPU starts from the
    // stored registers, each chip from its own state (and drives its
    // interrupt line from it: an IRQ asserted at the snapshot's instant is
    // due at once if I is clear, or after one instruction when the last one
    // was a CLI or a branch that delays it; an NMI asserted then is taken as
    // served).
    // The cartridge lines are not looked at: the map has no cartridge.
    c64_machine(const replay_state& state, const replay_roms& roms, const machine_options& options);

    c64_machine(const c64_machine&) = delete;
    c64_machine& operator=(const c64_machine&) = delete;

    // One instruction or interrupt sequence of the CPU, with every cycle it
    // took (stalls included).
    step_outcome step();

    // The cycles run since the start.
    std::uint64_t cycles() const { return cycles_; }
    // Whether the cycle limit has been reached.
    bool is_at_limit() const { return cycles_ >= options_.cycle_limit; }

    const cpu_6510& cpu() const { return cpu_; }
    const vic_ii& vic() const { return vic_; }
    // What the VIC-II fetches from.
    const vic_bus& vic_memory() const { return vic_bus_; }
    // CIA2's ports and its count of serial line reads; its timers stand as
    // the last access or the last cycle that moved more than them left
    // them (the quiet cycles between are passed on at the next).
    const cia_6526& cia2() const { return cia2_; }
    const sid_stub& sid() const { return sid_; }
    // The first ROM that a CPU read needed and the machine does not hold.
    std::optional<rom_kind> missed_rom() const { return map_.missed_rom(); }
    // How many of the VIC-II's fetches needed the character ROM, which the
    // machine does not hold.
    std::uint64_t character_rom_misses() const { return vic_bus_.character_rom_misses(); }
    const std::array<std::uint8_t, c64_ram_size>& ram() const { return ram_; }

private:
    // The CPU's bus (cpu_bus's calls, made directly).
    template <typename bus_type>
    friend class cpu_6510_cycles;
    std::uint8_t read(std::uint16_t address);
    void wait_until_read_is_let_through();
    // Called by the CPU when it polls.
    void drive_irq_line();
    // The cycles that pass without the CPU while BA is low (up to the
    // cycle limit).
    void wait_while_ba_is_low();
    void write(std::uint16_t address, std::uint8_t value);
    // The one place that orders a cycle, after the CPU's access (or the
    // cycle it waits for BA): the VIC-II's tick, the clock, and CIA1's,
    // CIA2's (and the NMI line when CIA2 ran in full) and the watch, which
    // a cycle that both CIAs pass quietly leaves to a countdown.
    void tick();
    // The tick that the countdown of quiet cycles reached: the CIAs' quiet
    // cycles passed on, their tick, the NMI line when CIA2 ran in full, the
    // watch, and the next countdown.
    void run_event_tick();
    // The CIAs' quiet cycles since the countdown was set passed on to
    // them, before an access of the I/O area; and the countdown to the
    // first cycle in which a CIA does more (with a watch, every cycle).
    void settle_cias();
    void count_down_to_event();
    void drive_nmi_line();
    void drive_light_pen_line();

    machine_options options_;
    std::array<std::uint8_t, c64_ram_size> ram_;
    std::array<std::uint8_t, color_ram_size> color_ram_;
    replay_roms roms_;
    cia_6526 cia1_;
    cia_6526 cia2_;
    sid_stub sid_;
    vic_bank_bus vic_bus_;
    vic_ii vic_;
    c64_io io_;
    memory_map map_;
    cpu_6510 cpu_;
    std::uint64_t cycles_ = 0;
    // The cycles up to the next event tick (that one counted), and the
    // count when it was set.
    std::uint32_t cycles_to_event_ = 1;
    std::uint32_t cycles_counted_down_ = 1;
    // CIA2's NMI as it stood at the snapshot: its edge was the CPU's before
    // the instant, so it counts again only once the line has gone clear.
    bool holds_back_nmi_ = false;
};

}  // namespace memlens
