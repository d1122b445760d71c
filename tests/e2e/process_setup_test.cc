// What memlens makes of the process it is started in: closed standard
// descriptors are not handed to its files, and a standard output that
// cannot take more for a while is waited for, not spun on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "tests/builders/snapshot_bytes.h"
#include "tests/reference/console_text.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/open_hold.h"
#include "tests/support/run_memlens.h"
#include "tests/support/run_on_terminal.h"
#include "tests/support/temp_dir.h"

namespace memlens::testing {
namespace {

constexpr std::chrono::milliseconds patience{20000};

std::string link_target(const std::string& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

// The descriptor of process `pid` that is open on `path`, or -1.
int descriptor_on(pid_t pid, const std::string& path) {
    for (int fd = 0; fd < 64; ++fd) {
        if (link_target("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)) == path) {
            return fd;
        }
    }
    return -1;
}

TEST(ProcessSetup, ClosedStandardDescriptorsAreNotHandedToTheSnapshot) {
    // Standard input and output closed: the snapshot would be opened as
    // descriptor 0, and console text could go into a file. memlens opens
    // /dev/null on them first. The test's lease holds memlens in its open
    // of the snapshot, so that the test can look: 0, 1 and 2 are taken by
    // then, so the snapshot's descriptor can only be above them.
    const scoped_temp_dir dir;
    const std::string snapshot = dir.file("in.vsf");
    put_file(snapshot, bytes(10, 0x56));
    open_hold hold(snapshot);
    started_options options;
    options.arguments = {snapshot, dir.file("out")};
    options.sink = console_sink::closed;
    options.closes_input = true;
    started_memlens memlens(options);
    ASSERT_TRUE(hold.wait_for_opener(patience)) << "memlens never came to open the snapshot";

    const std::string proc_fd = "/proc/" + std::to_string(memlens.pid()) + "/fd/";
    EXPECT_EQ(link_target(proc_fd + "0"), "/dev/null");
    EXPECT_EQ(link_target(proc_fd + "1"), "/dev/null");
    EXPECT_NE(link_target(proc_fd + "2"), "");
    EXPECT_EQ(descriptor_on(memlens.pid(), snapshot), -1);
    hold.release();

    // The header ends at once: error 100, its report lost on the read-only
    // /dev/null as it would be on a closed stream; nothing on standard error.
    const ending end = memlens.wait();
    EXPECT_EQ(end.exit_status, 100);
    EXPECT_EQ(end.error_output, "");
    EXPECT_FALSE(exists(dir.file("out-petscii.bin")));
}

// The number of write calls the process has made so far, or none when the
// system does not count them.
std::optional<long> write_calls(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "syscw:") {
            return value;
        }
    }
    return std::nullopt;
}

TEST(ProcessSetup, AFullNonBlockingPipeIsWaitedForNotSpunOn) {
    // A report far longer than the pipe holds, on a pipe set non-blocking,
    // whose reader does not read for a while: every write then answers
    // EAGAIN. Repeating at once would make hundreds of thousands of calls
    // meanwhile; waiting for the pipe makes a few. Then the reader drains it
    // and the run completes.
    const scoped_temp_dir dir;
    snapshot_bytes snapshot;
    snapshot.header();
    std::string module_lines;
    for (int i = 0; i < 400; ++i) {
        snapshot.other_module("MAINCPU", 47);
        module_lines += " reading module \"MAINCPU\" (v1.1) 69bytes -> skipping\n";
    }
    put_file(dir.file("in.vsf"), snapshot.data());

    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    started_options options;
    options.arguments = {"in.vsf", "out"};
    options.working_directory = dir.path();
    options.output_fd = ends[1];
    started_memlens memlens(options);
    ::close(ends[1]);

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::optional<long> calls = write_calls(memlens.pid());
    const std::string output = read_to_end(ends[0]);
    ::close(ends[0]);
    const ending end = memlens.wait();
    if (calls.has_value() == false) {
        GTEST_SKIP() << "the system does not count a process's system calls";
    }
    EXPECT_LT(*calls, 1000) << "write calls while the pipe was full";
    EXPECT_EQ(end.exit_status, 0);
    const std::string reading =
        reference::banner_lines() + opening_line("in.vsf") + header_line(false) + module_lines + "reading done.\n\n";
    EXPECT_EQ(output.substr(0, reading.size()), reading);
}

}  // namespace
}  // namespace memlens::testing
