#include "vice/classic_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/builders/snapshot_bytes.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "vice/vice_snapshot.h"

namespace memlens {
namespace {

c64_snapshot sample_snapshot() {
    c64_snapshot snapshot;
    snapshot.header.format_major = 2;
    snapshot.header.format_minor = 0;
    snapshot.header.machine = "C64SC";
    snapshot.header.version = vice_version{3, 8, 0, 0x0000b3c4};
    snapshot.memory_setup = {0x35, 0x2f, 0x01, 0x00};
    const bytes ram = pattern(65536, 5);
    std::copy(ram.begin(), ram.end(), snapshot.ram.begin());
    const bytes registers = pattern(64, 17);
    std::copy(registers.begin(), registers.end(), snapshot.vic_registers.begin());
    const bytes colors = pattern(1024, 29);
    std::copy(colors.begin(), colors.end(), snapshot.color_ram.begin());
    snapshot.cia2_port_a = 0xc4;
    snapshot.cia2_port_a_direction = 0x3f;
    snapshot.character_rom.emplace();
    snapshot.character_rom->fill(0xaa);
    return snapshot;
}

std::uint32_t le32_at(const std::vector<std::uint8_t>& file, std::size_t at) {
    return std::uint32_t{file[at]} | (std::uint32_t{file[at + 1]} << 8) | (std::uint32_t{file[at + 2]} << 16) |
           (std::uint32_t{file[at + 3]} << 24);
}

std::string text_at(const std::vector<std::uint8_t>& file, std::size_t at, std::size_t length) {
    return std::string(file.begin() + static_cast<std::ptrdiff_t>(at),
                       file.begin() + static_cast<std::ptrdiff_t>(at + length));
}

bool holds_at(const std::vector<std::uint8_t>& file, std::size_t at, std::span<const std::uint8_t> piece) {
    return at + piece.size() <= file.size() &&
           std::equal(piece.begin(), piece.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
}

bool zeros_between(const std::vector<std::uint8_t>& file, std::size_t from, std::size_t to) {
    return std::all_of(file.begin() + static_cast<std::ptrdiff_t>(from), file.begin() + static_cast<std::ptrdiff_t>(to),
                       [](std::uint8_t byte) { return byte == 0; });
}

TEST(ClassicSnapshot, EveryFieldStandsWhereX64WritesIt) {
    const c64_snapshot snapshot = sample_snapshot();
    const std::vector<std::uint8_t> file = classic_snapshot_bytes(snapshot);

    // Header with the version block: 58 bytes.
    EXPECT_EQ(text_at(file, 0, 19), std::string("VICE Snapshot File\x1a", 19));
    EXPECT_EQ(file[19], 1);
    EXPECT_EQ(file[20], 1);
    EXPECT_EQ(text_at(file, 21, 16), std::string("C64\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(text_at(file, 37, 13), std::string("VICE Version\x1a", 13));
    const std::vector<std::uint8_t> version(file.begin() + 50, file.begin() + 58);
    EXPECT_EQ(version, (std::vector<std::uint8_t>{3, 8, 0, 0, 0xc4, 0xb3, 0x00, 0x00}));

    constexpr std::size_t memory = 58;
    EXPECT_EQ(text_at(file, memory, 16), std::string("C64MEM\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(file[memory + 16], 0);
    EXPECT_EQ(file[memory + 17], 0);
    EXPECT_EQ(le32_at(file, memory + 18), 65565u);
    EXPECT_TRUE(holds_at(file, memory + 22, snapshot.memory_setup));
    EXPECT_TRUE(holds_at(file, memory + 26, snapshot.ram));
    EXPECT_TRUE(zeros_between(file, memory + 26 + 65536, memory + 65565));

    constexpr std::size_t video = memory + 65565;
    EXPECT_EQ(text_at(file, video, 16), std::string("VIC-II\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(file[video + 16], 1);
    EXPECT_EQ(file[video + 17], 1);
    EXPECT_EQ(le32_at(file, video + 18), 1251u);
    EXPECT_TRUE(zeros_between(file, video + 22, video + 22 + 43));
    EXPECT_TRUE(holds_at(file, video + 22 + 43, snapshot.color_ram));
    EXPECT_TRUE(zeros_between(file, video + 22 + 43 + 1024, video + 22 + 1119));
    EXPECT_TRUE(holds_at(file, video + 22 + 1119, snapshot.vic_registers));
    EXPECT_TRUE(zeros_between(file, video + 22 + 1119 + 64, video + 1251));

    constexpr std::size_t cia2 = video + 1251;
    EXPECT_EQ(text_at(file, cia2, 16), std::string("CIA2\0\0\0\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(file[cia2 + 16], 2);
    EXPECT_EQ(file[cia2 + 17], 2);
    EXPECT_EQ(le32_at(file, cia2 + 18), 67u);
    EXPECT_EQ(file[cia2 + 22], 0xc4);
    EXPECT_EQ(file[cia2 + 23], 0);
    EXPECT_EQ(file[cia2 + 24], 0x3f);
    EXPECT_TRUE(zeros_between(file, cia2 + 25, cia2 + 67));
    EXPECT_EQ(file.size(), cia2 + 67);
}

TEST(ClassicSnapshot, WithoutAVersionBlockTheRecordsFollowTheMachineName) {
    c64_snapshot snapshot = sample_snapshot();
    snapshot.header.version.reset();
    const std::vector<std::uint8_t> file = classic_snapshot_bytes(snapshot);
    EXPECT_EQ(text_at(file, 37, 6), "C64MEM");
    EXPECT_EQ(file.size(), 37u + 65565u + 1251u + 67u);
}

TEST(ClassicSnapshot, PortALowBitsAreThePinLevels) {
    struct port_case {
        std::uint8_t port_a;
        std::uint8_t direction;
        std::uint8_t written;
    };
    const port_case cases[] = {
        {0x97, 0x3f, 0x97},  // outputs: PRA as it stands
        {0xc4, 0x3f, 0xc4}, {0x96, 0x3f, 0x96},
        {0xc0, 0xff, 0xc0}, {0x00, 0x00, 0x03},  // all inputs: the pins float high, bank $0000
        {0xc4, 0x3c, 0xc7},                      // bits 0-1 inputs
        {0xc4, 0x3d, 0xc6},                      // bit 1 an input
        {0xc5, 0x3e, 0xc5},                      // bit 0 an input, and 1 already
        {0xfc, 0x01, 0xfe},                      // only bit 0 an output
    };
    for (const port_case& each : cases) {
        SCOPED_TRACE(std::to_string(each.port_a) + "/" + std::to_string(each.direction));
        EXPECT_EQ(classic_port_a(each.port_a, each.direction), each.written);
        EXPECT_EQ(vic_bank_address(classic_port_a(each.port_a, each.direction)),
                  vic_bank_address(port_a_pins(each.port_a, each.direction)));
    }
}

TEST(ClassicSnapshot, ReadingTheClassicSnapshotGivesBackWhatWasWritten) {
    const testing::scoped_temp_dir dir;
    c64_snapshot snapshot = sample_snapshot();
    snapshot.cia2_port_a_direction = 0x3c;
    const std::string path = dir.file("classic.vsf");
    testing::put_file(path, classic_snapshot_bytes(snapshot));
    const c64_snapshot again = read_c64_snapshot(path);
    EXPECT_EQ(again.header.machine, "C64");
    EXPECT_EQ(again.header.format_major, 1);
    EXPECT_EQ(again.header.format_minor, 1);
    ASSERT_TRUE(again.header.version.has_value());
    EXPECT_EQ(again.header.version->revision, 0xb3c4u);
    EXPECT_EQ(again.vic_layout, "x64");
    EXPECT_EQ(again.vic_record.size, 1251u);
    EXPECT_EQ(again.memory_setup, snapshot.memory_setup);
    EXPECT_EQ(again.ram, snapshot.ram);
    EXPECT_EQ(again.vic_registers, snapshot.vic_registers);
    EXPECT_EQ(again.color_ram, snapshot.color_ram);
    EXPECT_EQ(again.cia2_port_a, 0xc7);
    EXPECT_EQ(again.cia2_port_a_direction, 0x3c);
    EXPECT_FALSE(again.character_rom.has_value());
}

}  // namespace
}  // namespace memlens
