// memlens-convert run as a user runs it: what it prints, its exit status, and
// the file it leaves or does not leave.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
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

struct layout_case {
    const char* name;
    vice_header_fields header;
    const vicii_kind* kind;
    std::uint8_t c64mem_minor;
    std::uint8_t cia2_minor;
    bool with_roms;
    std::string summary;
};

vice_header_fields header_of(const char* machine, std::uint8_t major, std::uint8_t minor,
                             std::optional<vice_version_fields> version) {
    vice_header_fields fields;
    fields.machine = machine;
    fields.format_major = major;
    fields.format_minor = minor;
    fields.version = version;
    return fields;
}

const std::vector<layout_case>& layout_cases() {
    static const std::vector<layout_case> cases = {
        {"x64 of VICE 2.4", header_of("C64", 1, 1, std::nullopt), &x64_vicii_1_1, 0, 2, false,
         "in.vsf: no version block, format 1.1, machine C64, VIC-II 1.1 in the x64 layout, no chip model (PAL)"},
        {"x64 VIC-II 1.2", header_of("C64", 1, 1, vice_version_fields{3, 0, 0, 31813}), &x64_vicii_1_2, 0, 2, true,
         "in.vsf: VICE 3.0.0 r31813, format 1.1, machine C64, VIC-II 1.2 in the x64 layout, no chip model (PAL)"},
        {"x64 of VICE 3.7", header_of("C64", 2, 0, vice_version_fields{3, 7, 0, 0}), &x64_vicii_1_3, 1, 3, false,
         "in.vsf: VICE 3.7.0 r0, format 2.0, machine C64, VIC-II 1.3 in the x64 layout, no chip model (PAL)"},
        {"x64sc of VICE 3.3", header_of("C64SC", 1, 1, vice_version_fields{3, 3, 0, 37152}), &x64sc_vicii_1_1, 1, 2,
         true, "in.vsf: VICE 3.3.0 r37152, format 1.1, machine C64SC, VIC-II 1.1 in the x64sc layout, chip 6569 (PAL)"},
        {"x64sc VIC-II 1.2", header_of("C64SC", 2, 0, vice_version_fields{3, 6, 0, 0}), &x64sc_vicii_1_2, 1, 4, true,
         "in.vsf: VICE 3.6.0 r0, format 2.0, machine C64SC, VIC-II 1.2 in the x64sc layout, chip 6569 (PAL)"},
        {"x64sc of VICE 3.8", header_of("C64SC", 2, 0, vice_version_fields{3, 8, 0, 0}), &x64sc_vicii_1_3, 1, 5, false,
         "in.vsf: VICE 3.8.0 r0, format 2.0, machine C64SC, VIC-II 1.3 in the x64sc layout, chip 6569 (PAL)"},
        {"x64sc of today's trunk", header_of("C64SC", 2, 0, vice_version_fields{3, 10, 0, 46128}), &x64sc_viciisc_1_4,
         1, 5, false,
         "in.vsf: VICE 3.10.0 r46128, format 2.0, machine C64SC, VIC-IISC 1.4 in the x64sc layout, chip 6569 (PAL)"},
        {"a trunk build with a 1.1 header and newer records",
         header_of("C64SC", 1, 1, vice_version_fields{3, 5, 0, 39000}), &x64sc_vicii_1_3, 1, 5, true,
         "in.vsf: VICE 3.5.0 r39000, format 1.1, machine C64SC, VIC-II 1.3 in the x64sc layout, chip 6569 (PAL)"},
    };
    return cases;
}

bool is_x64sc(const layout_case& each) {
    return each.header.machine == "C64SC";
}

// A directory holding in.vsf, where the program runs.
struct work_place {
    explicit work_place(const bytes& input) {
        put_file(dir.file("in.vsf"), input);
        ::chmod(dir.file("in.vsf").c_str(), 0644);
        ::chmod(dir.path().c_str(), 0777);
    }

