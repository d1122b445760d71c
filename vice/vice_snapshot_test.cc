#include "vice/vice_snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/refusal.h"
#include "common/regular_file.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/builders/vice_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::put_file;
using testing::scoped_temp_dir;

// Every record of the snapshot at `path`, as the walk hands them out.
std::vector<record_header> records_of(const std::string& path) {
    const regular_file file(path);
    record_walk walk(file, read_snapshot_header(file).first_record);
    std::vector<record_header> records;
    while (std::optional<record_header> record = walk.next()) {
        records.push_back(*record);
    }
    return records;
}

// Pieces whose every byte differs from its neighbours', with colour RAM whose
// high four bits are set, as no chip stores them.
c64_pieces sample_pieces() {
    c64_pieces pieces;
    pieces.memory_setup = {0x35, 0x27, 0x01, 0x00};
    pieces.ram = pattern(65536, 3);
    const bytes registers = pattern(64, 21);
    std::copy(registers.begin(), registers.end(), pieces.vic_registers.begin());
    for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
        pieces.color_ram[i] = static_cast<std::uint8_t>(0xf0 | (i % 16));
    }
    pieces.port_a = 0xc6;
    pieces.port_a_direction = 0x3f;
    pieces.character_rom = pattern(4096, 8);
    return pieces;
}

class reader_fixture : public ::testing::Test {
protected:
    std::string put(const bytes& content) {
        const std::string path = dir_.file("snapshot-" + std::to_string(count_++) + ".vsf");
        put_file(path, content);
        return path;
    }

    // The reason read_c64_snapshot refuses `content` for, or "" when it
    // reads it. A refusal names the file it was given.
    std::string refusal_of(const bytes& content) {
        const std::string path = put(content);
        try {
            read_c64_snapshot(path);
        } catch (const refusal& refused) {
            EXPECT_EQ(refused.file(), path);
            return refused.reason();
        }
        return "";
    }

    scoped_temp_dir dir_;
    int count_ = 0;
};

// The suite's name as the tests show it.
using ViceSnapshot = reader_fixture;

vice_header_fields header_of(std::string machine, std::uint8_t major = 2, std::uint8_t minor = 0) {
    vice_header_fields fields;
    fields.machine = std::move(machine);
    fields.format_major = major;
    fields.format_minor = minor;
    return fields;
}

struct vicii_case {
    const char* machine;
    const vicii_kind* kind;
    const char* layout;
    bool keeps_low_nibble;
};

TEST_F(ViceSnapshot, EveryVicIiLayoutRowGivesItsPiecesAtItsOffsets) {
    const vicii_case cases[] = {
        {"C64", &x64_vicii_1_1, "x64", false},        {"C64", &x64_vicii_1_2, "x64", false},
        {"C64", &x64_vicii_1_3, "x64", false},        {"C64SC", &x64sc_vicii_1_1, "x64sc", true},
        {"C64SC", &x64sc_vicii_1_2, "x64sc", true},   {"C64SC", &x64sc_vicii_1_3, "x64sc", true},
        {"C64SC", &x64sc_viciisc_1_4, "x64sc", true},
    };
    const c64_pieces pieces = sample_pieces();
    for (const vicii_case& each : cases) {
        SCOPED_TRACE(each.kind->label);
        const c64_snapshot snapshot =
            read_c64_snapshot(put(vice_snapshot_file(pieces, header_of(each.machine), *each.kind, 1, 2, false)));
        EXPECT_EQ(snapshot.header.machine, each.machine);
        EXPECT_EQ(snapshot.vic_record.name, each.kind->name);
        EXPECT_EQ(snapshot.vic_record.major, each.kind->major);
        EXPECT_EQ(snapshot.vic_record.minor, each.kind->minor);
        EXPECT_EQ(snapshot.vic_record.size, each.kind->record_size);
        EXPECT_EQ(snapshot.vic_layout, each.layout);
        EXPECT_TRUE(
            std::equal(pieces.vic_registers.begin(), pieces.vic_registers.end(), snapshot.vic_registers.begin()));
        for (std::size_t i = 0; i < pieces.color_ram.size(); ++i) {
            const std::uint8_t expected = each.keeps_low_nibble ? pieces.color_ram[i] & 0x0f : pieces.color_ram[i];
            ASSERT_EQ(snapshot.color_ram[i], expected) << "colour RAM byte " << i;
        }
        EXPECT_TRUE(std::equal(pieces.ram.begin(), pieces.ram.end(), snapshot.ram.begin()));
        EXPECT_EQ(snapshot.memory_setup, pieces.memory_setup);
        EXPECT_EQ(snapshot.cia2_port_a, pieces.port_a);
        EXPECT_EQ(snapshot.cia2_port_a_direction, pieces.port_a_direction);
        EXPECT_FALSE(snapshot.character_rom.has_value());
        EXPECT_EQ(snapshot.rom_not_read, "");
    }
}

