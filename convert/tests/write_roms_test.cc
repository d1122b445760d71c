// memlens-convert --write-roms: a snapshot's C64ROM record as the three
// files of a VICE data folder, under VICE's names, byte for byte; nothing
// of the user's replaced, and a snapshot without ROMs refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

#include "convert/testing/convert_fixtures.h"
#include "convert/testing/run_convert.h"
#include "tests/builders/vice_records.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

// C64ROM's header: name (16), major, minor, size (4).
constexpr std::size_t record_header_size = 22;
constexpr std::size_t kernal_size = 8192;
constexpr std::size_t basic_size = 8192;
constexpr std::size_t chargen_size = 4096;

bytes snapshot_bytes(bool with_roms) {
    vice_header_fields header;
    header.machine = "C64SC";
    return vice_snapshot_file(distinct_pieces(), header, x64sc_vicii_1_2, 1, 2, with_roms);
}

// The three ROMs as the record holds them, by VICE's file names.
std::vector<std::pair<std::string, bytes>> expected_roms() {
    const bytes record = c64rom_record(distinct_pieces());
    const auto part = [&](std::size_t offset, std::size_t size) {
        return bytes(record.begin() + static_cast<std::ptrdiff_t>(record_header_size + offset),
                     record.begin() + static_cast<std::ptrdiff_t>(record_header_size + offset + size));
    };
    return {{"kernal-901227-03.bin", part(0, kernal_size)},
            {"basic-901226-01.bin", part(kernal_size, basic_size)},
            {"chargen-901225-01.bin", part(kernal_size + basic_size, chargen_size)}};
}

convert_result run_in(const scoped_temp_dir& dir, std::vector<std::string> arguments) {
    convert_options options;
    options.arguments = std::move(arguments);
    options.working_directory = dir.path();
    return run_convert_program(options);
}

TEST(ConvertWriteRoms, TheRecordBecomesTheFilesOfAViceDataFolder) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), snapshot_bytes(true));
    ASSERT_EQ(::mkdir(dir.file("C64").c_str(), 0755), 0);
    const convert_result run = run_in(dir, {"--write-roms", "C64", "in.vsf"});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output,
              "in.vsf: its KERNAL, BASIC and character ROM are C64/kernal-901227-03.bin, C64/basic-901226-01.bin and "
              "C64/chargen-901225-01.bin\n");
    std::set<std::string> names;
    for (const auto& [name, rom] : expected_roms()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(file_bytes(dir.file("C64/" + name)), rom);
        names.insert(name);
    }
    EXPECT_EQ(names_in(dir.file("C64")), names);

    // Again, and with OUT.vsf: the same files are left, the conversion added.
    const convert_result again = run_in(dir, {"--write-roms", "C64", "in.vsf", "out.vsf"});
    EXPECT_EQ(again.exit_status, 0) << again.errors;
    EXPECT_EQ(again.output.find(run.output), 0u) << again.output;
    EXPECT_NE(again.output.find("\nin.vsf: "), std::string::npos) << again.output;
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"C64", "in.vsf", "out.vsf"}));
}

TEST(ConvertWriteRoms, WhatCannotBeWrittenWritesNothing) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), snapshot_bytes(true));
    put_file(dir.file("bare.vsf"), snapshot_bytes(false));
    ASSERT_EQ(::mkdir(dir.file("C64").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("mine").c_str(), 0755), 0);
    const bytes users_rom(chargen_size, 0x5a);
    put_file(dir.file("mine/chargen-901225-01.bin"), users_rom);
    struct refusal_case {
        const char* name;
        std::vector<std::string> arguments;
        std::string error;
    };
    const refusal_case cases[] = {
        {"no C64ROM record",
         {"--write-roms", "C64", "bare.vsf", "out.vsf"},
         "memlens-convert: bare.vsf: holds no C64ROM record: no ROMs to write\n"},
        {"a ROM of the user's",
         {"--write-roms", "mine", "in.vsf"},
         "memlens-convert: mine/chargen-901225-01.bin: already holds other bytes; not replaced (move it away to "
         "write the snapshot's)\n"},
        {"a missing folder",
         {"--write-roms", "nowhere", "in.vsf"},
         "memlens-convert: nowhere/kernal-901227-03.bin: the folder nowhere does not exist\n"},
    };
    for (const refusal_case& row : cases) {
        SCOPED_TRACE(row.name);
        const convert_result run = run_in(dir, row.arguments);
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors, row.error);
    }
    EXPECT_TRUE(names_in(dir.file("C64")).empty());
    EXPECT_EQ(names_in(dir.file("mine")), std::set<std::string>{"chargen-901225-01.bin"});
    EXPECT_EQ(file_bytes(dir.file("mine/chargen-901225-01.bin")), users_rom);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"C64", "bare.vsf", "in.vsf", "mine"}));
}

TEST(ConvertWriteRoms, TheNamesItTakes) {
    const scoped_temp_dir dir;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--write-roms", "C64"}, {"--write-roms", "C64", "a.vsf", "b.vsf", "c.vsf"}}) {
        const convert_result run = run_in(dir, arguments);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_NE(run.errors.find("expected IN.vsf, and OUT.vsf if wanted, got "), std::string::npos) << run.errors;
    }
    const convert_result empty = run_in(dir, {"--write-roms", "", "a.vsf"});
    EXPECT_EQ(empty.exit_status, 2);
    EXPECT_NE(empty.errors.find("--write-roms needs a folder name"), std::string::npos) << empty.errors;
}

}  // namespace
}  // namespace memlens::testing