    convert_result run(std::vector<std::string> arguments, bool drop_privileges = false) const {
        convert_options options;
        options.arguments = std::move(arguments);
        options.working_directory = dir.path();
        options.drop_privileges = drop_privileges;
        return run_convert_program(options);
    }

    scoped_temp_dir dir;
};

mode_t mode_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

TEST(ConvertProgram, EveryLayoutIsWrittenAsTheClassicSnapshot) {
    c64_pieces pieces = distinct_pieces();
    for (const layout_case& each : layout_cases()) {
        SCOPED_TRACE(each.name);
        pieces.port_a = static_cast<std::uint8_t>(0xc4 + each.cia2_minor % 4);
        const work_place place(
            vice_snapshot_file(pieces, each.header, *each.kind, each.c64mem_minor, each.cia2_minor, each.with_roms));
        const convert_result result = place.run({"in.vsf", "out.vsf"});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, each.summary + "\n");
        EXPECT_EQ(result.errors, "");
        EXPECT_TRUE(holds_bytes(place.dir.file("out.vsf"), expected_classic(pieces, each.header.version, is_x64sc(each),
                                                                            pieces.port_a, each.with_roms)));
        EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf", "out.vsf"}));
        EXPECT_EQ(mode_of(place.dir.file("out.vsf")), 0644u);
    }
}

// The classic file keeps no model, so the line names the chip and, for a
// chip that is not PAL, that the classic file is drawn as PAL; the file
// itself is the same for every model.
TEST(ConvertProgram, TheSummaryNamesTheChipModel) {
    struct model_case {
        std::uint8_t byte;
        const char* chip;
    };
    const model_case cases[] = {
        {0, "chip 6569 (PAL)"},
        {1, "chip 8565 (PAL)"},
        {2, "chip 6569R1 (PAL)"},
        {3, "chip 6567 (NTSC, drawn as PAL from the classic file)"},
        {4, "chip 8562 (NTSC, drawn as PAL from the classic file)"},
        {5, "chip 6567R56A (NTSC, drawn as PAL from the classic file)"},
        {6, "chip 6572 (PAL-N, drawn as PAL from the classic file)"},
        {7, "chip model byte 7 unknown (PAL)"},
        {255, "chip model byte 255 unknown (PAL)"},
    };
    c64_pieces pieces = distinct_pieces();
    const vice_header_fields header = header_of("C64SC", 2, 0, vice_version_fields{3, 8, 0, 0});
    for (const model_case& each : cases) {
        SCOPED_TRACE(each.chip);
        pieces.chip_model = each.byte;
        const work_place place(vice_snapshot_file(pieces, header, x64sc_vicii_1_3, 1, 5, false));
        const convert_result result = place.run({"in.vsf", "out.vsf"});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(result.output, "in.vsf: VICE 3.8.0 r0, format 2.0, machine C64SC, VIC-II 1.3 in the x64sc layout, " +
                                     std::string(each.chip) + "\n");
        EXPECT_EQ(result.errors, "");
        EXPECT_TRUE(holds_bytes(place.dir.file("out.vsf"),
                                expected_classic(pieces, header.version, true, pieces.port_a, false)));
    }
}

TEST(ConvertProgram, PortAIsWrittenWithTheBankThatItsPinsSelect) {
    struct port_case {
        std::uint8_t port_a;
        std::uint8_t direction;
        std::uint8_t written;
    };
    const port_case cases[] = {{0xc4, 0x3f, 0xc4}, {0xc4, 0x3c, 0xc7}, {0x94, 0x3e, 0x95}, {0x00, 0x00, 0x03}};
    c64_pieces pieces = distinct_pieces();
    for (const port_case& each : cases) {
        SCOPED_TRACE(std::to_string(each.port_a) + "/" + std::to_string(each.direction));
        pieces.port_a = each.port_a;
        pieces.port_a_direction = each.direction;
        const vice_header_fields header = header_of("C64SC", 2, 0, vice_version_fields{});
        const work_place place(vice_snapshot_file(pieces, header, x64sc_vicii_1_3, 1, 2, false));
        const convert_result result = place.run({"in.vsf", "out.vsf"});
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_TRUE(holds_bytes(place.dir.file("out.vsf"),
                                expected_classic(pieces, header.version, true, each.written, false)));
    }
}

