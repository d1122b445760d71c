// What memlens-rip never does to the user's files in and around its output
// folder: it replaces an earlier rip's folder only when that holds nothing
// but the rip's files, removes no input, follows no link inside the output
// folder, removes only the leftovers of runs that have ended, lets one run
// at a time into a folder, and names files that a long name would make too
// long after a shorter stem.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rip/testing/rip_fixtures.h"
#include "tests/support/child_launcher.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

bytes text_snapshot(unsigned seed) {
    const machine_case machine{.name = "text", .d018 = 0x1e, .port_a = 0x96, .seed = seed};
    return snapshot_file(machine_pieces(machine), snapshot_layout::x64_classic, false);
}

void make_folder(const std::string& path) {
    ASSERT_EQ(::mkdir(path.c_str(), 0777), 0) << path;
}

// The user's own files, put into an earlier rip's folder.
struct users_file_case {
    const char* name;
    // Done to out/game after the first rip.
    std::function<void(const std::string& folder)> change;
    // What the refusal says of out/game, after "the folder OUT/game ".
    std::string reason;
};

TEST(RipFolders, AnEarlierFolderHoldingAnythingItsRipJsonDoesNotNameIsKeptAndItsSnapshotRefused) {
    const users_file_case cases[] = {
        {"a file of the user's",
         [](const std::string& folder) {
             put_file(folder + "/notes.txt", bytes{1, 2});
         },
         "holds notes.txt, which its rip.json does not name"},
        {"a folder of the user's", [](const std::string& folder) { make_folder(folder + "/mine"); },
         "holds mine, which its rip.json does not name"},
        {"a link of the user's",
         [](const std::string& folder) { ASSERT_EQ(::symlink("/etc", (folder + "/etc").c_str()), 0); },
         "holds etc, which its rip.json does not name"},
        {"a listed name that is a folder",
         [](const std::string& folder) {
             ASSERT_EQ(::unlink((folder + "/screen.png").c_str()), 0);
             make_folder(folder + "/screen.png");
         },
         "holds screen.png, which its rip.json does not name"},
        {"a rip.json that is no JSON",
         [](const std::string& folder) {
             put_file(folder + "/rip.json", bytes{'{', 'x'});
         },
         "holds bank-sprites.png, which its rip.json does not name"},
        {"no rip.json", [](const std::string& folder) { ASSERT_EQ(::unlink((folder + "/rip.json").c_str()), 0); },
         "holds no rip.json, so it is not one memlens-rip wrote"},
    };
    for (const users_file_case& each : cases) {
        SCOPED_TRACE(each.name);
        const scoped_temp_dir dir;
        put_file(dir.file("game.vsf"), text_snapshot(1));
        ASSERT_EQ(run_rip({"-q", "-o", dir.file("out"), dir.file("game.vsf")}).exit_status, 0);
        each.change(dir.file("out/game"));
        const std::vector<std::string> before = files_below(dir.file("out/game"));
        const captured_run run = run_rip({"-q", "-o", dir.file("out"), dir.file("game.vsf")});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors, "memlens-rip: " + dir.file("game.vsf") + ": the folder " + dir.file("out/game") + " " +
                                  each.reason + ": it is kept\n");
        EXPECT_EQ(files_below(dir.file("out/game")), before);
        EXPECT_FALSE(has_temporary(dir.file("out")));
    }
}

// A page and an index of the user's own where the run writes its own: each
// is kept with a line, and the snapshot is ripped all the same; those of an
// earlier run are replaced.
TEST(RipFolders, AnIndexHtmlOrIndexJsonMemlensRipDidNotWriteIsKept) {
    const struct {
        const char* name;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"a page of the user's", "index.html", "<html>my own page</html>\n"},
        {"an index of the user's", "index.json", "{\"mine\": 1}\n"},
        {"an empty page", "index.html", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const scoped_temp_dir dir;
        put_file(dir.file("game.vsf"), text_snapshot(1));
        make_folder(dir.file("out"));
        put_file(dir.file("out/") + each.file, bytes(each.bytes.begin(), each.bytes.end()));
        const captured_run run = run_rip({"-q", "--no-replay", "-o", dir.file("out"), dir.file("game.vsf")});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.errors,
                  "memlens-rip: " + dir.file("out/") + each.file + ": not replaced: memlens-rip did not write it\n");
        EXPECT_EQ(file_bytes(dir.file("out/") + each.file), bytes(each.bytes.begin(), each.bytes.end()));
        EXPECT_TRUE(std::filesystem::exists(dir.file("out/game/rip.json")));
        EXPECT_FALSE(has_temporary(dir.file("out")));

        // Once it is gone, the run's own are replaced by the next run.
        ASSERT_EQ(::unlink((dir.file("out/") + each.file).c_str()), 0);
        ASSERT_EQ(run_rip({"-q", "--no-replay", "-o", dir.file("out"), dir.file("game.vsf")}).exit_status, 0);
        const captured_run again = run_rip({"-q", "--no-replay", "-o", dir.file("out"), dir.file("game.vsf")});
        EXPECT_EQ(again.exit_status, 0) << again.errors;
        EXPECT_EQ(again.errors, "");
    }
}