TEST_F(ViceSnapshot, EveryMemoryAndCia2VersionOfBothMachinesIsRead) {
    c64_pieces pieces = sample_pieces();
    for (const char* machine : {"C64", "C64SC"}) {
        const vicii_kind& kind = std::string_view(machine) == "C64" ? x64_vicii_1_1 : x64sc_vicii_1_2;
        for (std::uint8_t c64mem_minor = 0; c64mem_minor <= 1; ++c64mem_minor) {
            for (std::uint8_t cia2_minor = 2; cia2_minor <= 5; ++cia2_minor) {
                SCOPED_TRACE(std::string(machine) + " C64MEM 0." + std::to_string(c64mem_minor) + " CIA2 2." +
                             std::to_string(cia2_minor));
                pieces.port_a = static_cast<std::uint8_t>(0x90 + cia2_minor);
                pieces.port_a_direction = static_cast<std::uint8_t>(0x30 + c64mem_minor);
                pieces.ram[0x1234] = static_cast<std::uint8_t>(cia2_minor * 16 + c64mem_minor);
                const c64_snapshot snapshot = read_c64_snapshot(
                    put(vice_snapshot_file(pieces, header_of(machine), kind, c64mem_minor, cia2_minor, false)));
                EXPECT_EQ(snapshot.cia2_port_a, pieces.port_a);
                EXPECT_EQ(snapshot.cia2_port_a_direction, pieces.port_a_direction);
                EXPECT_EQ(snapshot.memory_setup, pieces.memory_setup);
                EXPECT_TRUE(std::equal(pieces.ram.begin(), pieces.ram.end(), snapshot.ram.begin()));
            }
        }
    }
}

TEST_F(ViceSnapshot, TheHeaderGivesFormatMachineAndVersionBlock) {
    vice_header_fields fields = header_of("C64SC", 1, 1);
    fields.version = vice_version_fields{3, 10, 2, 0x01020304};
    const std::string with_block = put(vice_snapshot_file(sample_pieces(), fields, x64sc_viciisc_1_4, 1, 5, false));
    const c64_snapshot snapshot = read_c64_snapshot(with_block);
    EXPECT_EQ(snapshot.header.format_major, 1);
    EXPECT_EQ(snapshot.header.format_minor, 1);
    ASSERT_TRUE(snapshot.header.version.has_value());
    EXPECT_EQ(snapshot.header.version->major, 3);
    EXPECT_EQ(snapshot.header.version->minor, 10);
    EXPECT_EQ(snapshot.header.version->build, 2);
    // The revision's bytes stand low byte first: 04 03 02 01.
    EXPECT_EQ(snapshot.header.version->revision, 0x01020304u);
    EXPECT_EQ(snapshot.header.first_record, 58u);

    fields.version.reset();
    const c64_snapshot without =
        read_c64_snapshot(put(vice_snapshot_file(sample_pieces(), fields, x64sc_viciisc_1_4, 1, 5, false)));
    EXPECT_FALSE(without.header.version.has_value());
    EXPECT_EQ(without.header.first_record, 37u);
}

