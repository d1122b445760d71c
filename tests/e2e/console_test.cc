// The console as scripts and terminals see it: when text reaches standard
// output, what a failing console does to the run, that standard error stays
// silent, and that the error report's addresses lead back to the source.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/reference/expected_files.h"
#include "tests/reference/file_forms.h"
#include "tests/reference/processing_report.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/open_hold.h"
#include "tests/support/run_memlens.h"
#include "tests/support/run_on_terminal.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

using reference::file_form;

using std::chrono::milliseconds;

constexpr std::size_t console_buffer_size = 256;
constexpr std::size_t everything = std::numeric_limits<std::size_t>::max();
// Long enough for a slow machine to start memlens; only a hang reaches it.
constexpr milliseconds patience{20000};
// How long the tests watch for text that must not arrive yet. A slow machine
// can only make such a check pass wrongly, never fail wrongly.
constexpr milliseconds quiet{300};

// A text screen with the ROM character set (a PETSCII file of 2003 bytes) and
// `extra_records` skipped records behind the emulator's usual ones, which
// make the console text as long as a test needs.
struct text_screen_run {
    c64_machine machine;
    bytes snapshot;
    std::string output;
    bytes screen_file;
    bytes sprite_file;
};

text_screen_run make_text_screen_run(std::size_t extra_records, const std::string& input_name = "in.vsf") {
    text_screen_run run;
    run.machine.ram = pattern(65536, 9);
    run.machine.cia2_registers[0] = 0x97;  // bank $0000
    run.machine.vic(0xd011) = 0x1b;
    run.machine.vic(0xd016) = 0xc8;
    run.machine.vic(0xd018) = 0x15;  // screen $0400, character set $1000
    run.machine.vic(0xd020) = 0x0e;
    run.machine.vic(0xd021) = 0x06;
    run.machine.color_ram = {};
    run.machine.color_ram[0] = 0x5a;
    snapshot_bytes snapshot;
    snapshot.machine(run.machine);
    std::string extra_lines;
    for (std::size_t i = 0; i < extra_records; ++i) {
        snapshot.other_module("MAINCPU", 47);
        extra_lines += " reading module \"MAINCPU\" (v1.1) 69bytes -> skipping\n";
    }
    run.snapshot = snapshot.data();

    reference::report_values values;
    values.screen = 0x0400;
    values.character_set = 0x1000;
    values.d011 = 0x1b;
    values.d016 = 0xc8;
    values.d018 = 0x15;
    values.d020 = 0x0e;
    values.d021 = 0x06;
    for (std::size_t i = 0; i < values.sprites.size(); ++i) {
        values.sprites[i] = static_cast<std::uint16_t>(64 * run.machine.ram[0x07f8 + i]);
    }
    std::string reading = machine_reading_lines();
    reading.insert(reading.find("reading done.\n"), extra_lines);
    run.output = reference::banner_lines() + opening_line(input_name) + header_line(false) + reading +
                 reference::processing_report(values) +
                 reference::written_text(file_form::petscii_without_character_set, "out-petscii.bin") +
                 reference::written_text(file_form::sprite_set, "out-spriteset.spr");
    const reference::block_addresses blocks = reference::blocks_of(values);
    run.screen_file =
        reference::expected_file_of(file_form::petscii_without_character_set, run.machine, blocks).content;
    run.sprite_file = reference::expected_file_of(file_form::sprite_set, run.machine, blocks).content;
    return run;
}

TEST(Console, OnATerminalTheOpenLineArrivesBeforeTheSnapshotIsOpened) {
    const scoped_temp_dir dir;
    const text_screen_run run = make_text_screen_run(0);
    put_file(dir.file("in.vsf"), run.snapshot);
    open_hold hold(dir.file("in.vsf"));
    pseudo_terminal terminal;
    started_options options;
    options.arguments = {"in.vsf", "out"};
    options.working_directory = dir.path();
    options.output_fd = terminal.slave();
    started_memlens memlens(options);
    terminal.close_slave();

    // memlens now waits in open() for the test's lease, with its line still
    // open.
    ASSERT_TRUE(hold.wait_for_opener(patience)) << "memlens never came to open the snapshot";
    const std::string before_open = reference::banner_lines() + "Opening snapshot \"in.vsf\" for reading...";
    const std::string early = read_arriving(terminal.master(), before_open.size(), patience);
    EXPECT_EQ(early, before_open);
    EXPECT_EQ(read_arriving(terminal.master(), everything, quiet), "");

    hold.release();
    const std::string rest = read_to_end(terminal.master());
    const ending end = memlens.wait();
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(early + rest, run.output);
    EXPECT_EQ(end.error_output, "");
}