// `memlens-rip -o in in` after the user put a snapshot and notes into the
// folder of an earlier rip of in/demo.vsf.
TEST(RipFolders, NoInputOfTheRunIsRemovedWithAnEarlierFolder) {
    const scoped_temp_dir dir;
    make_folder(dir.file("in"));
    put_file(dir.file("in/demo.vsf"), text_snapshot(1));
    ASSERT_EQ(run_rip({"-q", "-o", dir.file("in"), dir.file("in")}).exit_status, 0);
    const bytes precious = text_snapshot(2);
    put_file(dir.file("in/demo/precious.vsf"), precious);
    put_file(dir.file("in/demo/notes.txt"), bytes{'h', 'i'});
    const captured_run run = run_rip({"-q", "-o", dir.file("in"), dir.file("in")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.errors.find("memlens-rip: " + dir.file("in/demo.vsf") + ": the folder " + dir.file("in/demo") +
                              " holds notes.txt, which its rip.json does not name: it is kept\n"),
              std::string::npos)
        << run.errors;
    EXPECT_TRUE(holds_bytes(dir.file("in/demo/precious.vsf"), precious));
    EXPECT_TRUE(holds_bytes(dir.file("in/demo/notes.txt"), bytes{'h', 'i'}));
    // The snapshot put there is an input of its own, ripped beside it.
    EXPECT_TRUE(exists(dir.file("in/demo-2/precious/rip.json")));

    // Even when the earlier rip.json names it, an input stays.
    ASSERT_EQ(::unlink(dir.file("in/demo/notes.txt").c_str()), 0);
    const std::vector<std::uint8_t> text = file_bytes(dir.file("in/demo/rip.json"));
    nlohmann::json json = nlohmann::json::parse(text.begin(), text.end());
    json["files"].push_back({{"name", "precious.vsf"}, {"bytes", precious.size()}});
    const std::string changed = json.dump();
    put_file(dir.file("in/demo/rip.json"), bytes(changed.begin(), changed.end()));
    const captured_run again = run_rip({"-q", "-o", dir.file("in"), dir.file("in")});
    EXPECT_EQ(again.exit_status, 1);
    EXPECT_NE(again.errors.find(dir.file("in/demo.vsf") + ": the folder " + dir.file("in/demo") +
                                " holds precious.vsf, an input of this run: it is kept\n"),
              std::string::npos)
        << again.errors;
    EXPECT_TRUE(holds_bytes(dir.file("in/demo/precious.vsf"), precious));
}

TEST(RipLinks, NoLinkInsideTheOutputFolderIsFollowed) {
    const std::string link_rule = "it is a symbolic link, and memlens-rip follows none inside the output folder";
    const scoped_temp_dir dir;
    make_folder(dir.file("in"));
    make_folder(dir.file("in/a"));
    put_file(dir.file("in/a/game.vsf"), text_snapshot(1));
    put_file(dir.file("in/b.vsf"), text_snapshot(2));
    make_folder(dir.file("victim"));
    make_folder(dir.file("out"));
    ASSERT_EQ(::symlink("../victim", dir.file("out/a").c_str()), 0);
    ASSERT_EQ(::symlink("../victim", dir.file("out/b").c_str()), 0);
    put_file(dir.file("outside.html"), bytes{'k', 'e', 'e', 'p'});
    ASSERT_EQ(::symlink("../outside.html", dir.file("out/index.html").c_str()), 0);
    const captured_run run = run_rip({"-q", "-o", dir.file("out"), dir.file("in")});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.errors, "memlens-rip: " + dir.file("in/a/game.vsf") + ": cannot make the folder " +
                              dir.file("out/a") + ": " + link_rule + "\n" + "memlens-rip: " + dir.file("in/b.vsf") +
                              ": " + dir.file("out/b") + " exists and is not a folder of memlens-rip: it is kept\n" +
                              "memlens-rip: " + dir.file("out/index.html") + ": not replaced: " + link_rule + "\n");
    EXPECT_EQ(folder_entries(dir.file("victim")), std::vector<std::string>{});
    EXPECT_TRUE(holds_bytes(dir.file("outside.html"), bytes{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(has_temporary(dir.file("out")));
}

// A process that has ended, and the start time it had, as /proc gave them
// while it was still there to be read.
struct ended_process {
    pid_t pid = 0;
    std::string start_time;
};

std::string start_time_of(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t at = text.rfind(')') + 2;
    for (int field = 3; field < 22; ++field) {
        at = text.find(' ', at) + 1;
    }
    return text.substr(at, text.find(' ', at) - at);
}

ended_process ended() {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        char byte = 0;
        // Waits until its start time has been read, then ends.
        ::_exit(::read(ready[0], &byte, 1) == 1 ? 0 : 1);
    }
    ended_process process{child, start_time_of(child)};
    EXPECT_EQ(::write(ready[1], "x", 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return process;
}

TEST(RipLeftovers, TheTemporariesOfEndedRunsAreRemovedAndALiveRunsKept) {
    const scoped_temp_dir dir;
    make_folder(dir.file("in"));
    make_folder(dir.file("in/a"));
    put_file(dir.file("in/a/game.vsf"), text_snapshot(1));
    make_folder(dir.file("out"));
    make_folder(dir.file("out/a"));
    const ended_process gone = ended();
    const std::string dead = ".memlens-rip-" + std::to_string(gone.pid) + "." + gone.start_time + "-";
    const std::string alive = ".memlens-rip-" + std::to_string(::getpid()) + "." + start_time_of(::getpid()) + "-";
    // A folder killed while it was written, a page's temporary file, one in
    // a folder below, one whose process number a later process (this one)
    // has taken; then a live run's, and one whose owner nobody can tell.
    make_folder(dir.file("out/" + dead + "aaaaaa"));
    put_file(dir.file("out/" + dead + "aaaaaa/screen.png"), bytes{1});
    put_file(dir.file("out/" + dead + "bbbbbb"), bytes{2});
    make_folder(dir.file("out/a/" + dead + "cccccc"));
    make_folder(dir.file("out/" + alive + "dddddd"));
    const std::string reused = ".memlens-rip-" + std::to_string(::getpid()) + ".1-eeeeee";
    make_folder(dir.file("out/" + reused));
    make_folder(dir.file("out/.memlens-rip-ffffff"));
    // Holds what no rip writes: kept, and said.
    make_folder(dir.file("out/" + dead + "gggggg"));
    make_folder(dir.file("out/" + dead + "gggggg/inner"));
    put_file(dir.file("rom"), test_rom());
    const captured_run run =
        run_rip({"--no-replay", "--chargen", dir.file("rom"), "-o", dir.file("out"), dir.file("in")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    EXPECT_EQ(run.errors, "memlens-rip: " + dir.file("out") +
                              ": removed 4 temporary files and folders of runs that ended early\n" +
                              "memlens-rip: " + dir.file("out/" + dead + "gggggg") +
                              ": a temporary folder of a run that ended early holds more than the files of a rip: it "
                              "is kept\n");
    std::vector<std::string> kept = {".memlens-rip-ffffff", alive + "dddddd", dead + "gggggg", "a",
                                     "index.html",          "index.json"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(folder_entries(dir.file("out")), kept);
    EXPECT_EQ(folder_entries(dir.file("out/a")), std::vector<std::string>{"game"});
}

TEST(RipLock, ASecondRunIntoTheSameFolderWaitsForTheFirstWithALine) {
    const scoped_temp_dir dir;
    put_file(dir.file("game.vsf"), text_snapshot(1));
    make_folder(dir.file("out"));
    // The test holds the lock as a first run would.
    const int held = ::open(dir.file("out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    int errors[2];
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    child_setup setup = rip_child({"-q", "-o", dir.file("out"), dir.file("game.vsf")});
    setup.output_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    setup.error_fd = errors[1];
    const pid_t child = launch_child(setup);
    ::close(errors[1]);
    ::close(setup.output_fd);
    const std::string line = "memlens-rip: " + dir.file("out") +
                             ": another memlens-rip is writing into this folder; waiting for it to end\n";
    std::string said;
    while (said.size() < line.size()) {
        char buffer[256];
        const ssize_t got = ::read(errors[0], buffer, sizeof buffer);
        ASSERT_GT(got, 0) << said;
        said.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(said, line);
    // Nothing is written while the first run holds the folder.
    EXPECT_EQ(folder_entries(dir.file("out")), std::vector<std::string>{});
    ::close(held);
    const child_end end = wait_for_child(child);
    EXPECT_EQ(end.exit_status, 0);
    char rest[256];
    EXPECT_EQ(::read(errors[0], rest, sizeof rest), 0);
    ::close(errors[0]);
    EXPECT_EQ(folder_entries(dir.file("out")), (std::vector<std::string>{"game", "index.html", "index.json"}));
}

TEST(RipNames, AStemTooLongForTheFileNamesIsShortenedWithANote) {
    const scoped_temp_dir dir;
    // 250 bytes and ".vsf", the longest name a file may have: 200 letters
    // and 25 two-byte characters.
    std::string long_stem(200, 's');
    for (std::size_t i = 0; i < 25; ++i) {
        long_stem += "\xc3\xa4";
    }
    put_file(dir.file(long_stem + ".vsf"), text_snapshot(1));
    put_file(dir.file("rom"), test_rom());
    const captured_run run =
        run_rip({"--no-replay", "--chargen", dir.file("rom"), "-o", dir.file("out"), dir.file(long_stem + ".vsf")});
    ASSERT_EQ(run.exit_status, 0) << run.errors;
    // 255 less "-spriteset.spr", less the half of the character cut there.
    const std::string short_stem = long_stem.substr(0, 240);
    EXPECT_EQ(run.errors, "memlens-rip: " + dir.file(long_stem + ".vsf") +
                              ": the name is too long for memlens's files (255 bytes with their ends): they are named "
                              "after its first 240 bytes\n");
    EXPECT_TRUE(exists(dir.file("out/" + long_stem + "/" + short_stem + "-spriteset.spr")));
    EXPECT_TRUE(exists(dir.file("out/" + long_stem + "/" + short_stem + "-petscii.bin")));
}

TEST(RipWorkers, TheWorkersFitTheLimitOfOpenFiles) {
    const scoped_temp_dir dir;
    make_folder(dir.file("in"));
    for (unsigned i = 0; i < 8; ++i) {
        put_file(dir.file("in/game" + std::to_string(i) + ".vsf"), text_snapshot(i));
    }
    struct limit_case {
        const char* jobs;
        rlim_t open_files;
        std::string line;
    };
    const limit_case cases[] = {
        // One worker with every file of its folder open at once needs more.
        {"1", 12, ""},
        {"8", 40, "memlens-rip: 4 workers instead of 8: the limit of open files (ulimit -n) holds no more\n"},
    };
    for (const limit_case& each : cases) {
        SCOPED_TRACE(each.jobs);
        const std::string out = dir.file(std::string("out") + each.jobs);
        child_setup setup = rip_child({"--no-replay", "-j", each.jobs, "-o", out, dir.file("in")});
        setup.limits.push_back({RLIMIT_NOFILE, each.open_files});
        const captured_run run = run_capturing(setup);
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        if (each.line.empty()) {
            EXPECT_EQ(run.errors.find("workers instead of"), std::string::npos) << run.errors;
        } else {
            EXPECT_NE(run.errors.find(each.line), std::string::npos) << run.errors;
        }
        // The folders, the page and index.json.
        EXPECT_EQ(folder_entries(out).size(), 10u);
        EXPECT_FALSE(has_temporary(out));
    }
}

TEST(RipWorkers, AWorkerTheSystemGivesNoThreadForLeavesTheRunToTheOthersWithANote) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run as a user of its own whose processes it counts";
    }
    const scoped_temp_dir dir;
    ::chmod(dir.path().c_str(), 0777);
    make_folder(dir.file("in"));
    for (unsigned i = 0; i < 6; ++i) {
        put_file(dir.file("in/game" + std::to_string(i) + ".vsf"), text_snapshot(i));
    }
    struct thread_case {
        // RLIMIT_NPROC: the process itself, then the cleanup thread, which
        // never ends, so that no worker's thread can start.
        rlim_t processes;
        std::string line;
    };
    const thread_case cases[] = {
        {1, "memlens-rip: 1 worker instead of 4: the system gives no more threads\n"},
        {2,
         "memlens-rip: 1 worker instead of 4: the system gives no more threads (Resource temporarily "
         "unavailable)\n"},
    };
    for (const thread_case& each : cases) {
        SCOPED_TRACE(each.processes);
        const std::string out = dir.file("out" + std::to_string(each.processes));
        child_setup setup = rip_child({"--no-replay", "-j", "4", "-o", out, dir.file("in")});
        setup.drop_privileges = true;
        // A user that no other test runs as, so that no other process counts.
        setup.unprivileged_user = static_cast<uid_t>(50000 + ::getpid() % 10000);
        setup.limits.push_back({RLIMIT_NPROC, each.processes});
        // Under AddressSanitizer the leak check at the end needs a thread
        // of its own, which the limit refuses as well.
        const char* before = std::getenv("ASAN_OPTIONS");
        const std::string kept = before == nullptr ? "" : before;
        ::setenv("ASAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
        const captured_run run = run_capturing(setup);
        if (before == nullptr) {
            ::unsetenv("ASAN_OPTIONS");
        } else {
            ::setenv("ASAN_OPTIONS", kept.c_str(), 1);
        }
        EXPECT_EQ(run.exit_status, 0) << run.errors;
        EXPECT_NE(run.errors.find(each.line), std::string::npos) << run.errors;
        EXPECT_EQ(folder_entries(out).size(), 8u);
        EXPECT_FALSE(has_temporary(out));
    }
}

}  // namespace
}  // namespace memlens::testing
