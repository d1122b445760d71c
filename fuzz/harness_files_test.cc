// The harnesses' private directories leave nothing behind: removed at a
// normal exit, and after any other end by the next harness of their kind.
#include "fuzz/harness_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace memlens::fuzzing {
namespace {

bool exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// Runs `body` in a child process, which ends as `body` ends it, and gives
// back the directory the child made (written to a pipe).
template <typename body_type>
std::string directory_of_child(const body_type& body) {
    int ends[2];
    if (::pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        body(ends[1]);
        std::_Exit(3);
    }
    ::close(ends[1]);
    std::string directory;
    char buffer[256];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        directory.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return directory;
}

// The child's work: a directory with a file and a folder in it, named on
// `fd`.
std::string make_and_fill(const std::string& prefix, int fd) {
    const std::string directory = private_directory(prefix);
    put_file(directory + "/file", std::vector<std::uint8_t>{1, 2, 3});
    ::mkdir((directory + "/folder").c_str(), 0700);
    put_file(directory + "/folder/inner", std::vector<std::uint8_t>{4});
    [[maybe_unused]] const ssize_t written = ::write(fd, directory.data(), directory.size());
    ::close(fd);
    return directory;
}

std::string test_prefix(const char* kind) {
    return std::string("memlens-files-test-") + kind + "-" + std::to_string(::getpid());
}

TEST(PrivateDirectory, AnExitRemovesItWithAllItHolds) {
    const std::string prefix = test_prefix("exit");
    const std::string directory = directory_of_child([&](int fd) {
        make_and_fill(prefix, fd);
        std::exit(0);
    });
    ASSERT_FALSE(directory.empty());
    EXPECT_FALSE(exists(directory));
    EXPECT_FALSE(exists(directory + ".lock"));
}

TEST(PrivateDirectory, OneLeftByAKilledHarnessIsRemovedByTheNext) {
    const std::string prefix = test_prefix("killed");
    const std::string left = directory_of_child([&](int fd) {
        make_and_fill(prefix, fd);
        std::_Exit(1);
    });
    ASSERT_FALSE(left.empty());
    ASSERT_TRUE(exists(left + "/folder/inner"));
    const std::string next = directory_of_child([&](int fd) {
        make_and_fill(prefix, fd);
        std::exit(0);
    });
    ASSERT_FALSE(next.empty());
    EXPECT_FALSE(exists(left));
    EXPECT_FALSE(exists(left + ".lock"));
    EXPECT_FALSE(exists(next));
}

TEST(PrivateDirectory, OneOfALiveHarnessIsKept) {
    const std::string prefix = test_prefix("live");
    const std::string mine = private_directory(prefix);
    put_file(mine + "/file", std::vector<std::uint8_t>{1});
    const std::string other = directory_of_child([&](int fd) {
        make_and_fill(prefix, fd);
        std::exit(0);
    });
    ASSERT_FALSE(other.empty());
    EXPECT_TRUE(exists(mine + "/file"));
    EXPECT_FALSE(exists(other));
}

}  // namespace
}  // namespace memlens::fuzzing