TEST(Console, OnATerminalACompleteRunArrivesByteForByte) {
    const scoped_temp_dir dir;
    const text_screen_run run = make_text_screen_run(0);
    put_file(dir.file("in.vsf"), run.snapshot);
    pseudo_terminal terminal;
    started_options options;
    options.arguments = {"in.vsf", "out"};
    options.working_directory = dir.path();
    options.output_fd = terminal.slave();
    started_memlens memlens(options);
    terminal.close_slave();

    const std::string output = read_to_end(terminal.master());
    const ending end = memlens.wait();
    EXPECT_EQ(end.exit_status, 0);
    EXPECT_EQ(output, run.output);
    EXPECT_EQ(end.error_output, "");
    EXPECT_EQ(file_bytes(dir.file("out-petscii.bin")), run.screen_file);
    EXPECT_EQ(file_bytes(dir.file("out-spriteset.spr")), run.sprite_file);
}

TEST(Console, OnAPipeTextWaitsUntil256BytesHaveCollected) {
    struct pipe_case {
        const char* name;
        std::string input;
        // How much of the text before the open arrives while memlens waits.
        std::size_t arriving_early;
    };
    // The banner and description are 157 bytes; the opening text adds 18 +
    // name + 16, so a name of 121 characters passes 256 before the open.
    const pipe_case cases[] = {
        {"text before the open under 256 bytes", "in.vsf", 0},
        {"text before the open over 256 bytes", std::string(117, 'f') + ".vsf", console_buffer_size},
    };
    for (const pipe_case& c : cases) {
        SCOPED_TRACE(c.name);
        const scoped_temp_dir dir;
        const text_screen_run run = make_text_screen_run(0, c.input);
        put_file(dir.file(c.input), run.snapshot);
        open_hold hold(dir.file(c.input));
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        started_options options;
        options.arguments = {c.input, "out"};
        options.working_directory = dir.path();
        options.output_fd = ends[1];
        started_memlens memlens(options);
        ::close(ends[1]);

        ASSERT_TRUE(hold.wait_for_opener(patience)) << "memlens never came to open the snapshot";
        const std::string before_open =
            reference::banner_lines() + "Opening snapshot \"" + c.input + "\" for reading...";
        const std::string early = read_arriving(ends[0], c.arriving_early, patience);
        EXPECT_EQ(early, before_open.substr(0, c.arriving_early));
        EXPECT_EQ(read_arriving(ends[0], everything, quiet), "");

        hold.release();
        const std::string rest = read_to_end(ends[0]);
        ::close(ends[0]);
        const ending end = memlens.wait();
        EXPECT_EQ(end.exit_status, 0);
        EXPECT_EQ(early + rest, run.output);
        EXPECT_EQ(end.error_output, "");
    }
}

TEST(Console, AFifoAsTheSnapshotEndsWithError29AtTheOpenWithOrWithoutAWriter) {
    for (const bool has_writer : {false, true}) {
        SCOPED_TRACE(has_writer ? "with a writer" : "without a writer");
        const scoped_temp_dir dir;
        ASSERT_EQ(::mkfifo(dir.file("in.fifo").c_str(), 0600), 0);
        // Opened for reading and writing, the test's end never waits.
        const int writer = has_writer ? ::open(dir.file("in.fifo").c_str(), O_RDWR | O_CLOEXEC) : -1;
        const run_result result = run_memlens({"in.fifo", "out"}, dir.path());
        if (writer >= 0) {
            ::close(writer);
        }
        EXPECT_TRUE(
            stopped_with(result, reference::banner_lines() + "Opening snapshot \"in.fifo\" for reading...", 29));
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.fifo"});
    }
}