struct refusal_case {
    const char* name;
    bytes input;
    std::string reason;
};

std::vector<refusal_case> refusal_cases() {
    const c64_pieces pieces = distinct_pieces();
    const bytes header = vice_header(header_of("C64SC", 2, 0, vice_version_fields{}));
    const bytes memory = c64mem_record(pieces, 1);
    const bytes cia2 = cia2_record(pieces, 2);
    const bytes video = vicii_record(pieces, x64sc_vicii_1_3);
    const std::size_t video_at = header.size() + memory.size() + cia2.size();
    bytes cut_short = joined({header, memory, cia2, video});
    cut_short.pop_back();
    bytes small_size = joined({header, memory, cia2, filler_record("SID", 1, 5, 36)});
    small_size[header.size() + memory.size() + cia2.size() + 18] = 12;
    bytes claims_4_gib = joined({header, memory, cia2, video, filler_record("USERPORT", 1, 0, 2)});
    std::fill_n(claims_4_gib.end() - 6, 4, 0xff);
    return {
        {"not a VICE snapshot", bytes(2000, 'x'), "not a VICE snapshot"},
        {"an empty file", {}, "not a VICE snapshot"},
        {"a Plus/4", vice_header(header_of("PLUS4", 1, 1, vice_version_fields{3, 3, 0, 0})),
         "machine \"PLUS4\" is not a C64"},
        {"a C128", joined({vice_header(header_of("C128", 2, 0, std::nullopt)), memory}),
         "machine \"C128\" is not a C64"},
        {"a VIC-20", vice_header(header_of("VIC20", 2, 0, std::nullopt)), "machine \"VIC20\" is not a C64"},
        {"a C64 DTV", vice_header(header_of("C64DTV", 2, 0, std::nullopt)), "machine \"C64DTV\" is not a C64"},
        {"a SuperCPU 64", vice_header(header_of("SCPU64", 2, 0, std::nullopt)), "machine \"SCPU64\" is not a C64"},
        {"format 3.0", vice_header(header_of("C64SC", 3, 0, std::nullopt)),
         "snapshot format 3.0 is not known (1.1 and 2.0 are)"},
        {"no C64MEM record", joined({header, cia2, video}), "no C64MEM record"},
        {"no VIC-II record", joined({header, memory, cia2}), "no VIC-II or VIC-IISC record"},
        {"no CIA2 record", joined({header, memory, video}), "no CIA2 record"},
        {"a VIC-II version without a known layout",
         joined({header, memory, cia2, vice_record("VIC-II", 1, 4, pattern(2000, 3))}),
         "record \"VIC-II\" 1.4 (2022 bytes) of machine \"C64SC\" has no known layout"},
        {"a CIA2 version without a known layout",
         joined({header, memory, vice_record("CIA2", 3, 0, pattern(45, 3)), video}),
         "record \"CIA2\" 3.0 (67 bytes) of machine \"C64SC\" has no known layout"},
        {"a record too short for its layout",
         joined({header, memory, cia2, vice_record("VIC-II", 1, 3, pattern(1000, 3))}),
         "record \"VIC-II\" 1.3 (1022 bytes) is too short for its x64sc layout, which needs 1807 bytes"},
        {"a record cut short by the end of the file", cut_short,
         "record \"VIC-II\" at offset " + std::to_string(video_at) +
             " declares 123437 bytes, but the file ends 123436 bytes after its start"},
        {"a record size below 22", small_size,
         "record \"SID\" at offset " + std::to_string(video_at) + " declares 12 bytes, fewer than its 22-byte header"},
        {"a record claiming 4 GiB", claims_4_gib,
         "record \"USERPORT\" at offset " + std::to_string(video_at + video.size()) +
             " declares 4294967295 bytes, but the file ends 24 bytes after its start"},
    };
}

