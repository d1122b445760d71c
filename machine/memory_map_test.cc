// The memory map: which of RAM, BASIC, KERNAL, the character ROM and the
// I/O chips answers for each value of the port, where writes land, the
// port's own bits and the record of a ROM it lacked.
#include "machine/memory_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace memlens {
namespace {

// Answers every read with a byte that names the address, and keeps the
// writes.
class recording_io : public io_space {
public:
    std::uint8_t read_io(std::uint16_t address) override {
        reads.push_back(address);
        return io_byte(address);
    }
    void write_io(std::uint16_t address, std::uint8_t value) override { writes.push_back({address, value}); }

    static std::uint8_t io_byte(std::uint16_t address) { return static_cast<std::uint8_t>(0x49 ^ (address >> 4)); }

    struct io_write {
        std::uint16_t address;
        std::uint8_t value;
    };
    std::vector<std::uint16_t> reads;
    std::vector<io_write> writes;
};

enum class source { ram, basic, kernal, character, io };

// Each memory's byte at an address differs from the others' there, and
// from its own at the neighbouring addresses.
std::uint8_t ram_byte(std::uint16_t address) {
    return static_cast<std::uint8_t>(address ^ (address >> 8));
}
std::uint8_t basic_byte(std::size_t offset) {
    return static_cast<std::uint8_t>(0x42 + offset * 3);
}
std::uint8_t kernal_byte(std::size_t offset) {
    return static_cast<std::uint8_t>(0x4b + offset * 5);
}
std::uint8_t character_byte(std::size_t offset) {
    return static_cast<std::uint8_t>(0x43 + offset * 7);
}

std::uint8_t expected_byte(source from, std::uint16_t address) {
    switch (from) {
    case source::basic:
        return basic_byte(address - 0xa000u);
    case source::kernal:
        return kernal_byte(address - 0xe000u);
    case source::character:
        return character_byte(address - 0xd000u);
    case source::io:
        return recording_io::io_byte(address);
    default:
        return ram_byte(address);
    }
}

struct machine {
    machine() {
        for (std::size_t i = 0; i < ram.size(); ++i) {
            ram[i] = ram_byte(static_cast<std::uint16_t>(i));
        }
        for (std::size_t i = 0; i < basic.size(); ++i) {
            basic[i] = basic_byte(i);
        }
        for (std::size_t i = 0; i < kernal.size(); ++i) {
            kernal[i] = kernal_byte(i);
        }
        for (std::size_t i = 0; i < character.size(); ++i) {
            character[i] = character_byte(i);
        }
    }
    memory_map map_of(const cpu_port_state& port) {
        return memory_map(ram, {.kernal = &kernal, .basic = &basic, .character = &character}, port, io);
    }