TEST(Console, AConsoleThatCannotBeWrittenStopsTheRunWith101) {
    struct failing_case {
        const char* name;
        console_sink sink;
        // The snapshot; none means the file does not exist.
        std::optional<bytes> snapshot;
        std::vector<std::string> arguments;
        int exit_status;
    };
    header_fields wrong_magic;
    wrong_magic.magic = "VICE Snapshot File!";
    const bytes rejected = snapshot_bytes().machine(c64_machine{}, wrong_magic).data();
    const bytes complete = make_text_screen_run(0).snapshot;
    const std::vector<std::string> usual = {"in.vsf", "out"};
    const failing_case cases[] = {
        // The 256-byte buffer fills inside the header line: the write-out
        // fails there, before any output file is opened.
        {"complete run, console on /dev/full", console_sink::dev_full, complete, usual, 101},
        // With standard output closed the snapshot gets descriptor 1, which
        // is open for reading only: every write to it is refused.
        {"complete run, console closed", console_sink::closed, complete, usual, 101},
        {"usage text, console on /dev/full", console_sink::dev_full, std::nullopt, {}, 101},
        // Under 256 bytes of text fail only at the end, where a failure is
        // ignored and the exit status stays.
        {"rejected header, console on /dev/full", console_sink::dev_full, rejected, usual, 1},
        {"rejected header, console closed", console_sink::closed, rejected, usual, 1},
        {"missing snapshot, console on /dev/full", console_sink::dev_full, std::nullopt, usual, 2},
    };
    for (const failing_case& c : cases) {
        SCOPED_TRACE(c.name);
        const scoped_temp_dir dir;
        if (c.snapshot.has_value()) {
            put_file(dir.file("in.vsf"), *c.snapshot);
        }
        run_options options;
        options.arguments = c.arguments;
        options.working_directory = dir.path();
        options.sink = c.sink;
        const run_result result = run_memlens(options);
        EXPECT_EQ(result.exit_status, c.exit_status);
        EXPECT_FALSE(exists(dir.file("out-petscii.bin")));
        EXPECT_FALSE(exists(dir.file("out-spriteset.spr")));
    }
}

TEST(Console, ATerminalThatHasHungUpStopsTheRunWith101) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), make_text_screen_run(0).snapshot);
    pseudo_terminal terminal;
    // Without its master the terminal refuses every write (EIO), from the
    // banner on, which is written out at once on a terminal.
    terminal.close_master();
    started_options options;
    options.arguments = {"in.vsf", "out"};
    options.working_directory = dir.path();
    options.output_fd = terminal.slave();
    started_memlens memlens(options);
    terminal.close_slave();
    const ending end = memlens.wait();

    EXPECT_EQ(end.exit_status, 101);
    EXPECT_EQ(end.error_output, "");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.vsf"});
}

TEST(Console, AFailureOfTheLastWriteOutAfterACompleteRunGivesError101) {
    // Standard output is a file whose size limit ends exactly where the
    // text's last, partly filled block would begin: every full block is
    // written during the run, and only the write-out at its end fails. The
    // files are complete, but the report is not, so the run has not
    // succeeded.
    text_screen_run run = make_text_screen_run(20);
    for (std::size_t extra = 21; run.output.size() % console_buffer_size == 0; ++extra) {
        run = make_text_screen_run(extra);
    }
    const std::size_t limit = run.output.size() / console_buffer_size * console_buffer_size;
    // The limit holds for the output files as well.
    ASSERT_GE(limit, run.screen_file.size());
    ASSERT_GE(limit, run.sprite_file.size());

    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), run.snapshot);
    const int console_file = ::open(dir.file("console.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(console_file, 0);
    started_options options;
    options.arguments = {"in.vsf", "out"};
    options.working_directory = dir.path();
    options.output_fd = console_file;
    options.file_size_limit = limit;
    started_memlens memlens(options);
    ::close(console_file);
    const ending end = memlens.wait();

    EXPECT_EQ(end.exit_status, 101);
    const bytes console_text = file_bytes(dir.file("console.txt"));
    EXPECT_EQ(std::string(console_text.begin(), console_text.end()), run.output.substr(0, limit));
    EXPECT_EQ(file_bytes(dir.file("out-petscii.bin")), run.screen_file);
    EXPECT_EQ(file_bytes(dir.file("out-spriteset.spr")), run.sprite_file);
}

TEST(Console, APipeWhoseReaderHasGoneEndsTheProgramByTheSignal) {
    const scoped_temp_dir dir;
    put_file(dir.file("in.vsf"), make_text_screen_run(0).snapshot);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]);
    started_options options;
    options.arguments = {"in.vsf", "out"};
    options.working_directory = dir.path();
    options.output_fd = ends[1];
    started_memlens memlens(options);
    ::close(ends[1]);
    const ending end = memlens.wait();

    EXPECT_EQ(end.signal, SIGPIPE);
    EXPECT_EQ(end.exit_status, -1);
    EXPECT_EQ(end.error_output, "");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"in.vsf"});
}