TEST(ConvertProgram, ARefusedInputGivesOneLineAndKeepsAnExistingOutput) {
    for (const refusal_case& each : refusal_cases()) {
        SCOPED_TRACE(each.name);
        const work_place place(each.input);
        const bytes old_content = pattern(500, 4);
        put_file(place.dir.file("out.vsf"), old_content);
        const convert_result result = place.run({"in.vsf", "out.vsf"});
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "memlens-convert: in.vsf: " + each.reason + "\n");
        EXPECT_TRUE(holds_bytes(place.dir.file("out.vsf"), old_content));
        EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf", "out.vsf"}));
    }
}

TEST(ConvertProgram, ARefusedInputLeavesNoOutputFile) {
    const work_place place(vice_header(header_of("PLUS4", 1, 1, std::nullopt)));
    const convert_result result = place.run({"in.vsf", "out.vsf"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.errors, "memlens-convert: in.vsf: machine \"PLUS4\" is not a C64\n");
    EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf"}));
}

TEST(ConvertProgram, AnInputThatCannotBeOpenedIsNamedWithTheSystemsReason) {
    const work_place place(bytes{});
    const convert_result missing = place.run({"missing.vsf", "out.vsf"});
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_EQ(missing.errors, "memlens-convert: missing.vsf: cannot open: No such file or directory\n");

    ::chmod(place.dir.file("in.vsf").c_str(), 0);
    const convert_result unreadable = place.run({"in.vsf", "out.vsf"}, true);
    EXPECT_EQ(unreadable.exit_status, 1);
    EXPECT_EQ(unreadable.errors, "memlens-convert: in.vsf: cannot open: Permission denied\n");

    const convert_result directory = place.run({".", "out.vsf"});
    EXPECT_EQ(directory.exit_status, 1);
    EXPECT_EQ(directory.errors, "memlens-convert: .: not a regular file\n");
    EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf"}));
}

struct output_fault_case {
    const char* name;
    std::string output;
    std::function<void(const std::string&)> prepare;
    bool drop_privileges;
    std::string reason;
    std::set<std::string> names_after;
};

TEST(ConvertProgram, AnOutputThatCannotBeWrittenLeavesNothingBehind) {
    const output_fault_case cases[] = {
        {"a directory that does not exist",
         "nowhere/out.vsf",
         [](const std::string&) {},
         false,
         "the folder nowhere does not exist",
         {"in.vsf"}},
        {"a directory without write permission",
         "locked/out.vsf",
         [](const std::string& dir) {
             ASSERT_EQ(::mkdir((dir + "/locked").c_str(), 0555), 0);
             ::chmod((dir + "/locked").c_str(), 0555);
         },
         true,
         "cannot create a temporary file in locked: Permission denied",
         {"in.vsf", "locked"}},
        {"a directory in place of the output",
         "taken",
         [](const std::string& dir) { ASSERT_EQ(::mkdir((dir + "/taken").c_str(), 0755), 0); },
         false,
         "cannot replace: Is a directory",
         {"in.vsf", "taken"}},
        {"a plain file as the output's directory",
         "in.vsf/out.vsf",
         [](const std::string&) {},
         false,
         "cannot create a temporary file in in.vsf: Not a directory",
         {"in.vsf"}},
        {"an empty output name",
         "",
         [](const std::string&) {},
         false,
         "cannot replace: No such file or directory",
         {"in.vsf"}},
    };
    const bytes input = vice_snapshot_file(distinct_pieces(), header_of("C64SC", 2, 0, vice_version_fields{}),
                                           x64sc_vicii_1_3, 1, 2, false);
    for (const output_fault_case& each : cases) {
        SCOPED_TRACE(each.name);
        const work_place place(input);
        each.prepare(place.dir.path());
        const convert_result result = place.run({"in.vsf", each.output}, each.drop_privileges);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.output, "");
        // The empty name is shown as a shell would take it, ''.
        const std::string shown = each.output.empty() ? "''" : each.output;
        EXPECT_EQ(result.errors, "memlens-convert: " + shown + ": " + each.reason + "\n");
        EXPECT_EQ(names_in(place.dir.path()), each.names_after);
        if (names_in(place.dir.path()).count("taken") == 1) {
            EXPECT_EQ(names_in(place.dir.file("taken")), std::set<std::string>{});
        }
    }
}

