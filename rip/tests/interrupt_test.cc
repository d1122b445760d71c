// A run of many snapshots ended by a signal at moments spread over its
// length, run after run into the same output folder, with four workers and
// with one: every snapshot folder left is complete (its rip.json and every
// file it lists, of the size it lists), and no temporary folder stays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "rip/testing/rip_fixtures.h"
#include "tests/support/child_launcher.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

constexpr unsigned snapshot_count = 48;
constexpr unsigned run_count = 12;

void pause_for(long microseconds) {
    timespec pause{};
    pause.tv_sec = microseconds / 1000000;
    pause.tv_nsec = (microseconds % 1000000) * 1000;
    while (::nanosleep(&pause, &pause) != 0) {}
}

// What is wrong with the snapshot folder `path`, or nothing.
std::string incompleteness(const std::string& path) {
    if (exists(path + "/rip.json") == false) {
        return "no rip.json";
    }
    const std::vector<std::uint8_t> text = file_bytes(path + "/rip.json");
    const nlohmann::json json = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        return "a rip.json cut short";
    }
    std::vector<std::string> names = {"rip.json"};
    for (const nlohmann::json& file : json["files"]) {
        const std::string name = file["name"];
        names.push_back(name);
        struct stat status {};
        if (::stat((path + "/" + name).c_str(), &status) != 0 || status.st_size != file["bytes"].get<off_t>()) {
            return name + " missing or of another size";
        }
    }
    std::sort(names.begin(), names.end());
    if (folder_entries(path) != names) {
        return "other files than rip.json lists";
    }
    return "";
}

TEST(RipInterrupted, EveryFolderLeftIsCompleteAndNoTemporaryOneStays) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::mkdir(dir.file("in").c_str(), 0777), 0);
    // Half of them a folder deeper, so that folders are made above theirs.
    ASSERT_EQ(::mkdir(dir.file("in/deeper").c_str(), 0777), 0);
    for (unsigned i = 0; i < snapshot_count; ++i) {
        const machine_case machine{.name = "m",
                                   .control_1 = static_cast<std::uint8_t>(i % 2 == 0 ? 0x1b : 0x3b),
                                   .control_2 = 0x18,
                                   .d018 = 0x1e,
                                   .port_a = 0x96,
                                   .seed = i};
        put_file(dir.file((i % 2 == 0 ? "in/s" : "in/deeper/s") + std::to_string(i) + ".vsf"),
                 snapshot_file(machine_pieces(machine), snapshot_layout::x64_classic, true));
    }
    // The moments: spread over a whole run's length and a little beyond,
    // in an order that no run repeats.
    const long moments[run_count] = {0, 35000, 2000, 80000, 10000, 150000, 5000, 60000, 20000, 250000, 1000, 110000};
    const int signals[] = {SIGTERM, SIGINT, SIGHUP};
    unsigned ended_by_signal = 0;
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null_fd, 0);
    for (unsigned run = 0; run < run_count; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        child_setup setup;
        setup.executable = rip_executable();
        // Four workers, whose signals a thread of their own waits for, and
        // one, whose signals the handler takes, in turn.
        setup.arguments = {"-q", "-j", run % 2 == 0 ? "4" : "1", "-o", dir.file("out"), dir.file("in")};
        setup.output_fd = null_fd;
        setup.error_fd = null_fd;
        const pid_t child = launch_child(setup);
        pause_for(moments[run]);
        ::kill(child, signals[run % 3]);
        const child_end end = wait_for_child(child);
        if (end.signal != 0) {
            ended_by_signal += 1;
            EXPECT_EQ(end.signal, signals[run % 3]);
        } else {
            EXPECT_EQ(end.exit_status, 0);
        }
        for (const std::string& top : {std::string("out"), std::string("out/deeper")}) {
            for (const std::string& name : folder_entries(dir.file(top))) {
                EXPECT_FALSE(name.starts_with(".memlens")) << top << "/" << name;
                if (name != "index.html" && name != "index.json" && name != "deeper") {
                    EXPECT_EQ(incompleteness(dir.file(top + "/" + name)), "") << top << "/" << name;
                }
            }
        }
    }
    ::close(null_fd);
    // The runs are not timed; that some of them were cut short is what the
    // test is about, and the first, signalled at once, always is.
    EXPECT_GT(ended_by_signal, 0u);
}

}  // namespace
}  // namespace memlens::testing