bool is_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream directories(path == nullptr ? "" : path);
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        if (directory.empty() == false && ::access((directory + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// Whether the ELF file holds a line table, which addr2line needs to name
// source lines.
bool has_line_table(const std::string& executable) {
    std::ifstream in(executable, std::ios::binary);
    Elf64_Ehdr header{};
    if (in.read(reinterpret_cast<char*>(&header), sizeof header).good() == false ||
        std::string_view(reinterpret_cast<const char*>(header.e_ident), 4) != ELFMAG ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shstrndx >= header.e_shnum) {
        return false;
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    in.seekg(static_cast<std::streamoff>(header.e_shoff));
    in.read(reinterpret_cast<char*>(sections.data()),
            static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr)));
    const Elf64_Shdr& names_section = sections[header.e_shstrndx];
    std::string names(names_section.sh_size, '\0');
    in.seekg(static_cast<std::streamoff>(names_section.sh_offset));
    in.read(names.data(), static_cast<std::streamsize>(names.size()));
    if (in.good() == false) {
        return false;
    }
    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name < names.size() && std::string(names.c_str() + section.sh_name) == ".debug_line") {
            return true;
        }
    }
    return false;
}

// addr2line's answer for each address, one "file:line" line each.
std::vector<std::string> source_lines_of(const std::string& executable, const std::vector<std::string>& addresses) {
    std::string command = "addr2line -e '" + executable + "'";
    for (const std::string& address : addresses) {
        command += " 0x" + address;
    }
    std::vector<std::string> lines;
    FILE* answer = ::popen(command.c_str(), "r");
    if (answer == nullptr) {
        return lines;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, answer) != nullptr) {
        lines.emplace_back(line);
    }
    ::pclose(answer);
    return lines;
}

TEST(ErrorReport, AddressesLeadBackToTheFailedOpenAndItsCallers) {
    if (is_on_path("addr2line") == false) {
        GTEST_SKIP() << "addr2line is not on PATH";
    }
    if (has_line_table(memlens_executable()) == false) {
        GTEST_SKIP() << "memlens was built without debug information";
    }
    const scoped_temp_dir dir;
    const run_result result = run_memlens({"missing.vsf", "out"}, dir.path());
    const std::string before = reference::banner_lines() + "Opening snapshot \"missing.vsf\" for reading...";
    ASSERT_TRUE(stopped_with(result, before, 2));

    std::vector<std::string> addresses;
    const std::string report = result.output.substr(before.size());
    const std::regex address_field("\\$([0-9A-F]{8})\n");
    for (auto match = std::sregex_iterator(report.begin(), report.end(), address_field);
         match != std::sregex_iterator(); ++match) {
        addresses.push_back((*match)[1]);
    }
    ASSERT_GE(addresses.size(), 3u) << report;
    const std::vector<std::string> lines = source_lines_of(memlens_executable(), addresses);
    ASSERT_EQ(lines.size(), addresses.size());

    const std::regex names_a_line_of("(.*/)?driver/(input_file|run_snapshot|program_entry)\\.cc:[0-9]+.*\n");
    const auto names_file = [&](std::size_t index, const std::string& file) {
        std::smatch match;
        return std::regex_match(lines[index], match, names_a_line_of) && match[2] == file;
    };
    EXPECT_TRUE(names_file(0, "input_file")) << lines[0];
    // The caller lines, outwards: the run sequence first, the entry later.
    std::size_t index = 2;
    while (index < lines.size() && names_file(index, "run_snapshot") == false) {
        ++index;
    }
    EXPECT_LT(index, lines.size()) << "no caller line names driver/run_snapshot.cc:\n" << report;
    while (index < lines.size() && names_file(index, "program_entry") == false) {
        ++index;
    }
    EXPECT_LT(index, lines.size()) << "no caller line behind the run sequence names driver/program_entry.cc:\n"
                                   << report;
}

}  // namespace
}  // namespace memlens::testing
