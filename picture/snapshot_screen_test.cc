// A snapshot's chip state: the registers and colour RAM as read, and the
// bank that CIA2 port A's pins select.
#include "picture/snapshot_screen.h"

#include <gtest/gtest.h>

#include <memory>

namespace memlens {
namespace {

TEST(SnapshotScreen, PortAPinsChooseTheBank) {
    struct bank_case {
        const char* name;
        std::uint8_t port_a;
        std::uint8_t direction;
        std::uint16_t bank;
    };
    const bank_case cases[] = {
        {"pins 11: bank 0", 0x97, 0x3f, 0x0000},       {"pins 10: bank 1", 0x96, 0x3f, 0x4000},
        {"pins 01: bank 2", 0x95, 0x3f, 0x8000},       {"pins 00: bank 3", 0xc4, 0x3f, 0xc000},
        {"inputs read 1: bank 0", 0x00, 0x00, 0x0000}, {"bit 1 an input: pins 10", 0x00, 0x01, 0x4000},
    };
    for (const bank_case& row : cases) {
        SCOPED_TRACE(row.name);
        auto snapshot = std::make_unique<c64_snapshot>();
        snapshot->cia2_port_a = row.port_a;
        snapshot->cia2_port_a_direction = row.direction;
        // Each bank's first byte says which bank it is.
        for (std::size_t bank = 0; bank < 4; ++bank) {
            snapshot->ram[bank * 0x4000] = static_cast<std::uint8_t>(0xb0 + bank);
        }
        snapshot->vic_registers[0x20] = 0x0e;
        snapshot->color_ram[999] = 0x07;
        const vic_instant state = vic_instant_of(*snapshot, nullptr);
        EXPECT_EQ(state.memory.bank_address(), row.bank);
        EXPECT_EQ(state.memory.fetch(0), 0xb0 + row.bank / 0x4000);
        EXPECT_EQ(state.registers[0x20], 0x0e);
        EXPECT_EQ(state.color_ram[999], 0x07);
    }
}

}  // namespace
}  // namespace memlens
