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

#include "tests/reference/console_text.h"
#include "tests/support/expected_text.h"
#include "tests/support/files.h"
#include "tests/support/run_memlens.h"
#include "tests/support/run_on_terminal.h"
#include "tests/support/temp_dir.h"
#include "tools/snapshot_bytes.h"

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
    // /dev/null on them first. The FIFO lets the test look while memlens
    // waits for the header.
    const scoped_temp_dir dir;
    const std::string fifo = dir.file("in.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    started_options options;
    options.arguments = {fifo, dir.file("out")};
    options.sink = console_sink::closed;
    options.closes_input = true;
    started_memlens memlens(options);
    const int writer = open_fifo_for_writing(fifo, patience);
    ASSERT_GE(writer, 0) << "memlens never opened the snapshot";

    int snapshot_fd = -1;
    const auto give_up = std::chrono::steady_clock::now() + patience;
    while (snapshot_fd < 0 && std::chrono::steady_clock::now() < give_up) {
        snapshot_fd = descriptor_on(memlens.pid(), fifo);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const std::string proc_fd = "/proc/" + std::to_string(memlens.pid()) + "/fd/";
    EXPECT_GT(snapshot_fd, 2);
    EXPECT_EQ(link_target(proc_fd + "0"), "/dev/null");
    EXPECT_EQ(link_target(proc_fd + "1"), "/dev/null");
    ::close(writer);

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
