// The wired machine cycle by cycle: the VIC-II's BA holding the CPU back on
// a bad line, the I/O area's decoding, and CIA1's timer interrupt reaching
// its handler, all on a few instructions put into RAM.
#include "machine/c64_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/frame_record.h"
#include "machine/testing/quiet_machine.h"

namespace memlens {
namespace {

using testing::put_bytes;
using testing::put_vector;
using testing::quiet_machine;

constexpr std::uint8_t nop = 0xea;
constexpr std::uint64_t no_limit = 1'000'000;

std::unique_ptr<c64_machine> machine_of(const replay_state& state, cycle_watch* watch = nullptr) {
    return std::make_unique<c64_machine>(state, replay_roms{},
                                         machine_options{.cycle_limit = no_limit, .watch = watch});
}

TEST(C64Machine, BadLineHoldsTheCpuBackForFortyToFortyThreeCycles) {
    // Display on, YSCROLL 3: lines $33, $3b, $43 ... are bad lines. The CPU
    // runs NOPs from the start of line $32 through line $34.
    const auto state = quiet_machine(0x32, 0);
    state->vic.registers[0x11] = 0x1b;
    state->vic.allows_bad_lines = true;
    for (std::uint16_t at = 0x0800; at < 0x0a00; ++at) {
        state->ram[at] = nop;
    }
    const auto machine = machine_of(*state);
    std::vector<std::string> long_steps;
    while (machine->vic().raster_line() < 0x35) {
        const step_outcome outcome = machine->step();
        ASSERT_EQ(outcome.kind, step_kind::instruction);
        if (outcome.cycles != 2) {
            long_steps.push_back("line " + std::to_string(machine->vic().raster_line()) + ": " +
                                 std::to_string(outcome.cycles));
            EXPECT_GE(outcome.cycles, 2u + 40u);
            EXPECT_LE(outcome.cycles, 2u + 43u);
            EXPECT_EQ(machine->vic().raster_line(), 0x33u);
        }
    }
    EXPECT_EQ(long_steps.size(), 1u) << ::testing::PrintToString(long_steps);
}

TEST(C64Machine, AWriteLandsAtTheCycleOfItsAccess) {
    // LDA #$02 takes cycles 0 and 1 of line 100, STA $d020 reads in 2, 3
    // and 4 and writes in 5.
    const auto state = quiet_machine(100, 0);
    put_bytes(*state, 0x0800, {0xa9, 0x02, 0x8d, 0x20, 0xd0});
    frame_record record;
    const auto machine = machine_of(*state, &record);
    machine->step();
    machine->step();
    ASSERT_EQ(record.writes().size(), 1u);
    const register_write& write = record.writes().back();
    EXPECT_EQ(write.line, 100u);
    EXPECT_EQ(write.cycle, 5u);
    EXPECT_EQ(write.reg, 0x20);
    EXPECT_EQ(write.value, 0x02);
    EXPECT_EQ(machine->cycles(), 6u);
}

TEST(C64Machine, AWriteGoesOnWhileBaIsLowAndTheNextReadWaits) {
    // STA $d020 from cycle 8 of the bad line $33: its reads in 8, 9 and 10
    // come before BA goes low in 11, its write in 11 goes on while BA is
    // low, and the NOP after it waits for the bus.
    const auto state = quiet_machine(0x33, 8);
    state->vic.registers[0x11] = 0x1b;
    state->vic.allows_bad_lines = true;
    state->vic.is_bad_line = true;
    put_bytes(*state, 0x0800, {0x8d, 0x20, 0xd0, nop});
    frame_record record;
    const auto machine = machine_of(*state, &record);
    EXPECT_EQ(machine->step().cycles, 4u);
    ASSERT_EQ(record.writes().size(), 1u);
    EXPECT_EQ(record.writes().back().line, 0x33u);
    EXPECT_EQ(record.writes().back().cycle, 11u);
    const unsigned nop_cycles = machine->step().cycles;
    EXPECT_GE(nop_cycles, 2u + 40u);
    EXPECT_LE(nop_cycles, 2u + 43u);
}

TEST(C64Machine, WithoutBadLinesNoCycleIsTaken) {
    const auto state = quiet_machine(0x32, 0);
    for (std::uint16_t at = 0x0800; at < 0x0a00; ++at) {
        state->ram[at] = nop;
    }
    const auto machine = machine_of(*state);
    while (machine->vic().raster_line() < 0x35) {
        EXPECT_EQ(machine->step().cycles, 2u);
    }
}

TEST(C64Machine, InterruptAssertedWhileSpriteDmaHoldsAReadIsTakenAfterThatInstruction) {
    // All eight sprites shown from line 91 on hold BA low from cycle 54 of
    // each line to cycle 9 of the next. The main program is a row of
    // LDA $1000; the raster interrupt of line 100 is asserted at its cycle 0,
    // while the LDA begun at 99/51 waits from its data read in cycle 54 on.
    // The 6510 samples its IRQ line as long as RDY holds it, so the handler
    // is entered right after that LDA, its read let through in 100/10:
    // from cycle 11 on, not one LDA later.
    const auto state = testing::raster_interrupt_machine(100, {0x4c, 0x00, 0xc0});  // JMP $c000
    for (std::uint16_t at = 0x0800; at < 0x0800 + 3 * 200; at += 3) {
        put_bytes(*state, at, {0xad, 0x00, 0x10});  // LDA $1000
    }
    put_bytes(*state, 0x0800 + 3 * 200, {0x4c, 0x00, 0x08});  // JMP $0800
    state->vic.registers[0x15] = 0xff;
    for (unsigned n = 0; n < 8; ++n) {
        state->vic.registers[2 * n] = static_cast<std::uint8_t>(24 + 24 * n);
        state->vic.registers[2 * n + 1] = 90;
    }
    const auto machine = machine_of(*state);
    step_outcome last_instruction;
    unsigned last_instruction_line = 0;
    while (machine->cycles() < no_limit && machine->vic().raster_line() <= 100) {
        const unsigned line = machine->vic().raster_line();
        const unsigned cycle = machine->vic().raster_cycle();
        const step_outcome outcome = machine->step();
        if (outcome.kind == step_kind::interrupt) {
            EXPECT_EQ(line, 100u);
            EXPECT_EQ(cycle, 11u);
            EXPECT_EQ(last_instruction.opcode, 0xad);
            EXPECT_EQ(last_instruction_line, 99u);
            EXPECT_GT(last_instruction.cycles, 4u) << "the LDA before the handler was not the one held back";
            return;
        }
        last_instruction = outcome;
        last_instruction_line = line;
    }
    ADD_FAILURE() << "no interrupt by the end of line 100";
}

TEST(C64Machine, OpenBusReadsTheChipsLastFetchNotTheShownSpritesRecord) {
    // Sprite 2, shown on line 100 in the window, has its pointer fetched in
    // cycle 61 and its data in 61 and 62; its DMA holds BA low in cycles
    // 58-62, so the LDA $de00 begun at 100/55 reads in 101/0, where the
    // chip's first half fetched sprite 3's pointer ($3c): that is what the
    // open bus holds, not the image's last byte ($5a), which only the record
    // reads.
    const auto state = quiet_machine(100, 11);
    state->vic.registers[0x11] = 0x1b;
    state->vic.registers[0x15] = 0x04;
    state->vic.registers[0x04] = 100;
    state->vic.registers[0x05] = 90;
    state->vic.sprite_dma = 0x04;
    state->ram[0x07fa] = 0x80;
    for (std::uint16_t at = 0x2000; at < 0x203e; ++at) {
        state->ram[at] = 0x11;
    }
    state->ram[0x203e] = 0x5a;
    state->ram[0x07fb] = 0x3c;
    // 22 NOPs from cycle 11 to 54, LDA $de00, STA $02.
    for (std::uint16_t at = 0x0800; at < 0x0800 + 22; ++at) {
        state->ram[at] = nop;
    }
    put_bytes(*state, 0x0800 + 22, {0xad, 0x00, 0xde, 0x85, 0x02});
    frame_record record;
    const auto machine = machine_of(*state, &record);
    while (machine->cpu().registers().pc < 0x0800 + 22) {
        ASSERT_EQ(machine->step().cycles, 2u);
    }
    ASSERT_EQ(machine->vic().raster_line(), 100u);
    ASSERT_EQ(machine->vic().raster_cycle(), 55u);
    EXPECT_GT(machine->step().cycles, 4u) << "sprite DMA did not hold the read back";
    ASSERT_EQ(record.sprites_shown().size(), 1u);
    EXPECT_EQ(record.sprites_shown().front().data[62], 0x5a);
    machine->step();
    EXPECT_EQ(machine->ram()[0x02], 0x3c);
}

// What a program reads back through the I/O area, stored into RAM $02 for
// the test to see.
struct io_case {
    const char* name;
    std::initializer_list<std::uint8_t> program;
    std::uint8_t expected;
};

TEST(C64Machine, IoAreaDecodesEachChipByItsAddressLines) {
    const io_case cases[] = {
        // LDA #$f7; STA $dbff; LDA $dbff; AND #$0f; STA $02
        {"colour RAM keeps four bits", {0xa9, 0xf7, 0x8d, 0xff, 0xdb, 0xad, 0xff, 0xdb, 0x29, 0x0f, 0x85, 0x02}, 0x07},
        // LDA #$05; STA $d800; LDA $d800; AND #$0f; STA $02
        {"colour RAM's first cell", {0xa9, 0x05, 0x8d, 0x00, 0xd8, 0xad, 0x00, 0xd8, 0x29, 0x0f, 0x85, 0x02}, 0x05},
        // LDA #$2a; STA $dc12 (CIA1's DDRA through a mirror); LDA $dc02; STA $02
        {"CIA1 register mirror", {0xa9, 0x2a, 0x8d, 0x12, 0xdc, 0xad, 0x02, 0xdc, 0x85, 0x02}, 0x2a},
        // LDA #$2a; STA $dc02; LDA $dd02 (CIA2's DDRA, as it was); STA $02
        {"CIA2 apart from CIA1", {0xa9, 0x2a, 0x8d, 0x02, 0xdc, 0xad, 0x02, 0xdd, 0x85, 0x02}, 0x3f},
        // LDA #$07; STA $d3e1 (VIC-II register $21 through its last
        // mirror); LDA $d021; AND #$0f; STA $02
        {"VIC-II register mirror", {0xa9, 0x07, 0x8d, 0xe1, 0xd3, 0xad, 0x21, 0xd0, 0x29, 0x0f, 0x85, 0x02}, 0x07},
        // LDA $d02f (no register there); STA $02
        {"VIC-II's unused registers read $ff", {0xad, 0x2f, 0xd0, 0x85, 0x02}, 0xff},
        // LDA #$55; STA $de00 (no cartridge); LDA #$99; STA $02
        {"the cartridge pages take a write", {0xa9, 0x55, 0x8d, 0x00, 0xde, 0xa9, 0x99, 0x85, 0x02}, 0x99},
    };
    for (const io_case& each : cases) {
        SCOPED_TRACE(each.name);
        const auto state = quiet_machine(100, 0);
        put_bytes(*state, 0x0800, each.program);
        const auto machine = machine_of(*state);
        while (machine->cpu().registers().pc < 0x0800 + each.program.size()) {
            ASSERT_EQ(machine->step().kind, step_kind::instruction);
        }
        EXPECT_EQ(machine->ram()[0x02], each.expected);
    }
}

TEST(C64Machine, CiaOneTimerInterruptReachesItsHandlerEveryPeriod) {
    // CIA1 timer A counts 5000 cycles and again, IMR bit 0: its handler at
    // $c000 (through the RAM's $fffe, the KERNAL is out) counts in $02 and
    // acknowledges by reading $dc0d. The main program loops on itself.
    const auto state = quiet_machine(0, 0);
    state->cia1.timer_a = 4999;
    state->cia1.latch_a = 4999;
    state->cia1.control_a = 0x01;
    state->cia1.interrupt_mask = 0x01;
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});  // JMP $0800
    put_vector(*state, 0xfffe, 0xc000);
    // INC $02; LDA $dc0d; RTI
    put_bytes(*state, 0xc000, {0xe6, 0x02, 0xad, 0x0d, 0xdc, 0x40});
    const auto machine = machine_of(*state);
    constexpr std::uint64_t period = 5000;
    constexpr std::uint64_t run = 10 * period + period / 2;
    unsigned interrupts = 0;
    while (machine->cycles() < run) {
        if (machine->step().kind == step_kind::interrupt) {
            interrupts += 1;
            EXPECT_EQ(machine->cpu().registers().pc, 0xc000);
        }
    }
    EXPECT_EQ(interrupts, 10u);
    EXPECT_EQ(machine->ram()[0x02], 10u);
}

