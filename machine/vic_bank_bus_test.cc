// The bank the VIC-II reads around a write to CIA2's port A or its
// direction register: in the rest of the write's cycle (after
// cia2_written) and from the next (after end_write_cycle), for each glue
// logic.
#include "machine/vic_bank_bus.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace memlens {
namespace {

constexpr std::uint8_t port_a_register = 0;
constexpr std::uint8_t direction_a_register = 2;

struct bank_write_case {
    std::string name;
    glue_logic glue;
    std::uint8_t port_a;     // before the write, with
    std::uint8_t direction;  // the direction register
    std::uint8_t reg;        // the register written, and the value
    std::uint8_t value;
    std::uint16_t bank_before;
    std::uint16_t bank_in_write_cycle;
    std::uint16_t bank_after;
};

const std::vector<bank_write_case> bank_write_cases = {
    // Pins 10 -> 01: bank 1 to bank 2.
    {"discrete_1_to_2", glue_logic::discrete, 0x96, 0x3f, port_a_register, 0x95, 0x4000, 0x8000, 0x8000},
    {"custom_1_to_2_through_3", glue_logic::custom_ic, 0x96, 0x3f, port_a_register, 0x95, 0x4000, 0xc000, 0x8000},
    {"custom_2_to_1_through_3", glue_logic::custom_ic, 0x95, 0x3f, port_a_register, 0x96, 0x8000, 0xc000, 0x4000},
    // Pins 11 -> 00 and 00 -> 11 move both bits without a third bank.
    {"custom_0_to_3", glue_logic::custom_ic, 0x97, 0x3f, port_a_register, 0x94, 0x0000, 0xc000, 0xc000},
    {"custom_3_to_0", glue_logic::custom_ic, 0x94, 0x3f, port_a_register, 0x97, 0xc000, 0x0000, 0x0000},
    // One bit: at once through the port.
    {"custom_0_to_1", glue_logic::custom_ic, 0x97, 0x3f, port_a_register, 0x96, 0x0000, 0x4000, 0x4000},
    {"custom_3_to_2_by_port", glue_logic::custom_ic, 0x94, 0x3f, port_a_register, 0x95, 0xc000, 0x8000, 0x8000},
    // The direction register lowering the bank by one bit: a cycle late.
    // Latch 00: DDR bits 0-1 set give pins 00 (bank 3); clearing bit 0
    // makes pin 0 an input, pulled high (pins 01, bank 2).
    {"custom_3_to_2_by_direction", glue_logic::custom_ic, 0x94, 0x3f, direction_a_register, 0x3e, 0xc000, 0xc000,
     0x8000},
    {"discrete_3_to_2_by_direction", glue_logic::discrete, 0x94, 0x3f, direction_a_register, 0x3e, 0xc000, 0x8000,
     0x8000},
    // Raising the bank through the direction register is at once.
    {"custom_2_to_3_by_direction", glue_logic::custom_ic, 0x94, 0x3e, direction_a_register, 0x3f, 0x8000, 0xc000,
     0xc000},
    // Bank 2 to bank 1 through the direction register passes bank 3 as
    // well: latch 00 with DDR 3e gives pins 01 (bank 2), with DDR 3d pins 10.
    {"custom_2_to_1_by_direction_through_3", glue_logic::custom_ic, 0x94, 0x3e, direction_a_register, 0x3d, 0x8000,
     0xc000, 0x4000},
};

class BankWrites : public testing::TestWithParam<bank_write_case> {};

TEST_P(BankWrites, ReachTheFetchesAsTheGlueLogicPassesThem) {
    const bank_write_case& c = GetParam();
    const std::array<std::uint8_t, c64_ram_size> ram{};
    const std::array<std::uint8_t, color_ram_size> color_ram{};
    cia_6526 cia2(cia_state{.port_a = c.port_a, .direction_a = c.direction});
    vic_bank_bus bus(ram, color_ram, cia2, nullptr, c.glue);
    EXPECT_EQ(bus.bank_address(), c.bank_before);
    cia2.write(c.reg, c.value);
    bus.cia2_written(c.reg);
    EXPECT_EQ(bus.bank_address(), c.bank_in_write_cycle);
    bus.end_write_cycle();
    EXPECT_EQ(bus.bank_address(), c.bank_after);
    // A write that leaves the bank bits.
    cia2.write(c.reg, static_cast<std::uint8_t>(c.value ^ 0x40));
    bus.cia2_written(c.reg);
    EXPECT_EQ(bus.bank_address(), c.bank_after);
}

INSTANTIATE_TEST_SUITE_P(Cia2, BankWrites, testing::ValuesIn(bank_write_cases),
                         [](const testing::TestParamInfo<bank_write_case>& param) { return param.param.name; });

}  // namespace
}  // namespace memlens