TEST(ConvertProgram, AWriteBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    const work_place place(
        vice_snapshot_file(distinct_pieces(), header_of("C64", 1, 1, std::nullopt), x64_vicii_1_1, 0, 2, false));
    const bytes old_content = pattern(100, 2);
    put_file(place.dir.file("out.vsf"), old_content);
    convert_options options;
    options.arguments = {"in.vsf", "out.vsf"};
    options.working_directory = place.dir.path();
    options.file_size_limit = 4096;
    const convert_result result = run_convert_program(options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.errors, "memlens-convert: out.vsf: cannot write: File too large\n");
    EXPECT_TRUE(holds_bytes(place.dir.file("out.vsf"), old_content));
    EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf", "out.vsf"}));
}

TEST(ConvertProgram, TheOutputGetsTheModeOfANewFileWhateverStoodThere) {
    const c64_pieces pieces = distinct_pieces();
    const bytes input = vice_snapshot_file(pieces, header_of("C64", 1, 1, std::nullopt), x64_vicii_1_1, 0, 2, false);
    struct mode_case {
        mode_t umask;
        mode_t mode;
    };
    for (const mode_case each : {mode_case{022, 0644}, mode_case{027, 0640}, mode_case{0, 0666}}) {
        SCOPED_TRACE(std::to_string(each.umask));
        const work_place place(input);
        put_file(place.dir.file("out.vsf"), pattern(10, 1));
        ::chmod(place.dir.file("out.vsf").c_str(), 0600);
        convert_options options;
        options.arguments = {"in.vsf", "out.vsf"};
        options.working_directory = place.dir.path();
        options.umask = each.umask;
        EXPECT_EQ(run_convert_program(options).exit_status, 0);
        EXPECT_EQ(mode_of(place.dir.file("out.vsf")), each.mode);
    }
}

// What stands at the output before the run, made in the work place, and
// whether the run may replace it.
struct existing_output_case {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(const std::string&)> prepare;
    // Empty: replaced by the classic snapshot.
    std::string line;
};

