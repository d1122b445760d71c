// memlens-rip run in this process with one allocation failing, at points
// spread over a whole run of two workers: whatever fails (the snapshot's
// reading, its pictures, its rip.json, the report of its outcome, the
// page), the run ends with a status and a line, never by std::terminate,
// and leaves only complete folders and no temporary one behind. Its own
// executable, since it replaces the allocation functions.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rip/rip_program.h"
#include "rip/testing/rip_fixtures.h"
#include "tests/support/failing_allocation.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

struct in_process_run {
    int status = -1;
    std::string errors;
};

std::string text_of(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    for (ssize_t got = ::read(fd, buffer, sizeof buffer); got > 0; got = ::read(fd, buffer, sizeof buffer)) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Runs memlens-rip with the allocation `failing` (counted from its start)
// failing; 0 fails none.
in_process_run run_in_process(const std::vector<std::string>& arguments, long failing) {
    std::vector<const char*> argv = {"memlens-rip"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    const int out = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    const int err = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    in_process_run run;
    run.errors.reserve(4096);
    fail_allocation_number(failing);
    run.status = memlens::run_rip(static_cast<int>(argv.size()), argv.data(), out, err);
    fail_allocation_number(0);
    run.errors = text_of(err);
    ::close(out);
    ::close(err);
    return run;
}

// What is wrong with what a run left in `out`: a temporary name, or a
// snapshot folder without its rip.json.
std::string fault_in(const std::string& out) {
    for (const std::string& path : files_below(out)) {
        if (path.find(".memlens-") != std::string::npos) {
            return "temporary " + path;
        }
    }
    for (const std::string& name : folder_entries(out)) {
        if (name.starts_with(".memlens-")) {
            return "temporary " + name;
        }
        if (name != "index.html" && name != "index.json" && exists(out + "/" + name + "/rip.json") == false) {
            return "incomplete folder " + name;
        }
    }
    return "";
}

TEST(RipOutOfMemory, AFailedAllocationAnywhereEndsTheRunWithALineAndCompleteFolders) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::mkdir(dir.file("in").c_str(), 0777), 0);
    for (unsigned i = 0; i < 3; ++i) {
        const machine_case machine{.name = "text", .d018 = 0x1e, .port_a = 0x96, .seed = i};
        put_file(dir.file("in/game" + std::to_string(i) + ".vsf"),
                 snapshot_file(machine_pieces(machine), snapshot_layout::x64sc_today, true));
    }
    const auto arguments = [&](const std::string& out) {
        return std::vector<std::string>{"-q", "-j", "2", "-o", out, dir.file("in")};
    };
    allocations_counted();
    const in_process_run whole = run_in_process(arguments(dir.file("whole")), 0);
    const long total = allocations_counted();
    ASSERT_EQ(whole.status, 0) << whole.errors;
    ASSERT_GT(total, 100);
    // About 400 points over the run, the first ones all taken.
    const long step = std::max<long>(1, total / 400);
    for (long failing = 1; failing <= total; failing += failing < 50 ? 1 : step) {
        SCOPED_TRACE(failing);
        const std::string out = dir.file("out" + std::to_string(failing));
        const in_process_run run = run_in_process(arguments(out), failing);
        ASSERT_TRUE(run.status == 0 || run.status == 1) << run.status;
        if (run.status == 1) {
            EXPECT_NE(run.errors.find("out of memory"), std::string::npos) << run.errors;
        }
        EXPECT_EQ(fault_in(out), "");
    }
}

}  // namespace
}  // namespace memlens::testing