TEST(C64Machine, AProgramReadingACiaTimerSeesEveryCycleCounted) {
    // CIA1 timer A runs continuously from $ffff; a loop of 14 cycles reads
    // its low byte and stores it, 200 times: each value is 14 below the one
    // before, whether the CIA's quiet cycles were counted one by one (a
    // watch sees every cycle) or passed on at once before each read.
    std::vector<std::vector<std::uint8_t>> stored_by_run;
    for (const bool is_watched : {false, true}) {
        SCOPED_TRACE(is_watched ? "watched" : "unwatched");
        const auto state = quiet_machine(0, 0);
        state->cia1.timer_a = 0xffff;
        state->cia1.latch_a = 0xffff;
        state->cia1.control_a = 0x01;
        // LDY #200; loop: LDA $dc04; STA $0fff,Y; DEY; BNE loop; JMP *
        put_bytes(*state, 0x0800, {0xa0, 200, 0xad, 0x04, 0xdc, 0x99, 0xff, 0x0f, 0x88, 0xd0, 0xf7, 0x4c, 0x0b, 0x08});
        frame_record record;
        const auto machine = machine_of(*state, is_watched ? &record : nullptr);
        while (machine->cpu().registers().pc != 0x080b) {
            machine->step();
        }
        std::vector<std::uint8_t> stored(machine->ram().begin() + 0x1000, machine->ram().begin() + 0x1000 + 200);
        // Stored from $10c7 down: the first read is the last byte.
        for (std::size_t i = 0; i + 1 < stored.size(); ++i) {
            EXPECT_EQ(static_cast<std::uint8_t>(stored[i] - stored[i + 1]), 256 - 14) << i;
        }
        stored_by_run.push_back(stored);
    }
    EXPECT_EQ(stored_by_run[0], stored_by_run[1]);
}