TEST_F(ViceSnapshot, TheCharacterRomComesFromAC64RomRecord) {
    const c64_pieces pieces = sample_pieces();
    const c64_snapshot snapshot =
        read_c64_snapshot(put(vice_snapshot_file(pieces, header_of("C64SC"), x64sc_vicii_1_3, 1, 2, true)));
    ASSERT_TRUE(snapshot.character_rom.has_value());
    EXPECT_TRUE(std::equal(pieces.character_rom.begin(), pieces.character_rom.end(), snapshot.character_rom->begin()));
    EXPECT_EQ(snapshot.rom_not_read, "");
}

TEST_F(ViceSnapshot, AC64RomRecordThatCannotBeReadIsNamedAndDoesNotRefuse) {
    const c64_pieces pieces = sample_pieces();
    struct rom_case {
        const char* name;
        bytes record;
        std::string reason;
    };
    const rom_case cases[] = {
        {"unknown version", vice_record("C64ROM", 0, 1, pattern(20480, 1)),
         "record \"C64ROM\" 0.1 (20502 bytes) of machine \"C64\" has no known layout"},
        {"too short", vice_record("C64ROM", 0, 0, pattern(20479, 1)),
         "record \"C64ROM\" 0.0 (20501 bytes) is too short for its x64 layout, which needs 20502 bytes"},
    };
    for (const rom_case& each : cases) {
        SCOPED_TRACE(each.name);
        const bytes file = joined({vice_header(header_of("C64")), c64mem_record(pieces, 0), each.record,
                                   cia2_record(pieces, 2), vicii_record(pieces, x64_vicii_1_1)});
        const c64_snapshot snapshot = read_c64_snapshot(put(file));
        EXPECT_FALSE(snapshot.character_rom.has_value());
        EXPECT_EQ(snapshot.rom_not_read, each.reason);
        EXPECT_TRUE(std::equal(pieces.ram.begin(), pieces.ram.end(), snapshot.ram.begin()));
    }
}

TEST_F(ViceSnapshot, TheLastRecordOfANameIsTheOneRead) {
    c64_pieces first = sample_pieces();
    c64_pieces second = first;
    second.vic_registers[0x20] = 0x0e;
    first.vic_registers[0x20] = 0x01;
    second.port_a = 0x95;
    second.ram[0] = 0x42;
    second.character_rom[7] = 0x99;
    const bytes file = joined({vice_header(header_of("C64SC")), c64mem_record(first, 1), c64rom_record(first),
                               cia2_record(first, 2), vicii_record(first, x64sc_vicii_1_1), c64mem_record(second, 1),
                               vicii_record(second, x64sc_vicii_1_2), cia2_record(second, 3), c64rom_record(second)});
    const c64_snapshot snapshot = read_c64_snapshot(put(file));
    EXPECT_EQ(snapshot.vic_registers[0x20], 0x0e);
    EXPECT_EQ(snapshot.vic_record.minor, 2);
    EXPECT_EQ(snapshot.cia2_port_a, 0x95);
    EXPECT_EQ(snapshot.ram[0], 0x42);
    ASSERT_TRUE(snapshot.character_rom.has_value());
    EXPECT_EQ((*snapshot.character_rom)[7], 0x99);
}

TEST_F(ViceSnapshot, ALaterUnreadableC64RomRecordLeavesTheRomsUnread) {
    const c64_pieces pieces = sample_pieces();
    const bytes file =
        joined({vice_header(header_of("C64")), c64mem_record(pieces, 0), c64rom_record(pieces), cia2_record(pieces, 2),
                vicii_record(pieces, x64_vicii_1_1), vice_record("C64ROM", 1, 0, pattern(20480, 1))});
    const c64_snapshot snapshot = read_c64_snapshot(put(file));
    EXPECT_FALSE(snapshot.character_rom.has_value());
    EXPECT_EQ(snapshot.rom_not_read, "record \"C64ROM\" 1.0 (20502 bytes) of machine \"C64\" has no known layout");
}