    std::array<std::uint8_t, c64_ram_size> ram{};
    basic_rom basic{};
    kernal_rom kernal{};
    character_rom character{};
    recording_io io;
};

// The PLA's table with no cartridge, by LORAM, HIRAM and CHAREN.
struct configuration_case {
    const char* name;
    std::uint8_t port_bits;
    source at_a000;
    source at_d000;
    source at_e000;
};

constexpr configuration_case configuration_cases[] = {
    {"0: all RAM", 0, source::ram, source::ram, source::ram},
    {"1: character ROM", 1, source::ram, source::character, source::ram},
    {"2: character ROM and KERNAL", 2, source::ram, source::character, source::kernal},
    {"3: BASIC, character ROM and KERNAL", 3, source::basic, source::character, source::kernal},
    {"4: all RAM", 4, source::ram, source::ram, source::ram},
    {"5: I/O", 5, source::ram, source::io, source::ram},
    {"6: I/O and KERNAL", 6, source::ram, source::io, source::kernal},
    {"7: BASIC, I/O and KERNAL", 7, source::basic, source::io, source::kernal},
};

TEST(MemoryMap, EachPortValueSelectsItsSources) {
    // The first and last byte of each region, and its neighbours outside.
    struct probe {
        std::uint16_t address;
        // Which of the row's three regions, or RAM always.
        int region;
    };
    const probe probes[] = {{0x0002, -1}, {0x9fff, -1}, {0xa000, 0}, {0xbfff, 0}, {0xc000, -1}, {0xcfff, -1},
                            {0xd000, 1},  {0xd800, 1},  {0xdfff, 1}, {0xe000, 2}, {0xffff, 2}};
    for (const configuration_case& row : configuration_cases) {
        SCOPED_TRACE(row.name);
        const std::uint8_t unselecting_bits[] = {0x00, 0x30, 0xf8};
        for (const std::uint8_t high_bits : unselecting_bits) {
            machine m;
            memory_map map = m.map_of(
                {.data = static_cast<std::uint8_t>(high_bits | row.port_bits), .direction = 0xff, .data_read = 0});
            EXPECT_EQ(map.configuration(), row.port_bits);
            for (const probe& at : probes) {
                SCOPED_TRACE(at.address);
                const source expected = at.region == 0   ? row.at_a000
                                        : at.region == 1 ? row.at_d000
                                        : at.region == 2 ? row.at_e000
                                                         : source::ram;
                EXPECT_EQ(map.read(at.address), expected_byte(expected, at.address));
            }
            EXPECT_FALSE(map.missed_rom().has_value());
        }
    }
}

// Each source's region: which of a configuration row's three, or RAM.
source source_at(const configuration_case& row, std::uint16_t address) {
    if (address >= 0xe000) {
        return row.at_e000;
    }
    if (address >= 0xd000) {
        return row.at_d000;
    }
    if (address >= 0xa000 && address < 0xc000) {
        return row.at_a000;
    }
    return source::ram;
}

TEST(MemoryMap, AWriteToThePortBanksEveryPageAnew) {
    // From each configuration to each other, by a write to $01: every
    // page's first and last byte reads from its source, and a write there
    // reaches the chips or the RAM as the new configuration says.
    for (const configuration_case& from : configuration_cases) {
        for (const configuration_case& to : configuration_cases) {
            SCOPED_TRACE(std::string(from.name) + " to " + to.name);
            machine m;
            memory_map map = m.map_of({.data = from.port_bits, .direction = 0xff, .data_read = 0});
            map.write(0x0001, to.port_bits);
            ASSERT_EQ(map.configuration(), to.port_bits);
            for (unsigned page = 1; page < 256; ++page) {
                for (const unsigned offset : {0x00u, 0xffu}) {
                    const auto address = static_cast<std::uint16_t>((page << 8) | offset);
                    SCOPED_TRACE(address);
                    const source expected = source_at(to, address);
                    EXPECT_EQ(map.read(address), expected_byte(expected, address));
                    const std::size_t io_writes = m.io.writes.size();
                    map.write(address, 0xa5);
                    if (expected == source::io) {
                        EXPECT_EQ(m.io.writes.size(), io_writes + 1);
                        EXPECT_EQ(m.ram[address], ram_byte(address));
                    } else {
                        EXPECT_EQ(m.io.writes.size(), io_writes);
                        EXPECT_EQ(m.ram[address], 0xa5);
                    }
                }
            }
        }
    }
}

TEST(MemoryMap, InputLinesSelectAsOnes) {
    // An input line is pulled up to 1, whatever the data says.
    const struct {
        std::uint8_t data;
        std::uint8_t direction;
        std::uint8_t configuration;
    } cases[] = {
        {0x00, 0x00, 7}, {0x00, 0x03, 4}, {0x00, 0x05, 2}, {0x01, 0x01, 7}, {0x30, 0x2f, 0}, {0x37, 0x2f, 7},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.direction);
        machine m;
        const memory_map map = m.map_of({.data = row.data, .direction = row.direction, .data_read = 0x00});
        EXPECT_EQ(map.configuration(), row.configuration);
    }
}

TEST(MemoryMap, WritesUnderTheRomsReachTheRam) {
    machine m;
    memory_map map = m.map_of({.data = 0x37, .direction = 0x2f, .data_read = 0x37});
    const std::uint16_t under_roms[] = {0xa000, 0xbfff, 0xe000, 0xfffe};
    for (const std::uint16_t address : under_roms) {
        SCOPED_TRACE(address);
        map.write(address, 0x5c);
        EXPECT_EQ(m.ram[address], 0x5c);
        EXPECT_NE(map.read(address), 0x5c);
    }
    EXPECT_TRUE(m.io.writes.empty());
}

TEST(MemoryMap, WritesToTheIoAreaGoToTheChipsWhenTheyAreIn) {
    machine m;
    memory_map map = m.map_of({.data = 0x37, .direction = 0x2f, .data_read = 0x37});
    map.write(0xd020, 0x06);
    map.write(0xdfff, 0x07);
    ASSERT_EQ(m.io.writes.size(), 2u);
    EXPECT_EQ(m.io.writes[0].address, 0xd020);
    EXPECT_EQ(m.io.writes[0].value, 0x06);
    EXPECT_EQ(m.io.writes[1].address, 0xdfff);
    EXPECT_EQ(m.io.writes[1].value, 0x07);
    EXPECT_EQ(m.ram[0xd020], ram_byte(0xd020));
    EXPECT_EQ(m.ram[0xdfff], ram_byte(0xdfff));
    EXPECT_EQ(map.read(0xd012), recording_io::io_byte(0xd012));
    ASSERT_EQ(m.io.reads.size(), 1u);
    EXPECT_EQ(m.io.reads[0], 0xd012);
}