TEST(C64Machine, InterruptDisabledKeepsTheHandlerOut) {
    const auto state = quiet_machine(0, 0);
    state->cpu.registers.p = cpu_flag::unused | cpu_flag::interrupt_disable;
    state->cia1.timer_a = 99;
    state->cia1.latch_a = 99;
    state->cia1.control_a = 0x01;
    state->cia1.interrupt_mask = 0x01;
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});
    const auto machine = machine_of(*state);
    while (machine->cycles() < 2000) {
        EXPECT_EQ(machine->step().kind, step_kind::instruction);
    }
    EXPECT_TRUE(machine->cpu().registers().pc >= 0x0800 && machine->cpu().registers().pc <= 0x0802);
}

// A handler at $c000 through the RAM's NMI vector that counts in $02 and,
// when `acknowledges`, reads $dd0d.
void put_nmi_handler(replay_state& state, bool acknowledges) {
    put_vector(state, 0xfffa, 0xc000);
    if (acknowledges) {
        put_bytes(state, 0xc000, {0xe6, 0x02, 0xad, 0x0d, 0xdd, 0x40});  // INC $02; LDA $dd0d; RTI
    } else {
        put_bytes(state, 0xc000, {0xe6, 0x02, 0x40});  // INC $02; RTI
    }
}