TEST(ConvertProgram, TheInputAndAnotherSnapshotAtTheOutputAreKeptAndForceReplacesOnlyTheOther) {
    const c64_pieces pieces = distinct_pieces();
    const vice_header_fields header = header_of("C64SC", 2, 0, vice_version_fields{3, 9, 0, 0});
    const bytes input = vice_snapshot_file(pieces, header, x64sc_viciisc_1_4, 1, 5, true);
    const bytes other =
        vice_snapshot_file(distinct_pieces(), header_of("C64", 1, 1, std::nullopt), x64_vicii_1_1, 0, 2, false);
    const auto other_at = [other](const char* name) {
        return [other, name](const std::string& dir) {
            put_file(dir + "/" + name, other);
        };
    };
    const auto link_to = [](const char* target, const char* name) {
        return [target, name](const std::string& dir) {
            ASSERT_EQ(::symlink(target, (dir + "/" + name).c_str()), 0);
        };
    };
    const std::string kept_snapshot = "not replaced: it is a VICE snapshot (-f or --force replaces it)";
    const std::string is_input = "not replaced: it is the input file";
    const existing_output_case cases[] = {
        {"another snapshot", {"in.vsf", "b.vsf"}, other_at("b.vsf"), "b.vsf: " + kept_snapshot},
        {"another snapshot, forced", {"-f", "in.vsf", "b.vsf"}, other_at("b.vsf"), ""},
        {"another snapshot, --force", {"in.vsf", "--force", "b.vsf"}, other_at("b.vsf"), ""},
        {"a link to another snapshot",
         {"in.vsf", "link.vsf"},
         [&](const std::string& dir) {
             other_at("b.vsf")(dir);
             link_to("b.vsf", "link.vsf")(dir);
         },
         "link.vsf: " + kept_snapshot},
        {"a file that is no snapshot",
         {"in.vsf", "notes.txt"},
         [](const std::string& dir) { put_file(dir + "/notes.txt", pattern(10, 1)); },
         ""},
        {"the input", {"in.vsf", "in.vsf"}, [](const std::string&) {}, "in.vsf: " + is_input},
        {"the input, forced", {"--force", "in.vsf", "./in.vsf"}, [](const std::string&) {}, "./in.vsf: " + is_input},
        {"a second name of the input",
         {"-f", "in.vsf", "hard.vsf"},
         [](const std::string& dir) { ASSERT_EQ(::link((dir + "/in.vsf").c_str(), (dir + "/hard.vsf").c_str()), 0); },
         "hard.vsf: " + is_input},
        {"a link to the input", {"-f", "in.vsf", "link.vsf"}, link_to("in.vsf", "link.vsf"), "link.vsf: " + is_input},
    };
    for (const existing_output_case& each : cases) {
        SCOPED_TRACE(each.name);
        const work_place place(input);
        each.prepare(place.dir.path());
        const std::string output = each.arguments.back();
        const bytes before = file_bytes(place.dir.file(output));
        const convert_result result = place.run(each.arguments);
        if (each.line.empty()) {
            EXPECT_EQ(result.exit_status, 0) << result.errors;
            EXPECT_TRUE(holds_bytes(place.dir.file(output),
                                    expected_classic(pieces, header.version, true, pieces.port_a, true)));
        } else {
            EXPECT_EQ(result.exit_status, 1);
            EXPECT_EQ(result.output, "");
            EXPECT_EQ(result.errors, "memlens-convert: " + each.line + "\n");
            EXPECT_TRUE(holds_bytes(place.dir.file(output), before));
            EXPECT_TRUE(holds_bytes(place.dir.file("in.vsf"), input));
        }
    }
}

struct usage_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
};

TEST(ConvertProgram, AWrongCommandLineGivesOneLineAndStatus2) {
    const usage_case cases[] = {
        {"no file name", {}, "expected two file names, IN.vsf and OUT.vsf, got 0"},
        {"one file name", {"in.vsf"}, "expected two file names, IN.vsf and OUT.vsf, got 1"},
        {"three file names", {"in.vsf", "out.vsf", "more.vsf"}, "expected two file names, IN.vsf and OUT.vsf, got 3"},
        {"an unknown long option", {"--overwrite", "in.vsf", "out.vsf"}, "unknown option '--overwrite'"},
        {"an unknown short option", {"-x", "in.vsf", "out.vsf"}, "unknown option '-x'"},
        {"an argument to --help", {"--help=all"}, "option '--help' takes no value"},
    };
    const work_place place(bytes(100, 0));
    for (const usage_case& each : cases) {
        SCOPED_TRACE(each.name);
        const convert_result result = place.run(each.arguments);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.errors, "memlens-convert: " + each.error + "; see 'memlens-convert --help'\n");
        EXPECT_EQ(names_in(place.dir.path()), (std::set<std::string>{"in.vsf"}));
    }
}

TEST(ConvertProgram, HelpAndVersionGoToStandardOutput) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-h"}, {"in.vsf", "out.vsf", "--help"}}) {
        const convert_result help = run_convert_program(arguments);
        EXPECT_EQ(help.exit_status, 0);
        EXPECT_EQ(help.errors, "");
        EXPECT_EQ(help.output.rfind("Usage: memlens-convert [OPTION]... IN.vsf OUT.vsf\n", 0), 0u) << help.output;
        EXPECT_NE(help.output.find("  -V, --version     show the version and exit\n"), std::string::npos);
    }
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--version"}, {"-V"}}) {
        const convert_result version = run_convert_program(arguments);
        EXPECT_EQ(version.exit_status, 0);
        EXPECT_EQ(version.output, "memlens-convert (memlens) 1.2\n");
        EXPECT_EQ(version.errors, "");
    }
}

}  // namespace
}  // namespace memlens::testing