TEST(MemoryMap, WritesUnderTheCharacterRomOrAllRamReachTheRam) {
    const std::uint8_t port_values[] = {0x33, 0x34};
    for (const std::uint8_t port_bits : port_values) {
        SCOPED_TRACE(port_bits);
        machine m;
        memory_map map = m.map_of({.data = port_bits, .direction = 0xff, .data_read = 0});
        map.write(0xd020, 0x06);
        EXPECT_EQ(m.ram[0xd020], 0x06);
        EXPECT_TRUE(m.io.writes.empty());
    }
}

TEST(MemoryMap, PortBitsReadBack) {
    // Direction $2f: bits 4, 6 and 7 inputs. The snapshot read bit 4 (the
    // cassette sense) as 1, bits 6-7 as 0.
    machine m;
    memory_map map = m.map_of({.data = 0xc7, .direction = 0x2f, .data_read = 0x17});
    EXPECT_EQ(map.read(0x0000), 0x2f);
    EXPECT_EQ(map.read(0x0001), 0x17);
    // Every bit an input: LORAM, HIRAM and CHAREN read 1 whatever the
    // snapshot read, the others as it read them.
    map.write(0x0000, 0x00);
    EXPECT_EQ(map.read(0x0000), 0x00);
    EXPECT_EQ(map.read(0x0001), 0x17);
    // Every bit an output: the data.
    map.write(0x0000, 0xff);
    map.write(0x0001, 0x35);
    EXPECT_EQ(map.read(0x0001), 0x35);
    EXPECT_EQ(map.configuration(), 5);
}

TEST(MemoryMap, InputsReadAsTheSnapshotReadThemApartFromTheBankLines) {
    machine m;
    memory_map map = m.map_of({.data = 0x00, .direction = 0x00, .data_read = 0xa0});
    EXPECT_EQ(map.read(0x0001), 0xa7);
}

TEST(MemoryMap, PortWritesReachTheRamUnderneath) {
    machine m;
    memory_map map = m.map_of({.data = 0x37, .direction = 0x2f, .data_read = 0x37});
    map.write(0x0000, 0x2e);
    map.write(0x0001, 0x35);
    EXPECT_EQ(m.ram[0x0000], 0x2e);
    EXPECT_EQ(m.ram[0x0001], 0x35);
    EXPECT_EQ(map.read(0x0000), 0x2e);
    // LORAM an input now reads 1: $35 | ~$2e & 7 = 5.
    EXPECT_EQ(map.configuration(), 5);
    EXPECT_EQ(map.read(0xa000), ram_byte(0xa000));
    EXPECT_EQ(map.read(0xe000), m.ram[0xe000]);
}

TEST(MemoryMap, MissingRomReadsZeroAndIsRecordedFirst) {
    machine m;
    memory_map map(m.ram, {.kernal = nullptr, .basic = nullptr, .character = &m.character},
                   {.data = 0x37, .direction = 0x2f, .data_read = 0x37}, m.io);
    EXPECT_EQ(map.read(0xc000), ram_byte(0xc000));
    EXPECT_FALSE(map.missed_rom().has_value());
    EXPECT_EQ(map.read(0xfffc), 0x00);
    EXPECT_EQ(map.missed_rom(), rom_kind::kernal);
    EXPECT_EQ(map.read(0xa000), 0x00);
    EXPECT_EQ(map.missed_rom(), rom_kind::kernal);
}

TEST(MemoryMap, MissingRomIsNotMissedWhileBankedOut) {
    machine m;
    memory_map map(m.ram, {.kernal = &m.kernal, .basic = &m.basic, .character = nullptr},
                   {.data = 0x37, .direction = 0x2f, .data_read = 0x37}, m.io);
    EXPECT_EQ(map.read(0xd000), recording_io::io_byte(0xd000));
    EXPECT_FALSE(map.missed_rom().has_value());
    map.write(0x0001, 0x33);
    EXPECT_EQ(map.read(0xd000), 0x00);
    EXPECT_EQ(map.missed_rom(), rom_kind::character);
}

}  // namespace
}  // namespace memlens
