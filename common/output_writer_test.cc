// The output writer on every kind of name a user may give: a new file, a
// file to replace, links, devices, FIFOs and folders; what each gets, and
// that a refused write leaves what stood there.
#include "common/output_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/refusal.h"
#include "tests/builders/snapshot_bytes.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace memlens {
namespace {

using testing::exists;
using testing::file_bytes;
using testing::names_in;
using testing::put_file;
using testing::scoped_temp_dir;

// The reason write_output_file refuses `path` for, or "" when it writes.
std::string refusal_of(const std::string& path, std::span<const std::uint8_t> content) {
    try {
        write_output_file(path, content);
    } catch (const refusal& refused) {
        EXPECT_EQ(refused.file(), path);
        return refused.reason();
    }
    return "";
}

mode_t mode_of(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0);
    return status.st_mode;
}

TEST(OutputWriter, ANewFileGetsTheContentAndTheModeOfTheMask) {
    const scoped_temp_dir dir;
    const bytes content = pattern(5000, 3);
    const mode_t old_mask = ::umask(027);
    EXPECT_EQ(refusal_of(dir.file("new.png"), content), "");
    ::umask(old_mask);
    EXPECT_EQ(file_bytes(dir.file("new.png")), content);
    EXPECT_EQ(mode_of(dir.file("new.png")) & 07777, 0640u);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"new.png"});
}

TEST(OutputWriter, ARegularFileIsReplacedWholeAndItsOtherNamesKeepTheOldContent) {
    const scoped_temp_dir dir;
    const bytes old_content = pattern(100, 1);
    put_file(dir.file("out.vsf"), old_content);
    ASSERT_EQ(::link(dir.file("out.vsf").c_str(), dir.file("other-name").c_str()), 0);
    const bytes content = pattern(70, 2);
    EXPECT_EQ(refusal_of(dir.file("out.vsf"), content), "");
    EXPECT_EQ(file_bytes(dir.file("out.vsf")), content);
    // The rename put a new file in place; the old one was never written.
    EXPECT_EQ(file_bytes(dir.file("other-name")), old_content);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"out.vsf", "other-name"}));
}

TEST(OutputWriter, ALinkIsFollowedAndTheFileItNamesIsReplacedInItsOwnFolder) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("links").c_str(), 0755), 0);
    put_file(dir.file("real/picture.png"), pattern(10, 1));
    // A relative link, a link to that link, and a link to a name not yet there.
    ASSERT_EQ(::symlink("../real/picture.png", dir.file("links/link.png").c_str()), 0);
    ASSERT_EQ(::symlink("link.png", dir.file("links/chain.png").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("real/later.png").c_str(), dir.file("links/dangling.png").c_str()), 0);
    struct link_case {
        const char* link;
        const char* target;
    };
    const link_case cases[] = {
        {"links/link.png", "real/picture.png"},
        {"links/chain.png", "real/picture.png"},
        {"links/dangling.png", "real/later.png"},
    };
    unsigned seed = 10;
    for (const link_case& each : cases) {
        SCOPED_TRACE(each.link);
        const bytes content = pattern(300, ++seed);
        EXPECT_EQ(refusal_of(dir.file(each.link), content), "");
        EXPECT_TRUE(S_ISLNK(mode_of(dir.file(each.link))));
        EXPECT_EQ(file_bytes(dir.file(each.target)), content);
    }
    EXPECT_EQ(names_in(dir.file("links")), (std::set<std::string>{"link.png", "chain.png", "dangling.png"}));
    EXPECT_EQ(names_in(dir.file("real")), (std::set<std::string>{"picture.png", "later.png"}));
}

TEST(OutputWriter, ALoopOfLinksIsRefused) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::symlink("b", dir.file("a").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.file("b").c_str()), 0);
    EXPECT_EQ(refusal_of(dir.file("a"), pattern(10, 1)), "cannot write: Too many levels of symbolic links");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a", "b"}));
}

TEST(OutputWriter, ADeviceIsWrittenWhereItStandsAndItsRefusalIsAFailure) {
    EXPECT_EQ(refusal_of("/dev/null", pattern(3000, 1)), "");
    EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
    EXPECT_EQ(refusal_of("/dev/full", pattern(3000, 1)), "cannot write: No space left on device");
    EXPECT_TRUE(S_ISCHR(mode_of("/dev/full")));
}

TEST(OutputWriter, AFifoWithoutAReaderIsRefusedAtOnceAndOneWithAReaderGetsTheBytes) {
    const scoped_temp_dir dir;
    const std::string fifo = dir.file("out.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(refusal_of(fifo, pattern(10, 1)), "cannot open: No such device or address");

    // More than a pipe holds, so that the writer waits for its reader.
    const bytes content = pattern(200000, 4);
    bytes arrived;
    std::thread reader([&] {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<std::uint8_t> chunk(65536);
        ssize_t got = 0;
        while (fd >= 0 && (got = ::read(fd, chunk.data(), chunk.size())) > 0) {
            arrived.insert(arrived.end(), chunk.begin(), chunk.begin() + got);
        }
        ::close(fd);
    });
    // The reader counts from the moment it waits in its open.
    const std::string no_reader = "cannot open: No such device or address";
    std::string reason = no_reader;
    for (int attempt = 0; attempt < 2000 && reason == no_reader; ++attempt) {
        reason = refusal_of(fifo, content);
        if (reason == no_reader) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    reader.join();
    EXPECT_EQ(reason, "");
    EXPECT_EQ(arrived, content);
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.fifo"});
}

TEST(OutputWriter, WhatCannotBeWrittenLeavesWhatStoodThere) {
    const scoped_temp_dir dir;
    ASSERT_EQ(::mkdir(dir.file("taken").c_str(), 0755), 0);
    put_file(dir.file("plain"), pattern(5, 1));
    struct fault_case {
        std::string path;
        std::string reason;
    };
    const fault_case cases[] = {
        {dir.file("taken"), "cannot replace: Is a directory"},
        {dir.file("missing/out.png"), "the folder " + dir.file("missing") + " does not exist"},
        {dir.file("plain/out.png"), "cannot create a temporary file in " + dir.file("plain") + ": Not a directory"},
    };
    for (const fault_case& each : cases) {
        SCOPED_TRACE(each.path);
        EXPECT_EQ(refusal_of(each.path, pattern(10, 2)), each.reason);
    }
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"taken", "plain"}));
    EXPECT_TRUE(names_in(dir.file("taken")).empty());
    EXPECT_EQ(file_bytes(dir.file("plain")), pattern(5, 1));
}

TEST(OutputWriter, StandardOutputRedirectedToAFileGetsTheContent) {
    const scoped_temp_dir dir;
    const std::string captured = dir.file("captured");
    const bytes content = pattern(4000, 6);
    // In a child, whose standard output the test can redirect.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        try {
            write_output_file("/dev/stdout", content);
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(file_bytes(captured), content);
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"captured"});
}

}  // namespace
}  // namespace memlens