TEST(C64Machine, NmiAssertedAtTheInstantIsNotTakenAgain) {
    // CIA2's timer A flag and mask stand at the snapshot: its NMI was taken
    // before, and the handler has not read $dd0d.
    const auto state = quiet_machine(0, 0);
    state->cia2.interrupt_flags = 0x81;
    state->cia2.interrupt_mask = 0x01;
    state->cia2.is_interrupt_asserted = true;
    put_bytes(*state, 0x0800, {0x4c, 0x00, 0x08});
    put_nmi_handler(*state, false);
    const auto machine = machine_of(*state);
    while (machine->cycles() < 1000) {
        EXPECT_EQ(machine->step().kind, step_kind::instruction);
    }
    EXPECT_EQ(machine->ram()[0x02], 0u);
}

TEST(C64Machine, CiaTwoTimerNmiReachesItsHandler) {
    const auto state = quiet_machine(0, 0);
    state->cia2.timer_a = 999;
    state->cia2.latch_a = 999;
    state->cia2.control_a = 0x01;
    state->cia2.interrupt_mask = 0x01;
    put_bytes(*state, 0x0800, {0x78, 0x4c, 0x01, 0x08});  // SEI; JMP $0801: an NMI ignores I
    put_nmi_handler(*state, true);
    const auto machine = machine_of(*state);
    while (machine->cycles() < 5500) {
        machine->step();
    }
    EXPECT_EQ(machine->ram()[0x02], 5u);
}

// The VIC-II's raster interrupt latched and enabled at the instant, with
// the CPU's I clear and the handler at $c000 through the RAM's $fffe;
// `last_opcode_info` as the CPU record stores it.
std::unique_ptr<replay_state> interrupt_at_the_instant(std::uint32_t last_opcode_info) {
    auto state = quiet_machine(100, 0);
    state->vic.interrupt_latch = 0x01;
    state->vic.interrupt_mask = 0x01;
    state->cpu.last_opcode_info = last_opcode_info;
    put_bytes(*state, 0x0800, {nop, nop});
    put_vector(*state, 0xfffe, 0xc000);
    return state;
}

TEST(C64Machine, InterruptAssertedAtTheInstantIsTakenAtOnce) {
    const auto machine = machine_of(*interrupt_at_the_instant(0xea));
    EXPECT_EQ(machine->step().kind, step_kind::interrupt);
    EXPECT_EQ(machine->cpu().registers().pc, 0xc000);
}

TEST(C64Machine, InterruptAfterCliOrADelayingBranchWaitsOneInstruction) {
    for (const std::uint32_t info : {0x458u, 0x1d0u}) {
        SCOPED_TRACE(info);
        const auto machine = machine_of(*interrupt_at_the_instant(info));
        EXPECT_EQ(machine->step().kind, step_kind::instruction);
        EXPECT_EQ(machine->cpu().registers().pc, 0x0801);
        EXPECT_EQ(machine->step().kind, step_kind::interrupt);
        EXPECT_EQ(machine->cpu().registers().pc, 0xc000);
    }
}

}  // namespace
}  // namespace memlens