struct refusal_case {
    const char* name;
    bytes content;
    std::string reason;
};

bytes c64sc_file_with(std::initializer_list<std::span<const std::uint8_t>> records) {
    bytes file = vice_header(header_of("C64SC"));
    for (const std::span<const std::uint8_t> record : records) {
        file.insert(file.end(), record.begin(), record.end());
    }
    return file;
}

// `record` ending after `size` bytes, its size field saying so.
bytes cut_record(const bytes& record, std::uint32_t size) {
    bytes cut = first_bytes(record, size);
    for (std::size_t i = 0; i < 4; ++i) {
        cut[18 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    return cut;
}

bytes header_then(std::string_view machine, std::size_t extra_bytes) {
    vice_header_fields fields = header_of(std::string(machine));
    fields.version.reset();
    bytes file = vice_header(fields);
    file.resize(file.size() + extra_bytes, 0);
    return file;
}

TEST_F(ViceSnapshot, EachBadInputIsRefusedWithItsReason) {
    const c64_pieces pieces = sample_pieces();
    const bytes memory = c64mem_record(pieces, 1);
    const bytes cia2 = cia2_record(pieces, 2);
    const bytes video = vicii_record(pieces, x64sc_vicii_1_2);
    const bytes complete = c64sc_file_with({memory, cia2, video});
    const std::size_t after_header = vice_header(header_of("C64SC")).size();

    bytes huge_record = complete;
    const bytes huge = filler_record("DRIVE8", 2, 0, 18);
    huge_record.insert(huge_record.end(), huge.begin(), huge.end());
    std::fill_n(huge_record.end() - 22, 4, 0xff);

    bytes wrong_magic = complete;
    wrong_magic[5] = 'x';
    bytes cut_version_block = vice_header(header_of("C64SC"));
    cut_version_block.resize(50);

    const refusal_case cases[] = {
        {"empty file", {}, "not a VICE snapshot"},
        {"a text file", bytes(100, 'a'), "not a VICE snapshot"},
        {"magic cut short", first_bytes(complete, 18), "not a VICE snapshot"},
        {"one byte of the magic wrong", wrong_magic, "not a VICE snapshot"},
        {"header cut after the magic", first_bytes(complete, 30), "the header is cut short by the end of the file"},
        {"version block cut short", cut_version_block, "the version block is cut short by the end of the file"},
        {"format 1.2", vice_header(header_of("C64SC", 1, 2)), "snapshot format 1.2 is not known (1.1 and 2.0 are)"},
        {"format 2.1", vice_header(header_of("C64", 2, 1)), "snapshot format 2.1 is not known (1.1 and 2.0 are)"},
        {"format 0.0", vice_header(header_of("C64", 0, 0)), "snapshot format 0.0 is not known (1.1 and 2.0 are)"},
        // VICE's PET writes format 0.0: the machine is what the user needs to hear.
        {"a PET of format 0.0", vice_header(header_of("PET", 0, 0)), "machine \"PET\" is not a C64"},
        {"a VIC-20 of format 3.0", vice_header(header_of("VIC20", 3, 0)), "machine \"VIC20\" is not a C64"},
        {"a Plus/4", vice_header(header_of("PLUS4", 1, 1)), "machine \"PLUS4\" is not a C64"},
        {"a C128", vice_header(header_of("C128")), "machine \"C128\" is not a C64"},
        {"a VIC-20", vice_header(header_of("VIC20")), "machine \"VIC20\" is not a C64"},
        {"a C64 DTV", vice_header(header_of("C64DTV")), "machine \"C64DTV\" is not a C64"},
        {"a SuperCPU 64", vice_header(header_of("SCPU64")), "machine \"SCPU64\" is not a C64"},
        {"a machine name in lower case", vice_header(header_of("c64")), "machine \"c64\" is not a C64"},
        {"a machine name with a line break", vice_header(header_of("C64\nX")), "machine \"C64\\x0aX\" is not a C64"},
        {"no C64MEM", c64sc_file_with({cia2, video}), "no C64MEM record"},
        {"no VIC-II", c64sc_file_with({memory, cia2}), "no VIC-II or VIC-IISC record"},
        {"no CIA2", c64sc_file_with({memory, video}), "no CIA2 record"},
        {"nothing behind the header", vice_header(header_of("C64SC")), "no C64MEM record"},
        {"VIC-II 1.4 of x64sc", c64sc_file_with({memory, cia2, vicii_record(pieces, {"", "VIC-II", 1, 4, 1, 761, 2000})}),
         "record \"VIC-II\" 1.4 (2000 bytes) of machine \"C64SC\" has no known layout"},
        {"VIC-II 1.0 of x64sc", c64sc_file_with({memory, cia2, vicii_record(pieces, {"", "VIC-II", 1, 0, 1, 761, 2000})}),
         "record \"VIC-II\" 1.0 (2000 bytes) of machine \"C64SC\" has no known layout"},
        {"VIC-II 2.1 of x64sc", c64sc_file_with({memory, cia2, vicii_record(pieces, {"", "VIC-II", 2, 1, 1, 761, 2000})}),
         "record \"VIC-II\" 2.1 (2000 bytes) of machine \"C64SC\" has no known layout"},
        {"VIC-IISC of x64", joined({vice_header(header_of("C64")), memory, cia2, vicii_record(pieces, x64sc_viciisc_1_4)}),
         "record \"VIC-IISC\" 1.4 (123437 bytes) of machine \"C64\" has no known layout"},
        {"x64 VIC-II too short for its registers", joined({vice_header(header_of("C64")), memory, cia2,
                                                            cut_record(vicii_record(pieces, x64_vicii_1_1), 1204)}),
         "record \"VIC-II\" 1.1 (1204 bytes) is too short for its x64 layout, which needs 1205 bytes"},
        {"C64MEM 0.2", c64sc_file_with({vice_record("C64MEM", 0, 2, pattern(65555, 1)), cia2, video}),
         "record \"C64MEM\" 0.2 (65577 bytes) of machine \"C64SC\" has no known layout"},
        {"C64MEM 1.0", c64sc_file_with({vice_record("C64MEM", 1, 0, pattern(65555, 1)), cia2, video}),
         "record \"C64MEM\" 1.0 (65577 bytes) of machine \"C64SC\" has no known layout"},
        {"CIA2 2.1", c64sc_file_with({memory, vice_record("CIA2", 2, 1, pattern(45, 1)), video}),
         "record \"CIA2\" 2.1 (67 bytes) of machine \"C64SC\" has no known layout"},
        {"CIA2 2.6", c64sc_file_with({memory, vice_record("CIA2", 2, 6, pattern(45, 1)), video}),
         "record \"CIA2\" 2.6 (67 bytes) of machine \"C64SC\" has no known layout"},
        {"C64MEM too short for its RAM", c64sc_file_with({vice_record("C64MEM", 0, 1, pattern(65539, 1)), cia2, video}),
         "record \"C64MEM\" 0.1 (65561 bytes) is too short for its x64sc layout, which needs 65562 bytes"},
        {"CIA2 too short for DDRA", c64sc_file_with({memory, vice_record("CIA2", 2, 2, pattern(2, 1)), video}),
         "record \"CIA2\" 2.2 (24 bytes) is too short for its x64sc layout, which needs 25 bytes"},
        {"VIC-II too short for its colour RAM", c64sc_file_with({memory, cia2, cut_record(vicii_record(pieces, x64sc_vicii_1_3), 1806)}),
         "record \"VIC-II\" 1.3 (1806 bytes) is too short for its x64sc layout, which needs 1807 bytes"},
        // A size of 0 ends the walk: the records behind it are not read.
        {"a record of size 0 before the others", [&] {
             bytes file = header_then("C64", 0);
             const bytes record = filler_record("MAINCPU", 1, 1, 0);
             file.insert(file.end(), record.begin(), record.end());
             std::fill_n(file.end() - 4, 4, 0);
             const bytes rest = joined({memory, cia2, vicii_record(pieces, x64_vicii_1_1)});
             file.insert(file.end(), rest.begin(), rest.end());
             return file;
         }(),
         "no C64MEM record"},
        {"a record of size 1", [&] {
             bytes file = c64sc_file_with({memory});
             const bytes record = filler_record("CIA1", 2, 2, 10);
             file.insert(file.end(), record.begin(), record.end());
             file[after_header + memory.size() + 18] = 1;
             return file;
         }(),
         "record \"CIA1\" at offset " + std::to_string(after_header + memory.size()) +
             " declares 1 bytes, fewer than its 22-byte header"},
        {"a record of size 21", [&] {
             bytes file = c64sc_file_with({memory});
             const bytes record = filler_record("CIA1", 2, 2, 10);
             file.insert(file.end(), record.begin(), record.end());
             file[after_header + memory.size() + 18] = 21;
             return file;
         }(),
         "record \"CIA1\" at offset " + std::to_string(after_header + memory.size()) +
             " declares 21 bytes, fewer than its 22-byte header"},
        {"a record claiming 4 GiB", huge_record,
         "record \"DRIVE8\" at offset " + std::to_string(complete.size()) +
             " declares 4294967295 bytes, but the file ends 40 bytes after its start"},
        {"the last record cut short", first_bytes(complete, complete.size() - 1),
         "record \"VIC-II\" at offset " + std::to_string(after_header + memory.size() + cia2.size()) +
             " declares 123437 bytes, but the file ends 123436 bytes after its start"},
        {"bytes behind the last record", [&] {
             bytes file = complete;
             file.resize(file.size() + 21, 0);
             return file;
         }(),
         "the record header at offset " + std::to_string(complete.size()) + " is cut short by the end of the file"},
    };
    for (const refusal_case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(refusal_of(each.content), each.reason);
    }
}

TEST_F(ViceSnapshot, AZeroFilledTailEndsTheWalkAsTheEndOfTheFileDoes) {
    const c64_pieces pieces = sample_pieces();
    bytes file = vice_snapshot_file(pieces, header_of("C64SC"), x64sc_vicii_1_2, 1, 2, false);
    const std::size_t length = file.size();
    file.resize(length + 8192, 0);
    const std::string path = put(file);
    const c64_snapshot snapshot = read_c64_snapshot(path);
    EXPECT_TRUE(std::equal(pieces.ram.begin(), pieces.ram.end(), snapshot.ram.begin()));
    EXPECT_EQ(snapshot.vic_registers[0x18], pieces.vic_registers[0x18]);
    const std::vector<record_header> records = records_of(path);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().name, "KEYBOARD");
    EXPECT_EQ(records.back().offset + records.back().size, length);
}

TEST_F(ViceSnapshot, AFileThatCannotBeOpenedOrIsNoRegularFileIsRefused) {
    // A FIFO without a writer is refused at once rather than waited on.
    const std::string fifo = dir_.file("no-writer.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct open_case {
        std::string path;
        std::string reason;
    };
    const open_case cases[] = {
        {dir_.file("missing.vsf"), "cannot open: No such file or directory"},
        {dir_.path(), "not a regular file"},
        {fifo, "not a regular file"},
        {"/dev/null", "not a regular file"},
    };
    for (const open_case& each : cases) {
        SCOPED_TRACE(each.path);
        try {
            read_c64_snapshot(each.path);
            ADD_FAILURE() << "read";
        } catch (const refusal& refused) {
            EXPECT_EQ(refused.file(), each.path);
            EXPECT_EQ(refused.reason(), each.reason);
        }
    }
}

TEST_F(ViceSnapshot, EveryCutOfASnapshotIsRefused) {
    const c64_pieces pieces = sample_pieces();
    const bytes complete = vice_snapshot_file(pieces, header_of("C64SC"), x64sc_vicii_1_1, 1, 2, true);
    const std::vector<record_header> records = records_of(put(complete));
    std::vector<std::size_t> cuts;
    for (std::size_t length = 0; length <= 120; ++length) {
        cuts.push_back(length);
    }
    for (const record_header& record : records) {
        for (const std::size_t behind :
             {std::size_t{0}, std::size_t{1}, std::size_t{21}, std::size_t{22}, std::size_t{record.size - 1}}) {
            cuts.push_back(static_cast<std::size_t>(record.offset) + behind);
        }
    }
    // Only the last record, KEYBOARD, may go: the file then ends between two
    // records and holds all it needs.
    const std::uint64_t keyboard = records.back().offset;
    for (const std::size_t length : cuts) {
        if (length >= complete.size()) {
            continue;
        }
        SCOPED_TRACE("cut after " + std::to_string(length) + " bytes");
        if (length == keyboard) {
            EXPECT_EQ(refusal_of(first_bytes(complete, length)), "");
        } else {
            EXPECT_NE(refusal_of(first_bytes(complete, length)), "");
        }
    }
    EXPECT_EQ(refusal_of(complete), "");
}

TEST_F(ViceSnapshot, TheWalkListsEveryRecordWhereItStands) {
    const c64_pieces pieces = sample_pieces();
    vice_header_fields fields = header_of("PLUS4", 1, 1);
    const bytes file = joined({vice_header(fields), filler_record("MAINCPU", 1, 1, 47),
                               filler_record("PLUS4MEM", 1, 0, 100), filler_record("TED", 1, 3, 169)});
    const std::string path = put(file);
    const regular_file opened(path);
    EXPECT_EQ(read_snapshot_header(opened).machine, "PLUS4");
    const std::vector<record_header> records = records_of(path);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "MAINCPU");
    EXPECT_EQ(records[0].offset, 58u);
    EXPECT_EQ(records[0].size, 69u);
    EXPECT_EQ(records[1].name, "PLUS4MEM");
    EXPECT_EQ(records[1].offset, 58u + 69u);
    EXPECT_EQ(records[1].major, 1);
    EXPECT_EQ(records[1].minor, 0);
    EXPECT_EQ(records[2].name, "TED");
    EXPECT_EQ(records[2].offset, 58u + 69u + 122u);
    EXPECT_EQ(records[2].size, 191u);
}

TEST(PortA, ThePinsOfInputsReadOneAndSelectTheBank) {
    struct pins_case {
        std::uint8_t port_a;
        std::uint8_t direction;
        std::uint8_t pins;
        std::uint16_t bank;
    };
    const pins_case cases[] = {
        {0x97, 0x3f, 0xd7, 0x0000}, {0xc6, 0x3f, 0xc6, 0x4000}, {0x95, 0x3f, 0xd5, 0x8000},
        {0xc4, 0x3f, 0xc4, 0xc000}, {0x00, 0x00, 0xff, 0x0000}, {0x00, 0x01, 0xfe, 0x4000},
        {0x00, 0x02, 0xfd, 0x8000}, {0x00, 0x03, 0xfc, 0xc000}, {0xff, 0xff, 0xff, 0x0000},
    };
    for (const pins_case& each : cases) {
        SCOPED_TRACE(std::to_string(each.port_a) + "/" + std::to_string(each.direction));
        EXPECT_EQ(port_a_pins(each.port_a, each.direction), each.pins);
        EXPECT_EQ(vic_bank_address(port_a_pins(each.port_a, each.direction)), each.bank);
    }
}

}  // namespace
}  // namespace memlens
