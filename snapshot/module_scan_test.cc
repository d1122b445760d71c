// The module scan inside the process: which bytes each record leaves in the
// machine state, and where the scan goes after each record. The console
// lines are compared end to end in tests/e2e/module_scan_test.cc.
#include "snapshot/module_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/console.h"
#include "driver/input_file.h"
#include "snapshot/machine_state.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tools/snapshot_bytes.h"

namespace memlens {
namespace {

// Attaches the program's console to a file for as long as it lives, so
// that the lines a scan prints can be read back.
class console_capture {
public:
    explicit console_capture(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
        EXPECT_GE(fd_, 0) << "cannot create " << path;
        the_console().attach(fd_);
    }
    ~console_capture() {
        the_console().write_out_final();
        the_console().attach(1);
        ::close(fd_);
    }
    console_capture(const console_capture&) = delete;
    console_capture& operator=(const console_capture&) = delete;

    std::string text() {
        the_console().write_out_final();
        std::string text;
        std::array<char, 4096> chunk{};
        off_t at = 0;
        for (;;) {
            const ssize_t got = ::pread(fd_, chunk.data(), chunk.size(), at);
            if (got <= 0) {
                break;
            }
            text.append(chunk.data(), static_cast<std::size_t>(got));
            at += got;
        }
        return text;
    }

private:
    int fd_;
};

struct scan_outcome {
    std::string console;
    // The file position after each call of read_module.
    std::vector<std::uint64_t> positions;
};

// More records than any case here holds: a scan that gets this far does
// not move forward.
constexpr std::size_t record_limit = 1000;

// The scan loop of the run sequence over `content`, which holds module
// records from its first byte on.
scan_outcome scan(std::span<const std::uint8_t> content, machine_state& machine) {
    const testing::scoped_temp_dir dir;
    testing::put_file(dir.file("in.vsf"), content);
    scan_outcome outcome;
    console_capture capture(dir.file("console"));
    input_file file(dir.file("in.vsf"));
    while (file.is_at_end() == false) {
        if (outcome.positions.size() == record_limit) {
            ADD_FAILURE() << "the scan does not come to an end";
            break;
        }
        const scan_step step = read_module(file, machine);
        outcome.positions.push_back(file.current_position());
        if (step == scan_step::last_record) {
            break;
        }
    }
    file.close();
    outcome.console = capture.text();
    return outcome;
}

std::unique_ptr<machine_state> machine_filled_with(std::uint8_t fill) {
    auto machine = std::make_unique<machine_state>();
    machine->ram.fill(fill);
    machine->vic_registers.fill(fill);
    machine->cia2_registers.fill(fill);
    machine->color_ram.fill(fill);
    return machine;
}

// Whether `field` begins with `prefix` and holds `rest` in every element
// behind it; names the first element that differs.
::testing::AssertionResult holds(std::span<const std::uint8_t> field, std::span<const std::uint8_t> prefix,
                                 std::uint8_t rest) {
    if (prefix.size() > field.size()) {
        return ::testing::AssertionFailure() << "expected prefix of " << prefix.size()
                                             << " bytes is longer than the field";
    }
    for (std::size_t i = 0; i < field.size(); ++i) {
        const unsigned expected = i < prefix.size() ? prefix[i] : rest;
        if (field[i] != expected) {
            return ::testing::AssertionFailure() << "element " << i << " is " << unsigned{field[i]} << ", expected "
                                                 << expected << " (prefix of " << prefix.size() << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Whether `field` equals `expected` element by element.
::testing::AssertionResult holds(std::span<const std::uint8_t> field, std::span<const std::uint8_t> expected) {
    if (field.size() != expected.size()) {
        return ::testing::AssertionFailure() << "sizes differ";
    }
    return holds(field, expected, 0);
}

bytes slice(const bytes& from, std::size_t offset, std::size_t length) {
    return bytes(from.begin() + static_cast<std::ptrdiff_t>(offset),
                 from.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

bytes first_bytes(const snapshot_bytes& records, std::size_t length) {
    return slice(records.data(), 0, length);
}


std::array<std::uint8_t, 48> vic_registers_of(unsigned seed) {
    std::array<std::uint8_t, 48> registers{};
    const bytes filler = pattern(registers.size(), seed);
    std::copy(filler.begin(), filler.end(), registers.begin());
    return registers;
}

std::array<std::uint8_t, 15> cia2_registers_of(unsigned seed) {
    std::array<std::uint8_t, 15> registers{};
    const bytes filler = pattern(registers.size(), seed);
    std::copy(filler.begin(), filler.end(), registers.begin());
    return registers;
}

std::array<std::uint8_t, 1000> color_ram_of(unsigned seed) {
    std::array<std::uint8_t, 1000> colors{};
    const bytes filler = pattern(colors.size(), seed);
    std::copy(filler.begin(), filler.end(), colors.begin());
    return colors;
}

std::array<std::uint8_t, 16> name_field(std::string_view bytes_of_name) {
    std::array<std::uint8_t, 16> field{};
    std::copy_n(bytes_of_name.begin(), std::min(bytes_of_name.size(), field.size()), field.begin());
    return field;
}

// Every case starts from a machine whose every element is this fill, so
// that an element a capture must leave alone shows when it is written.
constexpr std::uint8_t fill = 0x5a;

struct capture_case {
    std::string name;
    bytes file;
    // What each field holds from element 0 on; the elements behind keep
    // the fill.
    bytes ram;
    bytes vic_registers;
    bytes cia2_registers;
    bytes color_ram;
    std::vector<std::uint64_t> positions;
};

std::vector<capture_case> capture_cases() {
    const bytes ram = pattern(65536, 11);
    const std::array<std::uint8_t, 48> vic = vic_registers_of(21);
    const std::array<std::uint8_t, 15> cia2 = cia2_registers_of(31);
    const std::array<std::uint8_t, 1000> colors = color_ram_of(41);
    const bytes vic_bytes(vic.begin(), vic.end());
    const bytes cia2_bytes(cia2.begin(), cia2.end());
    const bytes color_bytes(colors.begin(), colors.end());

    std::vector<capture_case> cases;
    {
        snapshot_bytes records;
        records.c64mem(ram).cia2(cia2).vicii(vic, colors).other_module("KEYBOARD", 96);
        cases.push_back({"the three records complete", records.data(), ram, vic_bytes, cia2_bytes, color_bytes,
                         {65565, 65565 + 67, 65565 + 67 + 1251, 65565 + 67 + 1251 + 118}});
    }
    {
        snapshot_bytes records;
        records.c64mem(ram);
        cases.push_back({"C64MEM cut off 1026 bytes after its start", first_bytes(records, 1026),
                         slice(ram, 0, 1000), {}, {}, {}, {65565}});
    }
    {
        snapshot_bytes records;
        records.c64mem(ram);
        cases.push_back({"C64MEM cut off right before its RAM", first_bytes(records, 26), {}, {}, {}, {}, {65565}});
    }
    {
        snapshot_bytes records;
        records.vicii(vic, colors);
        cases.push_back({"VIC-II cut off 500 bytes after its start: no registers, 435 colours",
                         first_bytes(records, 500), {}, {}, {}, slice(color_bytes, 0, 435), {1251}});
    }
    {
        snapshot_bytes records;
        records.vicii(vic, colors);
        cases.push_back({"VIC-II cut off inside its registers", first_bytes(records, 1150), {},
                         slice(vic_bytes, 0, 9), {}, color_bytes, {1251}});
    }
    {
        snapshot_bytes records;
        records.module_declaring("VIC-II", 200, pattern(178, 61)).other_module("BEHIND", 2000);
        // Both pieces are read at their offsets whatever the declared size:
        // the registers from the record behind, the colours running on
        // into it.
        cases.push_back({"VIC-II declaring 200 bytes", records.data(), {}, slice(records.data(), 1141, 48), {},
                         slice(records.data(), 65, 1000), {200, 200 + 2022}});
    }
    {
        snapshot_bytes records;
        records.cia2(cia2);
        cases.push_back({"CIA2 cut off inside its registers", first_bytes(records, 30), {}, {},
                         slice(cia2_bytes, 0, 8), {}, {67}});
    }
    {
        snapshot_bytes records;
        records.module_declaring("CIA2", 22, {}).other_module("MAINCPU", 47);
        // The 15 register bytes are the first 15 of the next record: its name
        // field, then read as usual from S + 22.
        cases.push_back({"CIA2 of size 22", records.data(), {}, {},
                         {'M', 'A', 'I', 'N', 'C', 'P', 'U', 0, 0, 0, 0, 0, 0, 0, 0}, {}, {22, 22 + 69}});
    }
    for (const auto& [major, minor] : {std::pair<std::uint8_t, std::uint8_t>{0, 0}, {9, 9}, {255, 255}}) {
        snapshot_bytes records;
        records.module("C64MEM", c64mem_payload(ram), major, minor);
        cases.push_back({"C64MEM of module version " + std::to_string(major) + "." + std::to_string(minor),
                         records.data(), ram, {}, {}, {}, {65565}});
    }
    {
        snapshot_bytes records;
        records.module_declaring("C64MEM", 0xffffffff, c64mem_payload(ram), 0, 0).cia2(cia2);
        cases.push_back({"C64MEM declaring 4294967295 bytes: captured, then the end", records.data(), ram, {}, {},
                         {}, {4294967295u}});
    }
    {
        snapshot_bytes records;
        records.module_named_by_field(name_field(std::string_view("CIA2\0junk", 9)), 67,
                                      slice(pattern(67, 5), 0, 45));
        cases.push_back({"CIA2 followed by NUL and other bytes is CIA2", records.data(), {}, {},
                         slice(pattern(67, 5), 0, 15), {}, {67}});
    }
    // Records that look like a captured one but are not: each holds enough
    // bytes for every capture, and nothing is taken.
    struct other_name {
        const char* label;
        std::array<std::uint8_t, 16> field;
    };
    const other_name other_names[] = {
        {"c64mem", name_field("c64mem")},
        {"C64MEM and a blank", name_field("C64MEM ")},
        {"C64ME", name_field("C64ME")},
        {"vic-ii", name_field("vic-ii")},
        {"VIC-II2", name_field("VIC-II2")},
        {"CIA", name_field("CIA")},
        {"CIA2 and a blank", name_field("CIA2 ")},
        {"cia2", name_field("cia2")},
        {"NUL, then C64MEM", name_field(std::string_view("\0C64MEM", 7))},
        {"16 bytes without NUL", name_field("C64MEMC64MEMC64M")},
    };
    for (const other_name& other : other_names) {
        snapshot_bytes records;
        records.module_named_by_field(other.field, 65565, c64mem_payload(ram));
        cases.push_back({std::string("skipped name ") + other.label, records.data(), {}, {}, {}, {}, {65565}});
    }
    // A header cut short behind a complete record: the missing bytes read as
    // 0, the captures get nothing from beyond the end, the next position is
    // S + 22 and the scan ends.
    for (const std::size_t left : {1u, 4u, 15u, 16u, 17u, 18u, 20u, 21u}) {
        for (const char* captured_name : {"C64MEM", "VIC-II", "CIA2"}) {
            snapshot_bytes cut;
            cut.module_declaring(captured_name, 0x04030201, {}, 9, 8);
            snapshot_bytes records;
            records.other_module("MAINCPU", 47).append(first_bytes(cut, left));
            cases.push_back({std::string(captured_name) + " header with " + std::to_string(left) + " bytes left",
                             records.data(), {}, {}, {}, {}, {69, 69 + 22}});
        }
    }
    return cases;
}

TEST(ModuleScan, CapturesWriteWhatTheFileDeliversAndNothingElse) {
    for (const capture_case& row : capture_cases()) {
        SCOPED_TRACE(row.name);
        const auto machine = machine_filled_with(fill);
        const scan_outcome outcome = scan(row.file, *machine);
        EXPECT_EQ(outcome.positions, row.positions);
        EXPECT_TRUE(holds(machine->ram, row.ram, fill));
        EXPECT_TRUE(holds(machine->vic_registers, row.vic_registers, fill));
        EXPECT_TRUE(holds(machine->cia2_registers, row.cia2_registers, fill));
        EXPECT_TRUE(holds(machine->color_ram, row.color_ram, fill));
    }
}

TEST(ModuleScan, AbsentRecordsLeaveTheStateZero) {
    snapshot_bytes records;
    records.other_module("MAINCPU", 47).other_module("KEYBOARD", 96).other_module("SID", 200);
    const auto machine = std::make_unique<machine_state>();
    const scan_outcome outcome = scan(records.data(), *machine);
    EXPECT_EQ(outcome.positions, (std::vector<std::uint64_t>{69, 69 + 118, 69 + 118 + 222}));
    const machine_state zero{};
    EXPECT_TRUE(holds(machine->ram, zero.ram));
    EXPECT_TRUE(holds(machine->vic_registers, zero.vic_registers));
    EXPECT_TRUE(holds(machine->cia2_registers, zero.cia2_registers));
    EXPECT_TRUE(holds(machine->color_ram, zero.color_ram));
}

TEST(ModuleScan, ALaterRecordOverwritesAsFarAsItDelivers) {
    const bytes first_ram = pattern(65536, 1);
    const bytes second_ram = pattern(65536, 2);
    const std::array<std::uint8_t, 48> first_vic = vic_registers_of(3);
    const std::array<std::uint8_t, 48> second_vic = vic_registers_of(4);
    const std::array<std::uint8_t, 1000> first_colors = color_ram_of(5);
    const std::array<std::uint8_t, 1000> second_colors = color_ram_of(6);
    const std::array<std::uint8_t, 15> first_cia2 = cia2_registers_of(7);
    const std::array<std::uint8_t, 15> second_cia2 = cia2_registers_of(8);

    snapshot_bytes second_c64mem;
    second_c64mem.c64mem(second_ram);
    snapshot_bytes records;
    records.vicii(first_vic, first_colors)
        .cia2(first_cia2)
        .c64mem(first_ram)
        .vicii(second_vic, second_colors)
        .cia2(second_cia2)
        .append(first_bytes(second_c64mem, 26 + 16));
    const auto machine = machine_filled_with(fill);
    const scan_outcome outcome = scan(records.data(), *machine);

    EXPECT_EQ(outcome.positions.size(), 6u);
    // The second C64MEM delivers 16 bytes; the rest stays from the first.
    bytes expected_ram = first_ram;
    std::copy_n(second_ram.begin(), 16, expected_ram.begin());
    EXPECT_TRUE(holds(machine->ram, expected_ram));
    EXPECT_TRUE(holds(machine->vic_registers, second_vic));
    EXPECT_TRUE(holds(machine->color_ram, second_colors));
    EXPECT_TRUE(holds(machine->cia2_registers, second_cia2));
}

TEST(ModuleScan, ASizeOfZeroEndsTheScan) {
    snapshot_bytes records;
    records.module_declaring("NULLSIZE", 0, {}).cia2(cia2_registers_of(9)).module_declaring("LAST", 0, {});
    const auto machine = std::make_unique<machine_state>();
    const scan_outcome outcome = scan(records.data(), *machine);
    EXPECT_EQ(outcome.positions, (std::vector<std::uint64_t>{22}));
    EXPECT_TRUE(holds(machine->cia2_registers, std::array<std::uint8_t, 15>{}));
    EXPECT_EQ(outcome.console, " reading module \"NULLSIZE\" (v1.1) 0bytes -> skipping\n");
}

TEST(ModuleScan, ACapturedRecordOfSizeZeroIsCapturedAndEndsTheScan) {
    // Its captures read from the record behind, which is not read itself.
    snapshot_bytes records;
    records.module_declaring("CIA2", 0, {}).other_module("MAINCPU", 47);
    const auto machine = std::make_unique<machine_state>();
    const scan_outcome outcome = scan(records.data(), *machine);
    EXPECT_EQ(outcome.positions, (std::vector<std::uint64_t>{22 + 15}));
    EXPECT_TRUE(holds(machine->cia2_registers,
                      std::array<std::uint8_t, 15>{'M', 'A', 'I', 'N', 'C', 'P', 'U', 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(outcome.console, " reading module \"CIA2\" (v1.1) 0bytes -> reading...(15b) done.\n");
}

// A record named XMODULE of size k, then a KEYBOARD record of 118 bytes.
bytes record_of_size_then_keyboard(std::uint32_t size) {
    snapshot_bytes records;
    records.module_declaring("XMODULE", size, {}).other_module("KEYBOARD", 96);
    return records.data();
}

TEST(ModuleScan, ASizeInsideTheHeaderContinuesThereAndTheScanEnds) {
    for (std::uint32_t size = 1; size < module_header_size; ++size) {
        SCOPED_TRACE(size);
        const auto machine = std::make_unique<machine_state>();
        const scan_outcome outcome = scan(record_of_size_then_keyboard(size), *machine);
        ASSERT_FALSE(outcome.positions.empty());
        EXPECT_EQ(outcome.positions[0], size);
        EXPECT_LT(outcome.positions.size(), 10u);
    }
}

TEST(ModuleScan, ASizeInsideTheHeaderReadsARecordFromThere) {
    struct inside_case {
        std::uint32_t size;
        std::string second_line;
        std::uint64_t second_position;
    };
    // Worked out by hand from the bytes of the two records:
    //   size 1: name = bytes 1-16 ("MODULE"), major = byte 17 (1), minor =
    //     byte 18 (the size's low byte, 1), size = bytes 19-22: 00 00 00 'K'.
    //   size 21: name = bytes 21-36, the first a NUL, major = byte 37 (the
    //     KEYBOARD name's last NUL), minor = byte 38 (KEYBOARD major, 1),
    //     size = bytes 39-42: 01 76 00 00.
    const inside_case cases[] = {
        {1, " reading module \"MODULE\" (v1.1) 1258291200bytes -> skipping\n", 1 + 0x4b000000ull},
        {21, " reading module \"\" (v0.1) 30209bytes -> skipping\n", 21 + 0x7601ull},
    };
    for (const inside_case& row : cases) {
        SCOPED_TRACE(row.size);
        const auto machine = std::make_unique<machine_state>();
        const scan_outcome outcome = scan(record_of_size_then_keyboard(row.size), *machine);
        EXPECT_EQ(outcome.positions, (std::vector<std::uint64_t>{row.size, row.second_position}));
        EXPECT_EQ(outcome.console,
                  " reading module \"XMODULE\" (v1.1) " + std::to_string(row.size) + "bytes -> skipping\n" +
                      row.second_line);
    }
}

}  // namespace
}  // namespace memlens
