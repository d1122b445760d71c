// memlens-rip in a script: snapshots of other machines that a folder search
// comes upon are passed over without failing the run, index.json says what
// became of every input, and an input without any snapshot is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rip/testing/rip_fixtures.h"
#include "tests/support/child_launcher.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

bytes c64_snapshot_bytes() {
    const machine_case machine{.name = "text", .d018 = 0x1e, .port_a = 0x96, .seed = 3};
    return snapshot_file(machine_pieces(machine), snapshot_layout::x64_classic, false);
}

// A header of `machine` in `major`.`minor` and one record: what VICE's
// other emulators write (the PET's format is 0.0).
bytes other_machine_snapshot(const char* machine, std::uint8_t major, std::uint8_t minor) {
    vice_header_fields header;
    header.format_major = major;
    header.format_minor = minor;
    header.machine = machine;
    header.version.reset();
    return joined({vice_header(header), filler_record("MAINCPU", 1, 2, 91)});
}

nlohmann::json json_file(const std::string& path) {
    const std::vector<std::uint8_t> text = file_bytes(path);
    return nlohmann::json::parse(text.begin(), text.end());
}

TEST(RipScripting, OtherMachinesInAFolderAreSkippedAndTheRunSucceeds) {
    const scoped_temp_dir dir;
    std::filesystem::create_directories(dir.file("in"));
    put_file(dir.file("in/game.vsf"), c64_snapshot_bytes());
    put_file(dir.file("in/pet.vsf"), other_machine_snapshot("PET", 0, 0));
    put_file(dir.file("in/plus4.vsf"), other_machine_snapshot("PLUS4", 1, 1));
    const captured_run run = run_rip({"--no-replay", "-o", dir.file("out"), dir.file("in")});
    EXPECT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.output, "memlens-rip: 1 snapshot ripped, 0 refused, 2 skipped, into " + dir.file("out") + "\n");
    EXPECT_NE(run.errors.find(dir.file("in/pet.vsf") + ": skipped: machine \"PET\" is not a C64\n"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find(dir.file("in/plus4.vsf") + ": skipped: machine \"PLUS4\" is not a C64\n"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(folder_entries(dir.file("out")), (std::vector<std::string>{"game", "index.html", "index.json"}));

    // Named on the command line, the same snapshot is a refusal.
    const captured_run named = run_rip({"--no-replay", "-o", dir.file("named"), dir.file("in/pet.vsf")});
    EXPECT_EQ(named.exit_status, 1);
    EXPECT_EQ(named.output, "memlens-rip: 0 snapshots ripped, 1 refused, into " + dir.file("named") + "\n");
    EXPECT_EQ(named.errors, "memlens-rip: " + dir.file("in/pet.vsf") + ": machine \"PET\" is not a C64\n");
}

TEST(RipScripting, IndexJsonSaysWhatBecameOfEveryInput) {
    const scoped_temp_dir dir;
    std::filesystem::create_directories(dir.file("in/sub"));
    std::filesystem::create_directories(dir.file("empty"));
    put_file(dir.file("in/sub/game.vsf"), c64_snapshot_bytes());
    put_file(dir.file("in/vic20.vsf"), other_machine_snapshot("VIC20", 2, 0));
    put_file(dir.file("broken.vsf"), bytes(100, 'x'));
    const captured_run run = run_rip(
        {"-q", "--no-replay", "-o", dir.file("out"), dir.file("in"), dir.file("broken.vsf"), dir.file("empty")});
    EXPECT_EQ(run.exit_status, 1);
    // A skipped snapshot is said even when quiet, as a refusal is.
    EXPECT_EQ(run.errors, "memlens-rip: " + dir.file("in/vic20.vsf") +
                              ": skipped: machine \"VIC20\" is not a C64\nmemlens-rip: " + dir.file("broken.vsf") +
                              ": not a VICE snapshot\nmemlens-rip: " + dir.file("empty") +
                              ": no snapshot (*.vsf) in this folder or below it\n");
    EXPECT_EQ(run.output, "memlens-rip: 1 snapshot ripped, 2 refused, 1 skipped, into " + dir.file("out") + "\n");
    const nlohmann::json expected = {
        {"ripped", 1},
        {"refused", 2},
        {"skipped", 1},
        {"inputs",
         {
             {{"input", dir.file("in/sub/game.vsf")},
              {"outcome", "ripped"},
              {"folder", "sub/game"},
              {"reason", nullptr}},
             {{"input", dir.file("in/vic20.vsf")},
              {"outcome", "skipped"},
              {"folder", nullptr},
              {"reason", "machine \"VIC20\" is not a C64"}},
             {{"input", dir.file("broken.vsf")},
              {"outcome", "refused"},
              {"folder", nullptr},
              {"reason", "not a VICE snapshot"}},
             {{"input", dir.file("empty")},
              {"outcome", "refused"},
              {"folder", nullptr},
              {"reason", "no snapshot (*.vsf) in this folder or below it"}},
         }},
    };
    EXPECT_EQ(json_file(dir.file("out/index.json")), expected);
}

TEST(RipScripting, AnInputWithoutAnySnapshotIsARefusal) {
    const scoped_temp_dir dir;
    std::filesystem::create_directories(dir.file("empty/deeper"));
    put_file(dir.file("empty/deeper/notes.txt"), bytes{'a'});
    const captured_run run = run_rip({"-o", dir.file("out"), dir.file("empty")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-rip: " + dir.file("empty") + ": no snapshot (*.vsf) in this folder or below it\n");
    EXPECT_EQ(run.output, "memlens-rip: 0 snapshots ripped, 1 refused, into " + dir.file("out") + "\n");
}

TEST(RipScripting, ASummaryThatCannotBeWrittenIsARefusalWithItsReason) {
    const scoped_temp_dir dir;
    put_file(dir.file("game.vsf"), c64_snapshot_bytes());
    child_setup setup = rip_child({"--no-replay", "-o", dir.file("out"), dir.file("game.vsf")});
    setup.sink = console_sink::dev_full;
    setup.error_fd = ::open(dir.file("errors").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(setup.error_fd, 0);
    const child_end end = wait_for_child(launch_child(setup));
    ::close(setup.error_fd);
    EXPECT_EQ(end.exit_status, 1);
    const std::vector<std::uint8_t> errors = file_bytes(dir.file("errors"));
    EXPECT_EQ(std::string(errors.begin(), errors.end()),
              "memlens-rip: standard output: cannot write: No space left on device\n");
    // The rip itself is complete.
    EXPECT_EQ(folder_entries(dir.file("out")), (std::vector<std::string>{"game", "index.html", "index.json"}));
}

}  // namespace
}  // namespace memlens::testing
